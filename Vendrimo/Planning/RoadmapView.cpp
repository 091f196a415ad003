/*
 * Runs the roadmap page: it draws a scene from the project and keeps a forecast up to date in the
 * background. A change to the model redraws the scene at once with the forecast at hand, and asks
 * for a new run only if the signature of the inputs differs. One run works at a time; a request
 * made meanwhile discards its result and queues a single successor. When a run delivers, it sets
 * the forecast or the error, clears the other and redraws. Between events the project, epics and
 * milestones are known by id and looked up again, since they may have been deleted.
 */
#include "Planning/RoadmapView.h"

#include "Board/BoardService.h"
#include "Forecast/ForecastService.h"
#include "Kit/Appearance.h"
#include "Kit/BackgroundRun.h"
#include "Kit/ContentUnavailableView.h"
#include "Kit/ElidedLabel.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FormParts.h"
#include "Kit/ProjectChange.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Planning/MilestoneSheet.h"
#include "Planning/RoadmapCanvas.h"
#include "Planning/RoadmapLabelColumn.h"
#include "Planning/RoadmapSummary.h"
#include "Planning/RoadmapSummaryPanel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Both pages have such a button, told apart by object name. Auto-default is off so that Return
// does not press it when the view stands in a dialog.
QPushButton* addMilestoneButtonNamed(const QString& objectName)
{
    auto* button =
        new QPushButton(symbolIcon(QStringLiteral("flag"), secondaryTextColour(), 16), QStringLiteral("Add milestone"));
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The order matters: the pages and their widgets must exist before the connections, and the scene
// is drawn before the first forecast is asked for, so the view shows its epics while that run
// works.
RoadmapView::RoadmapView(ModelContext& context, Project& project, OpenEpicAction onOpenEpic, double rowHeight,
                         double headerHeight, int labelWidth, Clock clock, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_projectID(project.id()),
      m_onOpenEpic(std::move(onOpenEpic)),
      m_rowHeight(rowHeight),
      m_headerHeight(headerHeight),
      m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("roadmapView"));
    m_errorAlert = new ErrorAlert(this);
    m_run = new BackgroundRun(this);
    m_pages = new QStackedLayout(this);

    // Added first, so the empty page has index 0 and the content index 1; rebuild and
    // showsEmptyState rely on these numbers.
    m_pages->addWidget(buildEmptyPage());

    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(buildToolbar());
    column->addWidget(horizontalDivider());

    m_summary = new RoadmapSummaryPanel;
    column->addWidget(m_summary);

    column->addLayout(buildTimeline(labelWidth), 1);
    m_undated = secondaryLabel(QString(), TextStyle::caption);
    m_undated->setObjectName(QStringLiteral("undatedNote"));
    m_undated->setContentsMargins(16, 16, 16, 16);
    column->addWidget(m_undated);
    m_pages->addWidget(m_content);

    connect(m_today, &QPushButton::clicked, this, &RoadmapView::scrollToToday);
    connect(m_addMilestone, &QPushButton::clicked, this, &RoadmapView::showNewMilestone);
    connect(m_emptyAddMilestone, &QPushButton::clicked, this, &RoadmapView::showNewMilestone);
    // The label column hears only of vertical scrolling, which keeps it level with the canvas
    // rows. The canvas is told its visible left edge.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_labels, &RoadmapLabelColumn::setVerticalOffset);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, m_canvas, &RoadmapCanvas::setVisibleLeft);
    connect(m_canvas, &RoadmapCanvas::epicClicked, this, &RoadmapView::openEpic);
    connect(m_labels, &RoadmapLabelColumn::epicClicked, this, &RoadmapView::openEpic);
    connect(m_canvas, &RoadmapCanvas::milestoneClicked, this, &RoadmapView::openMilestone);
    connect(m_labels, &RoadmapLabelColumn::milestoneClicked, this, &RoadmapView::openMilestone);
    // The one place a queued run is started. The flag is cleared first, so a request that arrives
    // during the new run can set it again.
    connect(m_run, &BackgroundRun::ended, this, [this](quint64, bool) {
        if (m_runQueued && !m_run->isRunning()) {
            m_runQueued = false;
            startRun();
        }
    });
    // The first forecast of a project draws its cold-start filler and saves
    // it. Drawn here, before the view listens, that save cannot lay the view
    // out again from inside its constructor; a failure to save shows as the
    // forecast's error when the run asks for the filler again.
    refusalOf([&] { ForecastService(m_context).ensureFiller(project); });
    connect(&m_context, &ModelContext::changed, this, &RoadmapView::modelChanged);

    // Draws without a forecast at first; the run started next redraws when it delivers.
    rebuild();
    refreshForecast();
}

