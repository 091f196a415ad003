/*
 * Builds the sheet that edits one epic and keeps its live sections in step with the model. Name,
 * details, colour and dates wait in the sheet's fields until save() writes them together, whereas
 * a tick under "Waits for" is written at once by setWaitsFor. The sheet holds the epic's id and
 * looks the epic up at each use, so a deletion elsewhere shows as a null result. The build methods
 * create the widgets, refreshLive fills those that follow the model, and modelChanged either
 * refreshes them or closes the sheet.
 */
#include "Planning/EpicDetailSheet.h"

#include "Board/BoardService.h"
#include "Board/DependencyQueries.h"
#include "Board/EpicQueries.h"
#include "Kit/Appearance.h"
#include "Kit/ColumnScrollArea.h"
#include "Kit/DayText.h"
#include "Kit/DestructiveConfirmation.h"
#include "Kit/ElidedCheckBox.h"
#include "Kit/ElidedLabel.h"
#include "Kit/ElidedNamesLabel.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/LongTextEdit.h"
#include "Kit/ProjectChange.h"
#include "Kit/TicketCodeWidth.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Model/UserCalendar.h"
#include "Planning/EpicForecastSection.h"
#include "Reports/ProjectSummary.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

constexpr int swatchSize = 22;

// Draws in logical units on a pixmap sized for the screen: at ratio 2 it has 52 device pixels a
// side, while the circle still lies at 2 to 24 of 26. The ratio must be set before the painter
// starts, or the drawing would not be scaled.
QIcon swatchIcon(const QString& hex, bool chosen, qreal ratio)
{
    const int pixels = qRound((swatchSize + 4) * ratio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A hex text that gives no colour is drawn grey.
    painter.setBrush(colorFromHex(hex).value_or(QColor(Qt::gray)));
    const QRectF circle(2, 2, swatchSize, swatchSize);
    painter.drawEllipse(circle);
    if (chosen) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x1F, 0x23, 0x28), 2));
        // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the ring's
        // outer edge on the circle's.
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    // Painting has to end before the pixmap is handed to the icon, as a pixmap should not be
    // copied while a painter is active on it.
    painter.end();
    return QIcon(pixmap);
}

