/*
 * Draws the controller's plan as a list of boxes and runs the actions behind their buttons. An
 * e-mail goes from the click through a short delay for painting to the build, then for a large
 * pack through a confirmation, and on to the mail program, whose answer arrives in a callback.
 * Each redraw deletes the boxes and makes new ones, so the actions carry a person's id and look up
 * the pack and its widgets when they need them. m_working holds the busy state across these steps,
 * and m_opened remembers whose box shows the follow-up buttons.
 */
#include "DevPacks/DevPackSheet.h"

#include "DevPacks/DevPackTicketRows.h"
#include "Kit/Appearance.h"
#include "Kit/ContentUnavailableView.h"
#include "Kit/ElidedLabel.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FileDocuments.h"
#include "Kit/FocusReturn.h"
#include "Kit/FormParts.h"
#include "Kit/ScrollAnchor.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Reports/BrandingStore.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Long enough for one frame with the spinner and the disabled buttons.
constexpr int paintDelayMilliseconds = 30;

// QLabel guesses the format of its text by default, so a text with tags in it would be drawn as
// markup without the plain format. An invalid colour, the default, leaves the label's colour
// alone.
QLabel* plainLabel(const QString& text, TextStyle style, const QColor& colour = QColor())
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(fontFor(style));
    if (colour.isValid()) {
        setTextColour(label, colour);
    }
    return label;
}

ElidedLabel* oneLine(const QString& text, TextStyle style, const QColor& colour = QColor())
{
    auto* label = new ElidedLabel(text);
    label->setFont(fontFor(style));
    if (colour.isValid()) {
        setTextColour(label, colour);
    }
    return label;
}

// The empty address is dealt with first, so the last line can quote an address that is there but
// malformed.
QString emailLine(const DevPack& pack)
{
    if (pack.email.isEmpty())
        return QStringLiteral("No email address. Add one under People.");
    if (pack.hasValidEmail())
        return pack.email;
    return u'"' + pack.email + QStringLiteral("\" does not look like an email address. Fix it under People.");
}

// Builds the object names by which a box and its buttons are found again after a redraw. The
// prefix keeps the widgets of one person apart, as in "email:" and "move:" before the same id.
QString idName(const QString& prefix, const QUuid& id) { return prefix + id.toString(QUuid::WithoutBraces); }

} // namespace