// The empty state: only the button that adds a milestone, above the message.
QWidget* RoadmapView::buildEmptyPage()
{
    auto* page = new QWidget;
    auto* emptyColumn = new QVBoxLayout(page);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(0);
    auto* emptyBar = new QHBoxLayout;
    emptyBar->setContentsMargins(16, 10, 16, 10);
    // The empty page needs a button of its own, because a widget can stand in one page only. Both
    // buttons open the same sheet.
    m_emptyAddMilestone = addMilestoneButtonNamed(QStringLiteral("emptyAddMilestone"));
    emptyBar->addWidget(m_emptyAddMilestone);
    emptyBar->addStretch(1);
    emptyColumn->addLayout(emptyBar);
    emptyColumn->addWidget(horizontalDivider());
    m_empty = new ContentUnavailableView(QStringLiteral("chart.bar.xaxis"), QStringLiteral("No dated epics"),
                                         QStringLiteral("Give an epic a start or due date in the Epics view, or add a "
                                                        "milestone, and it appears here."));
    emptyColumn->addWidget(m_empty, 1);
    return page;
}

// The zoom, Today, the new milestone and the legend.
QLayout* RoadmapView::buildToolbar()
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 10, 16, 10);
    bar->setSpacing(8);
    auto* zooms = new QButtonGroup(this);
    zooms->setExclusive(true);
    auto* zoomControl = new QHBoxLayout;
    zoomControl->setSpacing(0);
    for (std::size_t i = 0; i < roadmapZooms().size(); ++i) {
        const RoadmapZoom zoom = roadmapZooms()[i];
        // The ends of the row are drawn differently from the middle: with three zooms, index 0 is
        // first, 1 is middle and 2 is last.
        const auto side = i == 0                           ? SegmentSide::first
                          : i + 1 == roadmapZooms().size() ? SegmentSide::last
                                                           : SegmentSide::middle;
        QPushButton* button = segment(zoomLabel(zoom), side);
        // The chosen segment's label is bold: room for it either way.
        QFont bold = button->font();
        bold.setBold(true);
        // The bold width plus 14 on each side and 6 to spare: a label 40 wide gets at least 74.
        button->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(zoomLabel(zoom)) + 2 * 14 + 6);
        button->setChecked(zoom == m_zoom);
        // The zoom's number serves as the button's id, which lets the click handler and zoomButton
        // convert between the two.
        zooms->addButton(button, int(zoom));
        zoomControl->addWidget(button);
    }
    // idClicked comes from clicks and not from setChecked, so setZoom can check a button without
    // being called again.
    connect(zooms, &QButtonGroup::idClicked, this, [this](int id) { setZoom(static_cast<RoadmapZoom>(id)); });
    auto* zoomBox = new QWidget;
    zoomBox->setObjectName(QStringLiteral("zoomControl"));
    zoomBox->setAccessibleName(QStringLiteral("Zoom"));
    zoomBox->setLayout(zoomControl);
    zoomControl->setContentsMargins(0, 0, 0, 0);
    zoomBox->setMinimumWidth(260);
    zoomBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bar->addWidget(zoomBox);
    m_today = new QPushButton(QStringLiteral("Today"));
    m_today->setObjectName(QStringLiteral("today"));
    m_today->setAutoDefault(false);
    bar->addWidget(m_today);
    m_addMilestone = addMilestoneButtonNamed(QStringLiteral("addMilestone"));
    bar->addWidget(m_addMilestone);
    m_legend =
        new ElidedLabel(QStringLiteral("\u25C6 due date   \u25AE planned, filled = done   \u25AC forecast 50% to "
                                       "85% (red: after the due date)   \u2192 waits for   \u2691 milestone"));
    m_legend->setObjectName(QStringLiteral("legend"));
    m_legend->setFont(fontFor(TextStyle::caption));
    m_legend->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_legend->setMinimumScale(0.7);
    setSecondaryColour(m_legend);
    // Keeps the buttons at their size while the legend is on a line of its own.
    bar->addStretch(0);
    bar->addSpacing(8);
    bar->addWidget(m_legend, 1);
    // Kept, like the legend's own line below, so that placeLegend can move the legend between the
    // two.
    m_toolbarRow = bar;
    m_legendLine = new QHBoxLayout;
    m_legendLine->setContentsMargins(16, 0, 16, 8);
    auto* toolbar = new QVBoxLayout;
    toolbar->setContentsMargins(0, 0, 0, 0);
    toolbar->setSpacing(0);
    toolbar->addLayout(bar);
    toolbar->addLayout(m_legendLine);
    return toolbar;
}