// A QLabel guesses by default whether its text is rich text; fixing the format shows markup
// characters as they are.
QLabel* plainLabel(const QString& text = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Takes what it needs from the epic here and keeps no reference to it. The context is kept by
// reference and so must outlive the sheet.
EpicDetailSheet::EpicDetailSheet(ModelContext& context, Epic& epic, DeleteAction onDelete, QWidget* parent, Clock clock)
    : Sheet(parent),
      m_context(context),
      m_epicID(epic.id()),
      m_projectID(epic.project() ? epic.project()->id() : QUuid()),
      m_onDelete(std::move(onDelete)),
      m_colourHex(epic.colorHex())
{
    // Has to come before the cards are built: the dates card reads today from this clock, and the
    // forecast section is handed it.
    m_clock = std::move(clock);
    setObjectName(QStringLiteral("epicDetailSheet"));
    setWindowTitle(QStringLiteral("Epic"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const SheetHeader header = addSheetHeader(outer, QStringLiteral("Epic"), QStringLiteral("Save"));
    setSecondaryColour(header.title);
    m_cancel = header.cancel;
    m_save = header.action;

    // The body scrolls where the screen is lower than the sheet, so that
    // Save and every section stay reachable.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(6);
    outer->addWidget(new ColumnScrollArea(body, QMargins(20, 16, 20, 20)), 1);

    // An empty header gives a card without a heading, as for the naming card at the top.
    const auto addSection = [column](const QString& header, QFrame* card) {
        if (!header.isEmpty())
            column->addWidget(sectionHeader(header));
        column->addWidget(card);
        column->addSpacing(12);
    };

    addSection({}, buildNamingCard(epic));
    addSection(QStringLiteral("Colour"), buildColourCard());
    addSection(QStringLiteral("Dates"), buildDatesCard(epic));
    addSection(QStringLiteral("Waits for"), buildWaitsCard());
    addSection(QStringLiteral("Progress"), buildProgressCard());
    addSection(QStringLiteral("When will it be done?"), buildForecastCard());
    addSection(QStringLiteral("Tickets"), buildTicketsCard());

    m_delete = new QPushButton(QStringLiteral("Delete epic\u2026"));
    m_delete->setObjectName(QStringLiteral("deleteEpic"));
    styleAsDestructive(m_delete);
    column->addWidget(m_delete, 0, Qt::AlignLeft);
    column->addStretch(1);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &EpicDetailSheet::save);
    connect(m_delete, &QPushButton::clicked, this, &EpicDetailSheet::requestDelete);
    auto* closeShortcut = new QShortcut(QKeySequence::Close, this);
    connect(closeShortcut, &QShortcut::activated, this, &QDialog::reject);
    connect(&m_context, &ModelContext::changed, this, &EpicDetailSheet::modelChanged);

    // The build methods leave the dependency, progress and ticket widgets without values, so the
    // first fill happens here, once every card exists; refreshLive uses widgets from four of them.
    refreshLive();
    fitToScreen();
    m_name->setFocus();
}

EpicDetailSheet::~EpicDetailSheet() = default;

QFrame* EpicDetailSheet::buildNamingCard(const Epic& epic)
{
    QFrame* naming = formCard();
    QFormLayout* namingForm = formLayoutIn(naming);
    // A text longer than its field holds shows cut, read only; Save keeps it whole.
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("epicName"));
    auto* nameBound = new FieldBound(m_name);
    nameBound->show(epic.name());
    namingForm->addRow(QStringLiteral("Name"), m_name);
    namingForm->addRow(QString(), nameBound->caption());
    m_details = new LongTextEdit;
    m_details->setObjectName(QStringLiteral("epicDetails"));
    m_details->setPlaceholderText(QStringLiteral("Details"));
    m_details->setMinimumHeight(80);
    // Without this, Tab would type a tab character into the details and the keyboard could not
    // move on to the next field with it.
    m_details->setTabChangesFocus(true);
    auto* detailsBound = new FieldBound(m_details);
    detailsBound->show(epic.details());
    namingForm->addRow(m_details);
    namingForm->addRow(detailsBound->caption());
    return naming;
}

// Makes one button per palette colour, in palette order. swatchButton and showSwatches use a
// palette index as an index into m_swatches, so the two lists must keep the same length and order.
QFrame* EpicDetailSheet::buildColourCard()
{
    QFrame* colours = formCard();
    auto* swatchRow = new QHBoxLayout(colours);
    swatchRow->setContentsMargins(14, 12, 14, 12);
    swatchRow->setSpacing(8);
    for (const EpicColour& entry : EpicPalette::colours()) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("swatch") + entry.hex);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setIconSize(QSize(swatchSize + 4, swatchSize + 4));
        button->setToolTip(plainToolTip(entry.name));
        button->setAccessibleName(entry.name);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
        // Uses clicked rather than toggled, because showSwatches sets the checked state itself,
        // and toggled would then report changes the user did not make.
        connect(button, &QToolButton::clicked, this, [this, hex = entry.hex] { chooseColour(hex); });
        swatchRow->addWidget(button);
        m_swatches.push_back(button);
    }
    swatchRow->addStretch(1);
    // Reads m_swatches for the whole palette, so it can run only after the loop has filled the
    // list.
    showSwatches();
    return colours;
}