// Makes the fixed parts once; later only the contents of m_boxes are replaced. The plan comes
// last, because showPlan uses the list, the spinner and the save button made further up.
DevPackSheet::DevPackSheet(ModelContext& context, const Project& project, QWidget* parent)
    : Sheet(parent),
      m_controller(context, project, BrandingStore::load()),
      m_chooseFolder([this] { return chooseFolder(this); })
{
    setWindowTitle(QStringLiteral("Development packs"));
    setFixedSize(680, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    QLabel* title = pageTitle(QStringLiteral("Development packs"));
    layout->addWidget(title);
    layout->addWidget(secondaryLabel(QStringLiteral("Each person gets one email with a PDF of their tickets for the "
                                                    "week and a zip with the files attached to those tickets. The "
                                                    "tickets are the ones you flagged \"this week\"."),
                                     TextStyle::callout));

    m_includeComments = new QCheckBox(QStringLiteral("Include the comments on each ticket"));
    m_includeComments->setObjectName(QStringLiteral("includeComments"));
    // Ticked before the signal is connected: the handler calls showPlan, which would reach for the
    // list while its pointer is still null.
    m_includeComments->setChecked(true);
    m_includeComments->setToolTip(
        QStringLiteral("Turn this off if comments contain notes that are not for the developer."));
    // The boxes are redrawn even after a failure, so that they match whatever plan the controller
    // now holds; the alert follows.
    connect(m_includeComments, &QCheckBox::toggled, this, [this](bool include) {
        const std::optional<QString> failure = m_controller.setIncludeComments(include);
        showPlan();
        if (failure)
            m_errorAlert->show(*failure);
    });
    layout->addWidget(m_includeComments);

    auto* scroll = m_packList = new QScrollArea;
    scroll->setObjectName(QStringLiteral("packList"));
    // Lets the host follow the width of the viewport. With the horizontal bar off, anything wider
    // could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click between the boxes leaves the keyboard where it was.
    scroll->setFocusPolicy(Qt::TabFocus);
    m_boxesHost = new QWidget;
    m_boxes = new QVBoxLayout(m_boxesHost);
    m_boxes->setContentsMargins(0, 0, 0, 0);
    m_boxes->setSpacing(12);
    scroll->setWidget(m_boxesHost);
    layout->addWidget(scroll, 1);

    m_notice = new WrappingLabel;
    m_notice->setFont(fontFor(TextStyle::callout));
    setTextColour(m_notice, secondaryTextColour());
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notice->hide();
    layout->addWidget(m_notice);

    m_spinner = new QProgressBar;
    // A range from 0 to 0 makes the bar show a moving busy indicator instead of a share done.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(60, 8);
    m_spinner->hide();
    m_saveAll = new QPushButton(QStringLiteral("Save all to a folder\u2026"));
    connect(m_saveAll, &QPushButton::clicked, this, &DevPackSheet::saveAll);
    m_close = new QPushButton(QStringLiteral("Close"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttonRow({m_spinner}, {m_saveAll, m_close}));

    closeOnEscapeAndCtrlW(*this);
    // Fills the plan that showPlan reads, so it has to run first. Its failure waits until the
    // boxes or the empty state are in place.
    const std::optional<QString> failure = m_controller.rebuildPlan();
    showPlan();
    if (failure)
        m_errorAlert->show(*failure);
}

// Takes effect for actions that run afterwards, as they read the clock and the zone when they
// start their work. What is already drawn stays as it is.
void DevPackSheet::setClock(Clock clock, QTimeZone zone)
{
    m_clock = std::move(clock);
    m_zone = std::move(zone);
}

// Asks isHidden and not isVisible, since a label in a window that has not been shown yet is not
// visible even when a notice is set.
std::optional<QString> DevPackSheet::notice() const
{
    if (m_notice->isHidden())
        return std::nullopt;
    return m_notice->text();
}

// Blocks in the panel's own event loop until the user answers. A cancelled panel and one without a
// selection both give an empty text, which saveAll takes as no folder.
QString DevPackSheet::chooseFolder(QWidget* parent)
{
    QFileDialog panel(parent, QStringLiteral("Choose a folder for the packs."));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Save here"));
    panel.setDirectory(startFolder(PanelKind::report));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return {};
    return panel.selectedFiles().constFirst();
}

// Before the old boxes go, it notes the scroll value, the place of the acted-on box in the
// viewport and the name of the focused widget. Once the new boxes are laid out, it puts the list
// and the focus back from these notes.
void DevPackSheet::showPlan(const QUuid& actedOn)
{
    const int scrolled = m_packList->verticalScrollBar()->value();
    const QGroupBox* actedBox = actedOn.isNull() ? nullptr : packBox(actedOn);
    // The box itself is deleted in the loop below, so only the fact that it existed and its
    // position are carried over it.
    const bool acted = actedBox;
    const int actedTop = acted ? viewportTop(*m_packList, *actedBox) : 0;
    // Focus outside the list needs no help, as those widgets survive. Inside it the name is kept,
    // because the pointer will not outlive the loop.
    QWidget* focused = focusWidget();
    const QString focusedName = focused && m_boxesHost->isAncestorOf(focused) ? focused->objectName() : QString();
    // takeAt only detaches an item, so the widget and the item are both deleted by hand; the
    // stretch at the end has no widget, and deleting null does nothing. Deleting at once also
    // means that a later search by name finds the new boxes only.
    while (QLayoutItem* item = m_boxes->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Both pointed at widgets just deleted. They have to be null when no new one is made, since
    // the accessors hand them out.
    m_empty = nullptr;
    m_unassigned = nullptr;

    const DevPackPlan& plan = m_controller.plan();
    if (plan.isEmpty()) {
        // An empty plan that could not be made says why, not that nothing is flagged.
        if (m_controller.commentsUnreadable())
            m_empty = new ContentUnavailableView(
                QStringLiteral("exclamationmark.triangle"), QStringLiteral("The comments cannot be read"),
                QStringLiteral("Turn off \"Include the comments on each ticket\" to make the packs without them."));
        else if (const std::optional<QString>& failure = m_controller.planFailure())
            m_empty = new ContentUnavailableView(QStringLiteral("exclamationmark.triangle"),
                                                 QStringLiteral("The packs cannot be made"), *failure);
        else
            m_empty = new ContentUnavailableView(
                QStringLiteral("calendar.badge.clock"), QStringLiteral("No tickets flagged for this week"),
                QStringLiteral("Open a ticket and turn on \"In this week's development pack\". The This week filter "
                               "shows what is flagged."));
        m_boxes->addWidget(m_empty, 1);
    }
    if (!plan.unassigned.empty())
        m_boxes->addWidget(makeUnassignedBox());
    for (const DevPack& pack : plan.packs)
        m_boxes->addWidget(makePackBox(pack));
    // Takes the spare height, so that a few boxes stay at the top in their own size. The empty
    // state was added with a stretch factor and fills the list itself.
    if (!plan.isEmpty())
        m_boxes->addStretch(1);
    // Fresh buttons start enabled; this brings them in line with the busy state and with each
    // pack's address.
    setWorking(m_working);

    // The boxes are new: laid out now, the list can stand where it stood.
    layOutNow(*m_packList);
    // Boxes above may have changed in height, so the old scroll value alone would let the acted-on
    // box jump. If its top stood 120 below the top of the viewport, it is brought back to 120.
    // Without such a box, or when its pack has left the plan, the old scroll value is used.
    if (const QGroupBox* box = acted ? packBox(actedOn) : nullptr)
        scrollToViewportTop(*m_packList, *box, actedTop);
    else
        m_packList->verticalScrollBar()->setValue(scrolled);
    // A person's widgets get the same names each time, so focus on one button lands on its
    // successor. If that button is no longer drawn, the focus is not set here.
    if (!focusedName.isEmpty())
        if (auto* same = m_boxesHost->findChild<QWidget*>(focusedName))
            same->setFocus(Qt::OtherFocusReason);
}

QWidget* DevPackSheet::makeUnassignedBox()
{
    // Refers into the controller's plan, which holds here because nothing in this method rebuilds
    // it.
    const auto& briefs = m_controller.plan().unassigned;
    m_unassigned = new QGroupBox;
    m_unassigned->setObjectName(QStringLiteral("unassigned"));
    auto* layout = new QVBoxLayout(m_unassigned);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle"), warningColour(), 16, devicePixelRatioF()));
    heading->addWidget(icon);
    heading->addWidget(
        plainLabel(DevPackController::unassignedTitle(qsizetype(briefs.size())), TextStyle::headline, warningColour()),
        1);
    layout->addLayout(heading);
    layout->addWidget(plainLabel(QStringLiteral("They are not in any pack. Assign them in the ticket window."),
                                 TextStyle::callout, secondaryTextColour()));
    for (const DevTicketBrief& brief : briefs)
        layout->addWidget(
            oneLine(brief.reference + QStringLiteral("  ") + Text::shownPart(brief.title), TextStyle::body));
    return m_unassigned;
}

// The widgets are made without a parent. The layouts hand them to the box, and showPlan hands the
// box to the list's host, so deleting the box there takes its buttons and their connections with
// it.
QWidget* DevPackSheet::makePackBox(const DevPack& pack)
{
    auto* box = new QGroupBox;
    box->setObjectName(idName(QStringLiteral("pack:"), pack.personID));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(oneLine(pack.name, TextStyle::headline));
    ElidedLabel* address =
        oneLine(emailLine(pack), TextStyle::body, pack.hasValidEmail() ? secondaryTextColour() : warningColour());
    address->setObjectName(QStringLiteral("emailLine"));
    who->addWidget(address);
    if (!pack.phone.isEmpty())
        who->addWidget(oneLine(pack.phone, TextStyle::body, secondaryTextColour()));
    header->addLayout(who, 1);
    QLabel* count = plainLabel(DevPackController::ticketsText(qsizetype(pack.tickets.size())), TextStyle::body,
                               secondaryTextColour());
    count->setObjectName(QStringLiteral("ticketCount"));
    header->addWidget(count, 0, Qt::AlignTop);
    auto* send = new QPushButton(QStringLiteral("Email pack\u2026"));
    // setWorking finds the button by this name and decides whether it is enabled, which is why
    // showPlan calls it after the boxes have been added.
    send->setObjectName(idName(QStringLiteral("email:"), pack.personID));
    send->setProperty("validEmail", pack.hasValidEmail());
    // The buttons keep the id and not the pack: `pack` refers into the plan, and a rebuild may
    // replace it while the button still exists.
    const QUuid person = pack.personID;
    connect(send, &QPushButton::clicked, this, [this, person] { email(person); });
    header->addWidget(send, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* rows = new DevPackTicketRows(pack.tickets);
    rows->setObjectName(QStringLiteral("rows"));
    layout->addWidget(rows);

    // m_opened belongs to the window and not to the box, so the row comes back with each redraw.
    // It stays after a move to In Progress and goes once the flags are cleared.
    if (m_opened.contains(pack.personID)) {
        layout->addWidget(horizontalDivider());
        auto* followUp = new QHBoxLayout;
        followUp->addWidget(
            plainLabel(QStringLiteral("Email opened. After you send it:"), TextStyle::callout, secondaryTextColour()));
        followUp->addStretch(1);
        auto* move = new QPushButton(QStringLiteral("Move to In Progress"));
        move->setObjectName(idName(QStringLiteral("move:"), person));
        connect(move, &QPushButton::clicked, this, [this, person] { moveToInProgress(person); });
        auto* clear = new QPushButton(QStringLiteral("Clear this week flag"));
        clear->setObjectName(idName(QStringLiteral("clear:"), person));
        connect(clear, &QPushButton::clicked, this, [this, person] { clearFlags(person); });
        followUp->addWidget(move);
        followUp->addWidget(clear);
        layout->addLayout(followUp);
    }
    return box;
}

// Null when no box is drawn for the person. The pointer holds only until the next showPlan, which
// deletes the box.
QGroupBox* DevPackSheet::packBox(const QUuid& personID) const
{
    return m_boxesHost->findChild<QGroupBox*>(idName(QStringLiteral("pack:"), personID));
}

QPushButton* DevPackSheet::emailButton(const QUuid& personID) const
{
    return m_boxesHost->findChild<QPushButton*>(idName(QStringLiteral("email:"), personID));
}

// Null also for a person whose pack is shown but whose follow-up row is not.
QPushButton* DevPackSheet::moveButton(const QUuid& personID) const
{
    return m_boxesHost->findChild<QPushButton*>(idName(QStringLiteral("move:"), personID));
}

QPushButton* DevPackSheet::clearButton(const QUuid& personID) const
{
    return m_boxesHost->findChild<QPushButton*>(idName(QStringLiteral("clear:"), personID));
}

// Sets the enabled state of the save and e-mail buttons from the busy state and the plan together.
// When idle with two packs, one of them with a malformed address, "Save all" and the e-mail button
// of the other pack are on. While busy they are all off.
void DevPackSheet::setWorking(bool working)
{
    m_working = working;
    m_spinner->setVisible(working);
    m_saveAll->setEnabled(!working && !m_controller.plan().packs.empty());
    for (const DevPack& pack : m_controller.plan().packs)
        if (QPushButton* button = emailButton(pack.personID))
            button->setEnabled(!working && pack.hasValidEmail());
}

// No value hides the label, and notice() then gives none. An empty text that is present would
// still count as a notice.
void DevPackSheet::setNotice(const std::optional<QString>& text)
{
    m_notice->setText(text.value_or(QString()));
    m_notice->setVisible(text.has_value());
}

// An outcome can bring both a notice and an error. One without a notice leaves the previous notice
// standing, so saveAll clears it before it starts.
void DevPackSheet::showOutcome(const DevPackController::Outcome& outcome)
{
    if (outcome.notice)
        setNotice(outcome.notice);
    if (outcome.error)
        m_errorAlert->show(*outcome.error);
}

// Returning to the event loop is what lets the window paint; work called directly would block
// before the spinner appeared. The work must own what it uses, because the plan can be rebuilt
// before it runs.
void DevPackSheet::runAfterPaint(std::function<void()> work)
{
    // The timer belongs to this window: closing it drops the work.
    QTimer::singleShot(paintDelayMilliseconds, this, std::move(work));
}

// The pointer leads into the controller's plan and ends with the next rebuild, so callers that
// change tickets copy the pack first.
const DevPack* DevPackSheet::pack(const QUuid& personID) const
{
    for (const DevPack& candidate : m_controller.plan().packs)
        if (candidate.personID == personID)
            return &candidate;
    return nullptr;
}

// Can be called without the button, so it checks the address and the busy state itself. An unknown
// person, an unusable address or a running action makes it return without a message.
void DevPackSheet::email(const QUuid& personID)
{
    const DevPack* chosen = pack(personID);
    if (!chosen || !chosen->hasValidEmail() || m_working)
        return;
    setWorking(true);
    setNotice(std::nullopt);
    // Hands on the id and not `chosen`: the comments box stays enabled during the delay, and
    // toggling it can replace the plan.
    runAfterPaint([this, personID] { buildAndSend(personID); });
}

// Runs with the busy state on and looks the pack up again. A pack that left the plan during the
// delay ends in the same alert as a failed build. The busy state is switched off here on failure
// and before the confirmation; otherwise openEmail takes it over.
void DevPackSheet::buildAndSend(const QUuid& personID)
{
    const DevPack* chosen = pack(personID);
    const auto built = chosen ? m_controller.build(*chosen, m_clock.now(), m_zone) : std::nullopt;
    if (!built) {
        m_errorAlert->show(QStringLiteral("The pack could not be built."));
        setWorking(false);
        return;
    }
    // Files left out do not stop the e-mail; the user is told and the rest goes on.
    if (!built->notAttached().isEmpty())
        setNotice(DevPackController::notAttachedNotice(built->notAttached()));
    // Holds its own copy of the pack, since the confirmation may be answered long after this
    // method has returned and the plan has changed.
    PendingSend pending{QUuid::createUuid(), *chosen, built->attachments(),
                        DevPackController::megabytes(built->bytes())};
    // Busy on until the mail program has the message: the attachments are
    // written first, which takes seconds for a large pack.
    if (built->bytes() > DevPackController::largeMailBytes) {
        // Nothing runs while the question is open, so the window is idle again until the user
        // confirms. A pack of exactly the limit does not count as large and goes straight on.
        setWorking(false);
        confirmLarge(std::move(pending));
    } else {
        openEmail(pending);
    }
}

// Opens the question and returns at once; the answer arrives through the finished signal.
// `pending` is captured by copy there, as the parameter is gone by then.
void DevPackSheet::confirmLarge(PendingSend pending)
{
    auto* dialog = new QMessageBox(QMessageBox::Warning, QStringLiteral("These attachments are large"),
                                   QStringLiteral("These attachments are large"), QMessageBox::NoButton, this);
    dialog->setTextFormat(Qt::PlainText);
    dialog->setInformativeText(DevPackController::largeMailMessage(pending.pack.name, pending.megabytes));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    returnFocusOnClose(*dialog);
    QPushButton* anyway = dialog->addButton(QStringLiteral("Open the email anyway"), QMessageBox::AcceptRole);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Enter and Escape both lead to Cancel, so going on takes a deliberate choice of the other
    // button.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    m_largeMail = dialog;
    connect(dialog, &QMessageBox::finished, this, [this, dialog, anyway, pending] {
        // Closing the dialog in some other way counts as no.
        const bool confirmed = dialog->clickedButton() == anyway;
        // The dialog deletes itself after closing, so the pointer is cleared before
        // largeMailDialog() could hand out a stale one.
        m_largeMail = nullptr;
        if (!confirmed)
            return;
        // buildAndSend switched the busy state off for the question; it is needed again while the
        // attachments are handed over.
        setWorking(true);
        runAfterPaint([this, pending] { openEmail(pending); });
    });
    dialog->open();
}

// Composes the message from the copy in `pending` and leaves the rest to the callback. Success
// draws the person's follow-up row, while a failure at the later stage takes away a row that is
// there.
void DevPackSheet::openEmail(const PendingSend& pending)
{
    const QString week = DevPackController::weekText(m_clock.now(), m_zone);
    // Without a project the subject is made with an empty name, and the e-mail still opens.
    const Project* project = m_controller.project();
    const QString projectName = project ? project->name() : QString();
    const QString body = DevPackController::mailBody(pending.pack.name, week, pending.attachments.size() > 1,
                                                     m_controller.branding().preparedBy);
    const QUuid person = pending.pack.personID;
    ReportMailer::compose(pending.pack.email, DevPackController::mailSubject(projectName, week), body,
                          pending.attachments, this,
                          [this, person](std::optional<QString> failure, ReportMailer::Stage stage) {
                              // Comes before the check for a failure, because a failed hand-over
                              // has to give the buttons back too.
                              if (stage == ReportMailer::Stage::handOver)
                                  setWorking(false);
                              if (failure) {
                                  // A program that took the message and then
                                  // failed leaves no follow-ups behind.
                                  if (stage == ReportMailer::Stage::later && m_opened.remove(person))
                                      showPlan();
                                  m_errorAlert->show(*failure);
                                  return;
                              }
                              // Goes in before the redraw, since makePackBox reads the set to
                              // decide on the follow-up row.
                              m_opened.insert(person);
                              showPlan(person);
                          });
}

void DevPackSheet::saveAll()
{
    if (m_working || m_controller.plan().packs.empty())
        return;
    // Asked before the busy state is set and the old notice is cleared, so a cancelled choice
    // leaves the window as it was.
    const QString folder = m_chooseFolder();
    if (folder.isEmpty())
        return;
    setWorking(true);
    setNotice(std::nullopt);
    runAfterPaint([this, folder] {
        const DevPackController::Outcome outcome = m_controller.saveAll(folder, m_clock.now(), m_zone);
        // Only a folder every pack went into is where the next panel starts.
        if (!outcome.error)
            rememberFolder(PanelKind::report, QDir(folder).filePath(QStringLiteral("pack.pdf")));
        showOutcome(outcome);
        setWorking(false);
    });
}

// Runs at once, without the busy state. After success the boxes are redrawn around this person's
// box; after an error they are left alone and the alert tells why.
void DevPackSheet::moveToInProgress(const QUuid& personID)
{
    const DevPack* chosen = pack(personID);
    if (!chosen)
        return;
    const DevPack copy = *chosen; // the plan is rebuilt underneath
    const auto outcome = m_controller.moveToInProgress(copy, m_clock.now());
    if (!outcome.error)
        showPlan(copy.personID);
    showOutcome(outcome);
}

void DevPackSheet::clearFlags(const QUuid& personID)
{
    const DevPack* chosen = pack(personID);
    if (!chosen)
        return;
    const DevPack copy = *chosen;
    const auto outcome = m_controller.clearFlags(copy);
    if (!outcome.error) {
        // Forgotten before the redraw, so that a pack flagged for this person again starts without
        // the follow-up row.
        m_opened.remove(personID);
        showPlan(personID);
    }
    showOutcome(outcome);
}
