#pragma once

#include "Kit/Clock.h"
#include "Kit/WrappingLabel.h"
#include "Model/UserCalendar.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class ContentUnavailableView;
class Iteration;
class IterationFormSheet;
class IterationPanel;
class IterationRow;
class ModelContext;
class Project;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedLayout;
class Ticket;
struct ModelChange;

// The Iterations mode of a project: a sidebar that lists its iterations
// (active, then planned by first day, then closed, the latest close first)
// with the velocity of the recently closed ones, and the panel of the chosen
// iteration beside it. Until the user picks one, the first of the list is
// shown without being highlighted. The view itself changes nothing: the
// panel and the new-iteration sheet do.
class IterationsView : public QWidget {
    Q_OBJECT
public:
    using OpenAction = std::function<void(Ticket&)>;

    IterationsView(ModelContext& context, Project& project, OpenAction onOpen, QWidget* parent = nullptr,
                   Clock clock = Clock());
    ~IterationsView() override;

    static constexpr int sidebarWidth = 270;
    static constexpr std::size_t velocityWindow = 6;

    static std::vector<Iteration*> displayOrder(const Project& project);
    // The finished counts of the last six iterations closed, oldest first.
    static std::vector<qint64> recentFinishedCounts(const Project& project);
    // "6.0 tickets finished per iteration" and "Average of the last 3 closed.
    // 5, 7, 6"; none without a closed iteration.
    struct VelocityTexts {
        QString average;
        QString caption;
    };
    static std::optional<VelocityTexts> velocityTexts(const std::vector<qint64>& finished);

    // The iteration whose panel is shown: the chosen one, else the first of
    // the list; none without iterations.
    Iteration* selected() const;
    // As a click on its row does.
    void select(const QUuid& iteration);
    const std::optional<QUuid>& selectedID() const { return m_selectedID; }
    void openNewSheet();

    QListWidget* list() const { return m_list; }
    // The ids of the rows, top to bottom.
    std::vector<QUuid> rowIDs() const;
    // The row of the iteration at `index`, scrolled into view: only the rows
    // near the view have one.
    IterationRow* showRow(int index);
    QPushButton* newButton() const { return m_new; }
    QLabel* velocityAverageLabel() const { return m_velocityAverage; }
    WrappingLabel* velocityCaptionLabel() const { return m_velocityCaption; }
    // Null while the project has no iteration.
    IterationPanel* panel() const { return m_panel; }
    ContentUnavailableView* emptyState() const { return m_empty; }
    IterationFormSheet* newSheet() const;

private:
    Project* project() const;
    void modelChanged(const ModelChange& change);
    void refresh();
    // Gives a row to the items in view and a screen's worth around them.
    void buildRowsInView();
    IterationRow* buildRow(QListWidgetItem& item);
    void showDetail();
    bool eventFilter(QObject* watched, QEvent* event) override;

    ModelContext& m_context;
    QUuid m_projectID;
    OpenAction m_onOpen;
    Clock m_clock;
    std::optional<QUuid> m_selectedID;
    QPushButton* m_new = nullptr;
    QListWidget* m_list = nullptr;
    // Read once per refresh: the system's zone and locale are not cheap to
    // ask for each row.
    std::optional<UserCalendar> m_calendar;
    // Every row of an open iteration is as high as the others, and so is
    // every row of a closed one: one of each is measured.
    std::array<std::optional<int>, 2> m_rowHeights;
    bool m_refreshing = false;
    QLabel* m_velocityAverage = nullptr;
    WrappingLabel* m_velocityCaption = nullptr;
    QStackedLayout* m_detail = nullptr;
    ContentUnavailableView* m_empty = nullptr;
    IterationPanel* m_panel = nullptr;
    QPointer<IterationFormSheet> m_newSheet;
};