// Puts the legend beside the buttons when it fits there whole, else on the line below them.
void RoadmapView::placeLegend()
{
    // The room beside the buttons, less the row's margins and spacing.
    int room = width() - (16 + 16 + 8 + 8);
    // Each control takes the larger of its hint and minimum width, plus 8 for spacing. At a width
    // of 900 with controls of 260, 80 and 140, the room is 852 - 268 - 88 - 148 = 348, and the
    // legend is tested at 344. The zoom box is found by object name, so that name must stay the
    // same as in buildToolbar; a null here would be dereferenced.
    for (const QWidget* control : {static_cast<QWidget*>(findChild<QWidget*>(QStringLiteral("zoomControl"))),
                                   static_cast<QWidget*>(m_today), static_cast<QWidget*>(m_addMilestone)})
        room -= std::max(control->sizeHint().width(), control->minimumWidth()) + 8;
    const bool below = !m_legend->showsWholeAt(room - 4);
    // indexOf gives -1 when the legend is not on the lower line. If it already stands where it
    // should, the layouts are left alone, so most resizing steps cause no relayout.
    if (below == (m_legendLine->indexOf(m_legend) >= 0))
        return;
    if (below) {
        m_toolbarRow->removeWidget(m_legend);
        m_legendLine->addWidget(m_legend, 1);
    } else {
        m_legendLine->removeWidget(m_legend);
        m_toolbarRow->addWidget(m_legend, 1);
    }
}

void RoadmapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The legend's place depends on the view's width alone once the buttons are built, so this is
    // where it is decided.
    placeLegend();
}