// A day picked in the user's calendar, today until one is stored.
QFrame* EpicDetailSheet::buildDatesCard(const Epic& epic)
{
    const UserCalendar calendar = UserCalendar::current();
    const QDate today = calendar.dayOf(m_clock.now());
    QFrame* dates = formCard();
    QFormLayout* datesForm = formLayoutIn(dates);
    m_hasStart = new QCheckBox(QStringLiteral("Start date"));
    m_hasStart->setObjectName(QStringLiteral("hasStart"));
    m_hasStart->setChecked(epic.startDate().has_value());
    m_start = dayPicker(QStringLiteral("start"));
    m_start->setDate(epic.startDate() ? calendar.dayOf(*epic.startDate()) : today);
    m_hasDue = new QCheckBox(QStringLiteral("Due date (milestone)"));
    m_hasDue->setObjectName(QStringLiteral("hasDue"));
    m_hasDue->setChecked(epic.dueDate().has_value());
    m_due = dayPicker(QStringLiteral("due"));
    m_due->setDate(epic.dueDate() ? calendar.dayOf(*epic.dueDate()) : today);
    datesForm->addRow(m_hasStart);
    datesForm->addRow(QStringLiteral("Start"), m_start);
    datesForm->addRow(m_hasDue);
    datesForm->addRow(QStringLiteral("Due"), m_due);
    // Hiding a row leaves its picker's day alone: unticking a date and ticking it again brings
    // back the same day. Whether a date is saved depends on the check box, not on the picker.
    const auto showPickers = [this, datesForm] {
        datesForm->setRowVisible(m_start, m_hasStart->isChecked());
        datesForm->setRowVisible(m_due, m_hasDue->isChecked());
    };
    connect(m_hasStart, &QCheckBox::toggled, this, showPickers);
    connect(m_hasDue, &QCheckBox::toggled, this, showPickers);
    // The boxes were ticked before the signals were connected, so the rows' first state has to be
    // set by hand.
    showPickers();
    return dates;
}

QFrame* EpicDetailSheet::buildWaitsCard()
{
    QFrame* waits = formCard();
    auto* waitsColumn = new QVBoxLayout(waits);
    waitsColumn->setContentsMargins(14, 12, 14, 12);
    waitsColumn->setSpacing(8);
    m_noOthers = secondaryLabel(QStringLiteral("There are no other epics in this project."));
    waitsColumn->addWidget(m_noOthers);
    // Stays empty until refreshDependencies adds a check box for each other epic.
    m_switchList = new QVBoxLayout;
    m_switchList->setSpacing(6);
    waitsColumn->addLayout(m_switchList);
    waitsColumn->addWidget(secondaryLabel(
        QStringLiteral("This epic cannot start until the ticked epics are done. The roadmap draws an arrow, and its "
                       "forecast starts this epic when the last of them is done."),
        TextStyle::caption));
    // Caption and names share one widget, so that hiding it removes both together.
    m_waitedForByRow = new QWidget;
    auto* waitedRow = new QHBoxLayout(m_waitedForByRow);
    waitedRow->setContentsMargins(0, 0, 0, 0);
    waitedRow->setSpacing(14);
    waitedRow->addWidget(plainLabel(QStringLiteral("Waited for by")), 0, Qt::AlignTop);
    // A long name is cut short within a few lines, so that it never widens the sheet past its edge.
    m_waitedForBy = new ElidedNamesLabel(4);
    m_waitedForBy->setObjectName(QStringLiteral("waitedForBy"));
    waitedRow->addWidget(m_waitedForBy, 1);
    waitsColumn->addWidget(m_waitedForByRow);
    return waits;
}

QFrame* EpicDetailSheet::buildProgressCard()
{
    QFrame* progress = formCard();
    QFormLayout* progressForm = formLayoutIn(progress);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("epicProgress"));
    // Steps of a tenth of a percent, so that the bar moves more finely than the whole percentages
    // beside it.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);
    progressForm->addRow(m_progress);
    // These words are both the captions and the keys of m_progressValues. refreshProgress looks
    // the labels up by the same words and uses the result unchecked, so a caption changed here
    // must be changed there too.
    for (const char* label : {"Done", "Not started", "In progress", "Blocked"}) {
        QLabel* value = plainLabel();
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        progressForm->addRow(QString::fromLatin1(label), value);
        m_progressValues.insert(QString::fromLatin1(label), value);
    }
    return progress;
}

QFrame* EpicDetailSheet::buildForecastCard()
{
    QFrame* forecast = formCard();
    auto* forecastColumn = new QVBoxLayout(forecast);
    forecastColumn->setContentsMargins(0, 0, 0, 0);
    m_forecastSection = new EpicForecastSection(m_context, m_epicID, m_clock);
    // Failures in the section appear in the same alert that save() and setWaitsFor use.
    connect(m_forecastSection, &EpicForecastSection::failed, m_errorAlert, &ErrorAlert::show);
    forecastColumn->addWidget(m_forecastSection);
    return forecast;
}

