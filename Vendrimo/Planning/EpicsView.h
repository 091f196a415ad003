#pragma once

#include "Kit/Clock.h"
#include "Kit/WrappingLabel.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <utility>
#include <vector>

class ContentUnavailableView;
class Epic;
class EpicCard;
class EpicDetailSheet;
class ErrorAlert;
class ModelContext;
class Project;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
struct ModelChange;

// The Epics mode of a project: a field that creates epics, one card per epic
// (dated ones by due date, then the undated, each by name in plain text
// order), and the "No epic" card that counts the tickets of no epic. A click
// on a card opens the epic's sheet; deleting from the sheet closes it and
// deletes the epic on the next turn of the event loop. The view reads the
// project again after every change of the model that concerns it.
class EpicsView : public QWidget {
    Q_OBJECT
public:
    EpicsView(ModelContext& context, Project& project, QWidget* parent = nullptr, Clock clock = Clock());
    ~EpicsView() override;

    // The project's epics in display order.
    static std::vector<Epic*> displayOrder(const Project& project);
    // The tickets that are not archived and have no epic, and how many of them are open.
    static std::pair<qint64, qint64> unassignedCounts(const Project& project);

    // Creates an epic from the field as typed (the service trims it and
    // refuses a blank name) and opens its sheet; a refusal keeps the text.
    void add();
    // Opens the sheet of the epic, as a click on its card does; null closes it.
    void edit(Epic* epic);
    // Closes the sheet, then deletes the epic on the next turn.
    void deleteEpic(Epic& epic);

    // The parts a user sees and touches, for whoever drives the view.
    QLineEdit* newNameField() const { return m_newName; }
    QPushButton* addButton() const { return m_add; }
    // The cards shown, top to bottom.
    std::vector<EpicCard*> cards() const;
    ContentUnavailableView* emptyState() const { return m_empty; }
    WrappingLabel* unassignedCountsLabel() const { return m_unassignedCounts; }
    EpicDetailSheet* sheet() const;
    ErrorAlert* errorAlert() const { return m_errorAlert; }

private:
    Project* project() const;
    void modelChanged(const ModelChange& change);
    void refresh();
    void updateAddButton();

    ModelContext& m_context;
    Clock m_clock;
    QUuid m_projectID;
    QLineEdit* m_newName = nullptr;
    QPushButton* m_add = nullptr;
    ContentUnavailableView* m_empty = nullptr;
    QVBoxLayout* m_cardList = nullptr;
    std::vector<EpicCard*> m_cards;
    qsizetype m_shownCards = 0;
    WrappingLabel* m_unassignedCounts = nullptr;
    QPointer<EpicDetailSheet> m_sheet;
    ErrorAlert* m_errorAlert = nullptr;
};