// The label column follows the canvas up and down but stays put sideways.
QLayout* RoadmapView::buildTimeline(int labelWidth)
{
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_labels = new RoadmapLabelColumn(labelWidth);
    body->addWidget(m_labels);
    body->addWidget(verticalDivider());
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("roadmapScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The canvas keeps its own size instead of being stretched to the viewport, which is what
    // gives the scroll bars their range.
    m_scroll->setWidgetResizable(false);
    m_canvas = new RoadmapCanvas;
    m_scroll->setWidget(m_canvas);
    body->addWidget(m_scroll, 1);
    return body;
}

RoadmapView::~RoadmapView() = default;

// Null once the project has been deleted; callers test for that before they use it.
Project* RoadmapView::project() const { return m_context.object<Project>(m_projectID); }

void RoadmapView::setZoom(RoadmapZoom zoom)
{
    // Done before the early return, so a call from code marks the right button even when the zoom
    // stays the same.
    if (QAbstractButton* button = zoomButton(zoom))
        button->setChecked(true);
    if (zoom == m_zoom)
        return;
    // The scale changes about a day that stays where it stands on screen:
    // today when it is in view, else the day in the middle of the view.
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    const double shown = m_scroll->viewport()->width();
    const double left = bar->value();
    const double today = m_scene.range.todayX;
    // The anchor is a distance from the left edge of the view. With the view at 300, 800 wide and
    // today at 500, today is in view and the anchor is 200.
    const double anchor = today >= left && today <= left + shown ? today - left : shown / 2.0;
    // Must be worked out before rebuild replaces the scene and its scale. At 10 points a day the
    // example gives (300 + 200) / 10 = 50 days.
    const double days = (left + anchor) / m_scene.range.pointsPerDay;
    m_zoom = zoom;
    rebuild();
    // At 20 points a day the example gives 50 * 20 - 200 = 800, which leaves today 200 from the
    // left edge as before. The scroll bar limits the value to its range, so near either end the
    // day can still shift.
    bar->setValue(int(std::lround(days * m_scene.range.pointsPerDay - anchor)));
}

// Takes the first button group found below the view; buildToolbar makes the zoom group a direct
// child of it.
QAbstractButton* RoadmapView::zoomButton(RoadmapZoom zoom) const
{
    const auto* group = findChild<QButtonGroup*>();
    return group ? group->button(int(zoom)) : nullptr;
}

MilestoneSheet* RoadmapView::milestoneSheet() const { return m_sheet; }

bool RoadmapView::showsEmptyState() const { return m_pages->currentIndex() == 0; }

// isHidden tells whether the note itself was hidden, not whether it is on screen, so the answer
// holds before the view is first shown.
QLabel* RoadmapView::undatedNote() const { return m_undated->isHidden() ? nullptr : m_undated; }

bool RoadmapView::isForecasting() const { return m_run->isRunning(); }

// Draws everything again from the project, the zoom and the forecast at hand. It starts no
// forecast, so it can be called from the end of a run without causing another.
void RoadmapView::rebuild()
{
    Project* project = this->project();
    if (!project)
        return;
    ++m_scenesBuilt;
    m_scene = buildRoadmapScene(*project, m_forecast, m_zoom, m_clock.now(), UserCalendar::current(), m_rowHeight,
                                m_headerHeight);
    // The empty page shows only when there is neither an epic nor a milestone to draw; a single
    // milestone is enough for the timeline.
    m_pages->setCurrentIndex(m_scene.epics.empty() && m_scene.milestones.empty() ? 0 : 1);
    // Both widgets get a pointer to the member, not a copy, so the scene must outlive their use of
    // it. They are told after each build because its contents have just been replaced.
    m_canvas->setScene(&m_scene);
    m_labels->setScene(&m_scene);
    m_undated->setVisible(m_scene.undatedEpics >= 1);
    m_undated->setText(plainIntegerText(m_scene.undatedEpics)
                       + QStringLiteral(" epics without dates are not shown here."));
    showSummary();
}

// Reads the forecast and the error together, so both must be settled before a rebuild.
void RoadmapView::showSummary()
{
    if (Project* project = this->project())
        m_summary->setSummary(roadmapSummary(*project, m_forecast, m_forecastError, UserCalendar::current()));
}

void RoadmapView::modelChanged(const ModelChange& change)
{
    if (!project()) {
        // The project went; whatever the view held stays as it was.
        return;
    }
    // Changes that do not concern this project end here and cost no redraw.
    if (projectChange(change, m_projectID) == ProjectChange::none)
        return;
    // The sheet must not stay open on a deleted milestone. A sheet for a new milestone has a null
    // id and is left open.
    if (m_sheet && !m_sheet->milestoneID().isNull() && change.deletedIDs.contains(m_sheet->milestoneID()))
        m_sheet->close();
    // Comes before the signature test because a new name or colour changes the drawing but not the
    // forecast.
    rebuild();
    QString signature = roadmapForecastSignature(*project());
    if (signature == m_signature)
        return;
    // Stored when the run is asked for, not when it ends, so changes during the run are compared
    // with the newest state requested.
    m_signature = std::move(signature);
    requestRun();
}

// Asks for a run without comparing signatures, which also covers inputs the signature leaves out,
// such as today's date.
void RoadmapView::refreshForecast()
{
    Project* project = this->project();
    if (!project)
        return;
    m_signature = roadmapForecastSignature(*project);
    requestRun();
}

void RoadmapView::requestRun()
{
    if (m_run->isRunning()) {
        // The run under way is for an older state: its result goes unseen,
        // and one run for the newest state follows when it returns.
        m_run->invalidate();
        // A flag and not a count: three changes during one run lead to one more run, which reads
        // the project as it stands when it starts.
        m_runQueued = true;
        return;
    }
    startRun();
}

void RoadmapView::startRun()
{
    Project* project = this->project();
    if (!project)
        return;
    RoadmapForecastInput input;
    // The input is gathered here, before the background work begins. If that is refused, the old
    // forecast is dropped so that it does not stand beside the error, and no run is counted as
    // started.
    if (std::optional<QString> refusal = refusalOf([&] {
            input = ForecastService(m_context).roadmapInput(*project, m_clock.todayUTC(), UserCalendar::current());
        })) {
        m_forecast.reset();
        m_forecastError = std::move(refusal);
        rebuild();
        return;
    }
    ++m_runsStarted;
    // The work function owns the moved input and captures neither the view nor the project. The
    // two callbacks that follow handle a result and a failure.
    m_run->start([input = std::move(input)] { return input.run(); },
                 [this](RoadmapForecast forecast) {
                     // A run that was invalidated does not get here, so this count can stay below
                     // m_runsStarted.
                     ++m_runsDelivered;
                     m_forecast = std::move(forecast);
                     m_forecastError.reset();
                     rebuild();
                 },
                 [this](const QString& sentence) {
                     ++m_runsDelivered;
                     // As with a refusal, a failed run takes the earlier forecast away with it.
                     m_forecast.reset();
                     m_forecastError = sentence;
                     rebuild();
                 });
}

void RoadmapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing centres the view; later ones keep the place the user scrolled to.
    if (m_centredOnce)
        return;
    m_centredOnce = true;
    // After the layout has given the scroll area its size.
    QTimer::singleShot(0, this, &RoadmapView::scrollToToday);
}