QFrame* EpicDetailSheet::buildTicketsCard()
{
    QFrame* tickets = formCard();
    auto* ticketsColumn = new QVBoxLayout(tickets);
    ticketsColumn->setContentsMargins(14, 12, 14, 12);
    m_noTickets = secondaryLabel(QStringLiteral("No tickets yet. Assign tickets to this epic from the ticket window."));
    ticketsColumn->addWidget(m_noTickets);
    // The columns are the reference code, the title, the blocked mark and the name of the board
    // column, filled in that order by refreshTickets.
    m_tickets = new QTableWidget(0, 4);
    m_tickets->setObjectName(QStringLiteral("epicTickets"));
    m_tickets->horizontalHeader()->hide();
    m_tickets->verticalHeader()->hide();
    m_tickets->setShowGrid(false);
    m_tickets->setFrameShape(QFrame::NoFrame);
    m_tickets->setSelectionMode(QAbstractItemView::NoSelection);
    m_tickets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table is for reading: no selection, no editing, and Tab passes over it.
    m_tickets->setFocusPolicy(Qt::NoFocus);
    m_tickets->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tickets->setWordWrap(false);
    m_tickets->setTextElideMode(Qt::ElideRight);
    // The code and the column are as wide as their texts up to a bound
    // (refreshTickets); the title takes the rest.
    m_tickets->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Must follow the call above, which sets the mode of each section and would undo the stretch.
    m_tickets->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_tickets->horizontalHeader()->resizeSection(2, 22);
    // refreshTickets multiplies this row height by the number of rows to get the table's height.
    m_tickets->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 10);
    m_tickets->setStyleSheet(QStringLiteral("QTableWidget { background: transparent; }"));
    ticketsColumn->addWidget(m_tickets);
    return tickets;
}

// Looks the epic up afresh each time. Callers must expect null and stop, as the epic can be
// deleted while the sheet is open.
Epic* EpicDetailSheet::epic() const { return m_context.object<Epic>(m_epicID); }

// Keeps the sheet 60 pixels lower than the screen's usable height, but never under 360: with 700
// available it is at most 640 high, and with 400 the 340 that remain are raised to 360. Without a
// screen the preferred height stands.
void EpicDetailSheet::fitToScreen()
{
    int height = preferredHeight;
    if (const QScreen* screen = this->screen())
        height = std::min(height, screen->availableGeometry().height() - 60);
    setFixedSize(preferredWidth, std::max(height, 360));
}

// Matches the hex text exactly, letter case included, and gives null for a colour that is not in
// the palette.
QToolButton* EpicDetailSheet::swatchButton(const QString& hex) const
{
    const auto& palette = EpicPalette::colours();
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (palette[i].hex == hex)
            return m_swatches[i];
    return nullptr;
}

void EpicDetailSheet::showSwatches()
{
    const auto& palette = EpicPalette::colours();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // An epic without a colour, or with one outside the palette, shows no swatch as chosen.
        // Its m_colourHex is left alone, so saving without a click passes the same value back.
        const bool chosen = m_colourHex && *m_colourHex == palette[i].hex;
        m_swatches[i]->setIcon(swatchIcon(palette[i].hex, chosen, devicePixelRatioF()));
        // Clicking a checkable button flips its state, so a click on the swatch already chosen
        // would uncheck it; this puts the check back.
        m_swatches[i]->setChecked(chosen);
    }
}

// Changes only the pending choice; the epic gets the colour from save().
void EpicDetailSheet::chooseColour(const QString& hex)
{
    m_colourHex = hex;
    showSwatches();
}

