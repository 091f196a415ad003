#pragma once

#include "Forecast/RoadmapForecast.h"
#include "Kit/Clock.h"
#include "Planning/RoadmapLayout.h"
#include "Planning/RoadmapScene.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class BackgroundRun;
class ContentUnavailableView;
class ElidedLabel;
class Epic;
class ErrorAlert;
class Milestone;
class MilestoneSheet;
class ModelContext;
class Project;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class RoadmapCanvas;
class RoadmapLabelColumn;
class RoadmapSummaryPanel;
class WrappingLabel;
struct ModelChange;

// The Roadmap mode of a project: a timeline of the epics that have a start or
// a due date and of the milestones, with a label column, a zoom, the
// "waits for" arrows, and a forecast of every epic along its dependencies
// whose verdict the summary panel states.
//
// The forecast runs by itself whenever its signature changes (epics and
// milestones added or removed, open and started counts, dates, dependencies,
// reached states), never for a rename, a colour or the zoom. One run is under
// way at a time: a change meanwhile makes that run's result stale and queues
// one more run, for the newest state, when it returns; the forecast shown
// stays until then. Milestones are created, edited and deleted through their
// sheet; a confirmed delete closes the sheet and deletes on the next turn.
// Today is read from the clock the view is given.
class RoadmapView : public QWidget {
    Q_OBJECT
public:
    using OpenEpicAction = std::function<void(Epic&)>;

    RoadmapView(ModelContext& context, Project& project, OpenEpicAction onOpenEpic, double rowHeight = 54,
                double headerHeight = 44, int labelWidth = 250, Clock clock = Clock(), QWidget* parent = nullptr);
    ~RoadmapView() override;

    RoadmapZoom zoom() const { return m_zoom; }
    void setZoom(RoadmapZoom zoom);

    const std::optional<RoadmapForecast>& forecast() const { return m_forecast; }
    // Starts a forecast of the project as it is now, or queues one behind
    // the run under way.
    void refreshForecast();
    bool isForecasting() const;
    int runsStarted() const { return m_runsStarted; }
    int runsDelivered() const { return m_runsDelivered; }
    // How often the timeline was laid out, for whoever checks that one change
    // lays it out once.
    int scenesBuilt() const { return m_scenesBuilt; }

    const RoadmapScene& scene() const { return m_scene; }
    // Scrolls today's line to the middle of the canvas, as "Today" does.
    void scrollToToday();

    // Opens the sheet of a new milestone, or of an existing one (null closes it).
    void showNewMilestone();
    void editMilestone(Milestone* milestone);
    // Closes the sheet, then deletes the milestone on the next turn.
    void deleteMilestone(Milestone& milestone);

    // The parts a user sees and touches, for whoever drives the view.
    QAbstractButton* zoomButton(RoadmapZoom zoom) const;
    QPushButton* todayButton() const { return m_today; }
    QPushButton* addMilestoneButton() const { return m_addMilestone; }
    bool showsEmptyState() const;
    ContentUnavailableView* emptyState() const { return m_empty; }
    ElidedLabel* legend() const { return m_legend; }
    RoadmapSummaryPanel* summaryPanel() const { return m_summary; }
    RoadmapCanvas* canvas() const { return m_canvas; }
    RoadmapLabelColumn* labelColumn() const { return m_labels; }
    QScrollArea* canvasScrollArea() const { return m_scroll; }
    // Null while every epic has a date.
    QLabel* undatedNote() const;
    MilestoneSheet* milestoneSheet() const;
    ErrorAlert* errorAlert() const { return m_errorAlert; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The parts of the view, as the constructor lays them out.
    QWidget* buildEmptyPage();
    QLayout* buildToolbar();
    QLayout* buildTimeline(int labelWidth);
    // The legend beside the buttons while it fits there at its smallest,
    // else on a line of its own below them, so that it is never cut.
    void placeLegend();

    Project* project() const;
    void modelChanged(const ModelChange& change);
    void rebuild();
    void showSummary();
    void requestRun();
    void startRun();
    void openEpic(const QUuid& epic);
    void openMilestone(const QUuid& milestone);

    ModelContext& m_context;
    QUuid m_projectID;
    OpenEpicAction m_onOpenEpic;
    double m_rowHeight;
    double m_headerHeight;
    Clock m_clock;
    RoadmapZoom m_zoom = RoadmapZoom::months;
    std::optional<RoadmapForecast> m_forecast;
    std::optional<QString> m_forecastError;
    QString m_signature;
    RoadmapScene m_scene;
    BackgroundRun* m_run = nullptr;
    bool m_runQueued = false;
    int m_runsStarted = 0;
    int m_runsDelivered = 0;
    int m_scenesBuilt = 0;
    bool m_centredOnce = false;

    QStackedLayout* m_pages = nullptr;
    ContentUnavailableView* m_empty = nullptr;
    QPushButton* m_emptyAddMilestone = nullptr;
    QWidget* m_content = nullptr;
    QPushButton* m_today = nullptr;
    QPushButton* m_addMilestone = nullptr;
    ElidedLabel* m_legend = nullptr;
    QHBoxLayout* m_toolbarRow = nullptr;
    QHBoxLayout* m_legendLine = nullptr;
    RoadmapSummaryPanel* m_summary = nullptr;
    RoadmapLabelColumn* m_labels = nullptr;
    RoadmapCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    WrappingLabel* m_undated = nullptr;
    QPointer<MilestoneSheet> m_sheet;
    ErrorAlert* m_errorAlert = nullptr;
};