void RoadmapView::scrollToToday()
{
    const QSize viewport = m_scroll->viewport()->size();
    // Puts today in the middle: at 1000 in a viewport 800 wide, the bar goes to 600. Near the
    // start of the range the value may be negative, and the bar stops at its minimum.
    m_scroll->horizontalScrollBar()->setValue(int(m_scene.range.todayX - viewport.width() / 2.0));
    // Half the height below zero is under the bar's minimum, so this scrolls to the top.
    m_scroll->verticalScrollBar()->setValue(int(0 - viewport.height() / 2.0));
}

void RoadmapView::openEpic(const QUuid& id)
{
    // The epic may have been deleted since the scene was drawn, and the callback may be unset;
    // either way the click does nothing.
    if (Epic* epic = m_context.object<Epic>(id); epic && m_onOpenEpic)
        m_onOpenEpic(*epic);
}

// An id that is no longer found passes null on, which closes any open sheet and opens none.
void RoadmapView::openMilestone(const QUuid& id) { editMilestone(m_context.object<Milestone>(id)); }

void RoadmapView::showNewMilestone()
{
    Project* project = this->project();
    // A sheet that is already open stays, so a second click does not throw away what was typed.
    if (!project || m_sheet)
        return;
    // A null milestone stands for a new one, which is why the delete callback does nothing here.
    m_sheet = new MilestoneSheet(
        m_context, *project, nullptr, [](Milestone&) {}, this, m_clock);
    m_sheet->open();
}

// Replaces whatever sheet is open. A null milestone just closes it, which deleteMilestone uses.
void RoadmapView::editMilestone(Milestone* milestone)
{
    if (m_sheet) {
        MilestoneSheet* previous = m_sheet;
        // Cleared before the close, so anything that runs during it no longer finds the old sheet
        // here.
        m_sheet = nullptr;
        previous->close();
    }
    Project* project = this->project();
    if (!milestone || !project)
        return;
    m_sheet = new MilestoneSheet(
        m_context, *project, milestone, [this](Milestone& chosen) { deleteMilestone(chosen); }, this, m_clock);
    m_sheet->open();
}

void RoadmapView::deleteMilestone(Milestone& milestone)
{
    // The id is copied now because the reference may no longer be valid when the timer fires.
    const QUuid id = milestone.id();
    editMilestone(nullptr);
    // The sheet is gone first; the milestone goes on the next turn, if it is still there.
    QTimer::singleShot(0, this, [this, id] {
        // Looked up afresh, as the milestone may have gone in between. The view is the timer's
        // context object, so this does not run once the view is destroyed.
        Milestone* milestone = m_context.object<Milestone>(id);
        if (!milestone)
            return;
        m_errorAlert->attempt([&] { BoardService(m_context).deleteMilestone(*milestone); });
    });
}