// Writes the pending fields in one updateEpic call. The sheet closes only when the attempt reports
// success, so after a failure it stays open with what was typed. If the epic is gone there is
// nothing to write to, and the sheet closes as if cancelled.
void EpicDetailSheet::save()
{
    Epic* epic = this->epic();
    if (!epic) {
        reject();
        return;
    }
    const UserCalendar calendar = UserCalendar::current();
    // A ticked date becomes the instant its day starts in the user's calendar. An unticked one is
    // passed as no date, whatever day the hidden picker still holds.
    const std::optional<Instant> start =
        m_hasStart->isChecked() ? std::optional(calendar.startOfDay(m_start->date())) : std::nullopt;
    const std::optional<Instant> due =
        m_hasDue->isChecked() ? std::optional(calendar.startOfDay(m_due->date())) : std::nullopt;
    if (m_errorAlert->attempt([&] {
            // The stored text goes in beside the shown one because the field may show a long text
            // cut, and writing back just what is shown would lose the rest.
            BoardService(m_context).updateEpic(
                *epic, Text::storedFromShown(m_name->text(), epic->name()),
                Text::storedFromShown(m_details->text(), epic->details(), Text::maxReadLength), start, due,
                m_colourHex);
        }))
        accept();
}

// Reads the dependency from the model, not from the check boxes, and answers false when the epic
// is gone.
bool EpicDetailSheet::waitsFor(const QUuid& otherEpic) const
{
    const Epic* epic = this->epic();
    if (!epic)
        return false;
    for (const Epic* predecessor : predecessors(*epic))
        if (predecessor->id() == otherEpic)
            return true;
    return false;
}

// Called by a check box as soon as it is toggled, so Cancel does not take the change back. Either
// epic may have been deleted since the box was made, in which case nothing happens.
void EpicDetailSheet::setWaitsFor(const QUuid& otherEpic, bool on)
{
    Epic* epic = this->epic();
    Epic* other = m_context.object<Epic>(otherEpic);
    if (!epic || !other)
        return;
    m_errorAlert->attempt([&] {
        if (on)
            BoardService(m_context).addEpicDependency(*epic, *other, m_clock.now());
        else
            BoardService(m_context).removeEpicDependency(*epic, *other);
    });
    // Runs after a failed attempt as well: the ticks are set again from the model, so a box whose
    // change was refused goes back to its former state.
    refreshLive();
}

void EpicDetailSheet::requestDelete()
{
    // While a confirmation is held, a further request opens no second one.
    if (m_confirmation)
        return;
    m_confirmation = openDestructiveConfirmation(this, QStringLiteral("Delete this epic?"),
                                                 QStringLiteral("Its tickets stay on the board without an epic."),
                                                 QStringLiteral("Delete epic"), [this] {
                                                     // The epic is looked up when the user confirms, not
                                                     // when the question opens, as it may have been
                                                     // deleted in between.
                                                     if (Epic* epic = this->epic(); epic && m_onDelete)
                                                         m_onDelete(*epic);
                                                 });
}

// Closes the sheet, dropping unsaved edits, once its epic is deleted. Other changes count only
// when they touch the epic's project, so work elsewhere does not rebuild the lists here.
void EpicDetailSheet::modelChanged(const ModelChange& change)
{
    if (change.deletedIDs.contains(m_epicID) || !epic()) {
        reject();
        return;
    }
    if (projectChange(change, m_projectID) != ProjectChange::none)
        refreshLive();
}

// Leaves name, details, colour and dates alone, so a change in the model never overwrites what the
// user is in the middle of editing.
void EpicDetailSheet::refreshLive()
{
    const Epic* epic = this->epic();
    if (!epic)
        return;
    refreshDependencies(*epic);
    refreshProgress(*epic);
    refreshTickets(*epic);
    m_forecastSection->refresh();
}

// Brings the check boxes and the "Waited for by" line in step with the model. The boxes themselves
// are kept while the other epics and their order stay the same; texts and ticks are set on each
// call.
void EpicDetailSheet::refreshDependencies(const Epic& epic)
{
    std::vector<const Epic*> others;
    // An epic without a project has no others to wait for and gets the "no other epics" text.
    if (const Project* project = epic.project())
        for (const Epic* other : project->epics())
            if (other->id() != epic.id())
                others.push_back(other);
    // Epics of the same name keep the order the project lists them in, so equal names alone do not
    // shuffle the boxes. A rename that changes the sorted order does lead to a rebuild below.
    std::stable_sort(others.begin(), others.end(),
                     [](const Epic* a, const Epic* b) { return Text::scalarLess(a->name(), b->name()); });

    std::vector<QUuid> order;
    for (const Epic* other : others)
        order.push_back(other->id());
    if (order != m_switchOrder) {
        // Switches are rebuilt only when the list of epics changes, never
        // while one of them is reporting its own click.
        for (QCheckBox* box : std::as_const(m_switches))
            box->deleteLater();
        m_switches.clear();
        for (const Epic* other : others) {
            auto* box = new ElidedCheckBox;
            box->setObjectName(QStringLiteral("waitsFor"));
            const QUuid id = other->id();
            // Captures the id and not the epic's address, which could be left pointing at a
            // deleted epic while the box still exists.
            connect(box, &QCheckBox::toggled, this, [this, id](bool on) { setWaitsFor(id, on); });
            m_switchList->addWidget(box);
            m_switches.insert(id, box);
        }
        m_switchOrder = order;
    }
    QSet<QUuid> waited;
    for (const Epic* predecessor : predecessors(epic))
        waited.insert(predecessor->id());
    for (const Epic* other : others) {
        QCheckBox* box = m_switches.value(other->id());
        // setChecked would otherwise emit toggled, and the box would call setWaitsFor, writing to
        // the model and starting another refresh from inside this one.
        const QSignalBlocker quiet(box);
        // A check box reads '&' as a shortcut mark; a name is shown as written.
        box->setText(literalButtonText(Text::shownPart(other->name())));
        box->setToolTip(plainToolTip(Text::shownPart(other->name())));
        box->setChecked(waited.contains(other->id()));
    }
    m_noOthers->setVisible(others.empty());

    NamedText waiting;
    for (const Epic* successor : successors(epic)) {
        // Names and separators go in as separate pieces: two successors A and B give the name A,
        // the words ", " and the name B.
        if (!waiting.isEmpty())
            waiting.words(QStringLiteral(", "));
        waiting.name(Text::shownPart(successor->name()));
    }
    m_waitedForBy->setText(waiting);
    m_waitedForByRow->setVisible(!waiting.isEmpty());
}

void EpicDetailSheet::refreshProgress(const Epic& epic)
{
    const EpicProgress progress = epicProgress(epic);
    // Scaled to the bar's range of 1000 and rounded to the nearest step: one of three done is
    // 333.3 and shows as 333.
    m_progress->setValue(int(std::lround(progress.fractionDone() * 1000)));
    m_progressValues.value(QStringLiteral("Done"))
        ->setText(plainIntegerText(progress.done) + QStringLiteral(" of ") + plainIntegerText(progress.total)
                  + QStringLiteral(" (") + plainIntegerText(progress.percentDone()) + QStringLiteral("%)"));
    m_progressValues.value(QStringLiteral("Not started"))->setText(plainIntegerText(progress.notStarted));
    m_progressValues.value(QStringLiteral("In progress"))->setText(plainIntegerText(progress.inProgress));
    m_progressValues.value(QStringLiteral("Blocked"))->setText(plainIntegerText(progress.blocked));
}

// Fills the table again from the epic's active tickets, one row each, or shows the "No tickets
// yet" text in its place.
void EpicDetailSheet::refreshTickets(const Epic& epic)
{
    const std::vector<Ticket*> tickets = activeTickets(epic);
    m_noTickets->setVisible(tickets.empty());
    m_tickets->setVisible(!tickets.empty());
    // Drops the rows beyond the new count; in those that remain, setItem replaces and deletes the
    // old cells, as the table owns its items.
    m_tickets->setRowCount(int(tickets.size()));
    const QIcon blocked = symbolIcon(QStringLiteral("hand.raised.fill"), problemColour(), 14);
    const auto cell = [](const QString& text, const QColor& colour) {
        auto* item = new QTableWidgetItem(text);
        item->setForeground(colour);
        // Enabled and nothing more: the cell cannot be selected or edited, yet is not greyed out
        // as a disabled one would be.
        item->setFlags(Qt::ItemIsEnabled);
        return item;
    };
    const QColor text = palette().color(QPalette::WindowText);
    for (int row = 0; row < int(tickets.size()); ++row) {
        const Ticket* ticket = tickets[std::size_t(row)];
        m_tickets->setItem(row, 0, cell(ticket->referenceCode(), secondaryTextColour()));
        QTableWidgetItem* title = cell(Text::shownPart(ticket->title()), text);
        // The title may be cut by the column's width, so the tool tip carries the same text in
        // full.
        title->setToolTip(plainToolTip(title->text()));
        m_tickets->setItem(row, 1, title);
        QTableWidgetItem* mark = cell(QString(), text);
        if (isOpenAndBlocked(*ticket)) {
            mark->setIcon(blocked);
            mark->setToolTip(QStringLiteral("Blocked"));
        }
        m_tickets->setItem(row, 2, mark);
        QTableWidgetItem* column = cell(Text::shownPart(ticket->columnName()), secondaryTextColour());
        column->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_tickets->setItem(row, 3, column);
    }
    fitTextColumns(tickets);
    // The sheet scrolls as a whole; a long list scrolls inside past a dozen rows.
    const int rows = std::min<int>(int(tickets.size()), 12);
    // With rows 26 high, 5 tickets give 5 * 26 + 2 = 132, while 30 tickets stop at 12 * 26 + 2 =
    // 314 and the table scrolls.
    m_tickets->setFixedHeight(rows * m_tickets->verticalHeader()->defaultSectionSize() + 2);
}

void EpicDetailSheet::fitTextColumns(const std::vector<Ticket*>& tickets)
{
    // A long column name is cut with "…" rather than pushing the titles out
    // of the sheet; the codes keep their numbers whole. Measured once per
    // distinct name: an epic's tickets share a few columns. The cells are the
    // style's own, which keeps its focus frame's margin and a pixel on each
    // side of a text.
    constexpr int widestColumnName = 160;
    const QFontMetricsF metrics(m_tickets->font());
    // Covers both sides of a cell: a focus margin of 2 gives 2 * (2 + 1) = 6. Without it, a column
    // exactly as wide as its text would cut that text.
    const int padding = 2 * (m_tickets->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_tickets) + 1);
    QSet<QString> columnNames;
    for (const Ticket* ticket : tickets)
        columnNames.insert(ticket->columnName());
    double columnName = 0;
    for (const QString& name : columnNames)
        columnName = std::max(columnName, metrics.horizontalAdvance(Text::shownPart(name)));
    QHeaderView* header = m_tickets->horizontalHeader();
    header->resizeSection(0, TicketCodeWidth::inPixels(TicketCodeWidth::widestCode(tickets), metrics) + padding);
    // Rounds up, so that a fraction of a pixel does not cost the name its last letters. With a
    // padding of 6, a name 149.3 wide gives 150 + 6 = 156, while one of 170 gives 176 and is held
    // to 160.
    header->resizeSection(3, std::min(int(std::ceil(columnName)) + padding, widestColumnName));
}

std::vector<QCheckBox*> EpicDetailSheet::dependencySwitches() const
{
    std::vector<QCheckBox*> result;
    // Follows m_switchOrder, so the result has the order in which the boxes stand in the sheet.
    for (const QUuid& id : m_switchOrder)
        result.push_back(m_switches.value(id));
    return result;
}

ElidedNamesLabel* EpicDetailSheet::waitedForByValue() const
{
    // Asks whether the row would show if the sheet did, so the answer is right even before the
    // sheet is on screen; a hidden row gives null.
    return m_waitedForByRow->isVisibleTo(const_cast<EpicDetailSheet*>(this)) ? m_waitedForBy : nullptr;
}

QString EpicDetailSheet::progressValue(const QString& label) const
{
    const QLabel* value = m_progressValues.value(label);
    // A label that is not among the four captions gives an empty string.
    return value ? value->text() : QString();
}

QMessageBox* EpicDetailSheet::deleteConfirmation() const { return m_confirmation; }
