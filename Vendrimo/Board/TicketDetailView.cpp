#include "Board/TicketDetailView.h"

#include "Board/BoardService.h"
#include "Board/IterationQueries.h"
#include "Board/TicketActionsSection.h"
#include "Board/TicketChecklistSection.h"
#include "Board/TicketCommentsSection.h"
#include "Board/TicketDetailsSection.h"
#include "Board/TicketFilesSection.h"
#include "Board/TicketFlowSection.h"
#include "Board/TicketHistorySection.h"
#include "Board/TicketLinksSection.h"
#include "Kit/Appearance.h"
#include "Kit/ColumnScrollArea.h"
#include "Kit/DestructiveConfirmation.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/LongTextEdit.h"
#include "Kit/ProjectChange.h"
#include "Kit/ScreenFit.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr QSize preferredSize{1100, 780};

// The grouped look of both forms: white sections with their headings above
// them on a quiet background.
const QString formStyle =
    QStringLiteral("QWidget#ticketForm { background: #F4F5F7; }"
                   "QFrame#titleSection { background: white; border: 1px solid #E3E5E8; border-radius: 8px; }"
                   "QGroupBox { background: white; border: 1px solid #E3E5E8; border-radius: 8px; margin-top: 22px; }"
                   "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 4px; top: 1px;"
                   "  color: #4B5563; font-weight: 600; }");

} // namespace

TicketDetailView::TicketDetailView(ModelContext& context, Ticket& ticket, DeleteHandler onDelete, QWidget* parent,
                                   Clock clock)
    : Sheet(parent), m_context(context), m_ticketID(ticket.id()), m_onDelete(std::move(onDelete))
{
    m_clock = std::move(clock);
    setObjectName(QStringLiteral("ticketDetailView"));
    setWindowTitle(ticket.referenceCode());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(horizontalDivider());

    // Made in reading order, which is the order Tab follows.
    QWidget* titleSection = buildTitleSection();
    m_checklist = new TicketChecklistSection(*this);
    m_comments = new TicketCommentsSection(*this);
    m_history = new TicketHistorySection(*this);
    m_details = new TicketDetailsSection(*this);
    m_links = new TicketLinksSection(*this);
    m_files = new TicketFilesSection(*this);
    m_flow = new TicketFlowSection(*this);
    m_actions = new TicketActionsSection(*this);
    m_sections = {m_checklist, m_comments, m_history, m_details, m_links, m_files, m_flow, m_actions};

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_leftForm = buildForm({titleSection, m_checklist, m_comments, m_history});
    m_leftForm->setObjectName(QStringLiteral("leftForm"));
    m_rightForm = buildForm({m_details, m_links, m_files, m_flow, m_actions});
    m_rightForm->setObjectName(QStringLiteral("rightForm"));
    body->addWidget(m_leftForm, 1);
    body->addWidget(verticalDivider());
    body->addWidget(m_rightForm, 1);
    layout->addLayout(body, 1);
    setStyleSheet(formStyle);
    // Tab runs from the title through both forms and ends on Done.
    setTabOrder(m_actions->deleteButton(), m_done);

    // Ctrl+W closes as Escape and Done do; nothing is kept back or undone.
    auto* close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QDialog::reject);

    setMinimumSize(880, 520);
    resize(preferredSize);
    fitToScreen(*this);

    connect(&m_context, &ModelContext::changed, this, &TicketDetailView::modelChanged);
    // Edits saved by the timer have no caller; while the editor is open their
    // refusal must show above it, not behind it in the main window.
    connect(&m_context, &ModelContext::autosaveFailed, this, &TicketDetailView::showError);
    connect(&m_context, &ModelContext::readFailed, this, &TicketDetailView::showError);
    showTicket(nullptr, true);
    m_title->setFocus();
}

TicketDetailView::~TicketDetailView()
{
    // QDialog hides the editor after this destructor, and hiding takes the
    // focus from the field that has it, which finishes its editing. By then
    // the editor is only a QDialog: neither it nor its sections may hear of it.
    disconnect(&m_context, nullptr, this, nullptr);
    for (QObject* part : findChildren<QObject*>()) {
        part->disconnect(this);
        for (TicketEditorSection* section : m_sections)
            part->disconnect(section);
    }
}

QWidget* TicketDetailView::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("ticketHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(10);

    m_reference = new QLabel;
    m_reference->setObjectName(QStringLiteral("referenceCode"));
    m_reference->setTextFormat(Qt::PlainText);
    m_reference->setFont(fontFor(TextStyle::headline));
    setSecondaryColour(m_reference);
    row->addWidget(m_reference);

    auto* mark = new QWidget;
    auto* markRow = new QHBoxLayout(mark);
    markRow->setContentsMargins(0, 0, 0, 0);
    markRow->setSpacing(4);
    const QColor red(0xDC, 0x26, 0x26);
    auto* hand = new QLabel;
    hand->setPixmap(symbolPixmap(QStringLiteral("hand.raised.fill"), red, 14, devicePixelRatioF()));
    m_blocked = new QLabel(QStringLiteral("Blocked"));
    m_blocked->setObjectName(QStringLiteral("blockedMark"));
    QFont bold = fontFor(TextStyle::body);
    bold.setWeight(QFont::DemiBold);
    m_blocked->setFont(bold);
    setTextColour(m_blocked, red);
    markRow->addWidget(hand);
    markRow->addWidget(m_blocked);
    row->addWidget(mark);
    m_blockedMark = mark;

    row->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(m_done);
    return header;
}

QWidget* TicketDetailView::buildTitleSection()
{
    auto* section = new QFrame;
    section->setObjectName(QStringLiteral("titleSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setPlaceholderText(QStringLiteral("Title"));
    m_title->setAccessibleName(QStringLiteral("Title"));
    m_title->setFont(fontFor(TextStyle::title3));
    m_titleBound = new FieldBound(m_title);
    // Every keystroke goes into the ticket as it stands, but a blank title
    // never does: the card would have nothing to read, and the ticket could
    // not come back through the project's own import. The ticket keeps the
    // last title it had, and the note under the field says so.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        Ticket* ticket = this->ticket();
        if (!ticket)
            return;
        const bool blank = Text::trimmed(text).isEmpty();
        m_titleNote->setVisible(blank);
        if (!blank)
            ticket->setTitle(text);
    });
    // Once the user is done with a blank field, it shows the title that was kept.
    connect(m_title, &QLineEdit::editingFinished, this, [this] {
        const Ticket* ticket = this->ticket();
        if (ticket && Text::trimmed(m_title->text()).isEmpty() && !ticket->title().isEmpty()) {
            m_titleBound->show(ticket->title());
            m_titleNote->hide();
        }
    });
    column->addWidget(m_title);
    column->addWidget(m_titleBound->caption());
    m_titleNote =
        new WrappingLabel(QStringLiteral("A ticket needs a title. It keeps its last one until you type another."));
    m_titleNote->setObjectName(QStringLiteral("titleNote"));
    m_titleNote->setFont(fontFor(TextStyle::caption));
    setTextColour(m_titleNote, problemColour());
    m_titleNote->hide();
    column->addWidget(m_titleNote);

    m_description = new LongTextEdit;
    m_description->setObjectName(QStringLiteral("descriptionEditor"));
    m_description->setAccessibleName(QStringLiteral("Description"));
    m_description->setPlaceholderText(QStringLiteral("Description"));
    m_description->setFont(fontFor(TextStyle::body));
    m_description->setMinimumHeight(90);
    m_description->setTabChangesFocus(true);
    m_descriptionBound = new FieldBound(m_description);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showingDescription)
            return;
        if (Ticket* ticket = this->ticket())
            ticket->setDetails(m_description->text());
    });
    column->addWidget(m_description);
    column->addWidget(m_descriptionBound->caption());
    return section;
}

QScrollArea* TicketDetailView::buildForm(const std::vector<QWidget*>& sections)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ticketForm"));
    auto* column = new QVBoxLayout(content);
    column->setSpacing(6);
    for (QWidget* section : sections)
        column->addWidget(section);
    column->addStretch(1);
    return new ColumnScrollArea(content, QMargins(16, 8, 16, 16));
}

Ticket* TicketDetailView::ticket() const { return m_context.object<Ticket>(m_ticketID); }

bool TicketDetailView::perform(const std::function<void(BoardService&, Ticket&)>& action)
{
    Ticket* ticket = this->ticket();
    if (!ticket)
        return false;
    if (!m_errorAlert->attempt([&] {
            BoardService service(m_context);
            action(service, *ticket);
        })) {
        // A refusal changed nothing: the controls show the model's values again.
        showTicket(nullptr, false);
        return false;
    }
    return true;
}

void TicketDetailView::showError(const QString& sentence) { m_errorAlert->show(sentence); }

void TicketDetailView::askToDelete()
{
    if (m_deleteConfirmation)
        return;
    // From "Delete" on, the ticket belongs to whoever opened the editor: it
    // closes the editor, then deletes.
    m_deleteConfirmation = openDestructiveConfirmation(
        this, QStringLiteral("Delete this ticket permanently?"),
        QStringLiteral("Deleting removes it from throughput history. Archive it instead to keep the record."),
        QStringLiteral("Delete"), [this] {
            if (Ticket* ticket = this->ticket(); ticket && m_onDelete)
                m_onDelete(*ticket);
        });
}

std::vector<Iteration*> TicketDetailView::iterationChoices(const Ticket& ticket)
{
    std::vector<Iteration*> choices;
    if (const Project* project = ticket.project())
        choices = openIterations(*project);
    if (Iteration* own = ticket.iteration(); own && own->state() == IterationState::closed)
        choices.push_back(own);
    return choices;
}

QString TicketDetailView::iterationLabel(const Iteration& iteration)
{
    const QString name = Text::shownPart(iteration.name());
    if (iteration.state() == IterationState::closed)
        return name + QStringLiteral(" (closed)");
    return name;
}

std::vector<Ticket*> TicketDetailView::linkCandidates(const Ticket& ticket)
{
    std::vector<Ticket*> candidates;
    const Project* project = ticket.project();
    if (!project)
        return candidates;
    candidates.reserve(static_cast<std::size_t>(project->tickets().size()));
    for (Ticket* other : project->tickets())
        if (other->id() != ticket.id() && !other->isArchived())
            candidates.push_back(other);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Ticket* a, const Ticket* b) { return a->number() < b->number(); });
    return candidates;
}

void TicketDetailView::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // Showing a dialog focuses its field as Tab would, selecting all of it; a
    // title typed over by the first keystroke would be lost.
    if (visible)
        m_title->deselect();
}

bool TicketDetailView::event(QEvent* event)
{
    // A linked file may have been moved or restored while the user was away.
    if (event->type() == QEvent::WindowActivate && m_files)
        m_files->refresh(nullptr, false);
    return QDialog::event(event);
}

void TicketDetailView::modelChanged(const ModelChange& change)
{
    const Ticket* ticket = this->ticket();
    // A deleted ticket is never shown: whoever opened the editor closes it.
    if (!ticket)
        return;
    if (change.cause == ModelChange::Cause::rollback) {
        // An edit the user saw may have been undone, also in the focused field.
        showTicket(nullptr, true);
        return;
    }
    const Project* project = ticket->project();
    if (project && projectChange(change, project->id()) == ProjectChange::none)
        return;
    showTicket(&change, false);
}

void TicketDetailView::showTicket(const ModelChange* change, bool rewriteFocused)
{
    const Ticket* ticket = this->ticket();
    if (!ticket)
        return;
    showHeader();
    showTitleAndDescription(rewriteFocused);
    // A section whose rows the store cannot give (a damaged page in the
    // history or the comments) says so in the alert; the others still show.
    for (TicketEditorSection* section : m_sections)
        m_errorAlert->attempt([&] { section->refresh(change, rewriteFocused); });
}

void TicketDetailView::showHeader()
{
    const Ticket* ticket = this->ticket();
    m_reference->setText(ticket->referenceCode());
    m_blockedMark->setVisible(ticket->isFlaggedOrWaiting());
}

void TicketDetailView::showTitleAndDescription(bool rewriteFocused)
{
    const Ticket* ticket = this->ticket();
    // A field the user is typing in already shows what the model holds; setting
    // it again would move the cursor and break the undo of the field. A text
    // longer than a field can take shows cut, read only.
    const QString title = Text::shownPart(ticket->title(), m_titleBound->capacity());
    if ((rewriteFocused || !m_title->hasFocus()) && m_title->text() != title) {
        m_titleBound->show(ticket->title());
        m_titleNote->hide();
    }
    const QString details = Text::shownPart(ticket->details(), m_descriptionBound->capacity());
    if ((rewriteFocused || !m_description->hasFocus()) && m_description->text() != details) {
        m_showingDescription = true;
        m_descriptionBound->show(ticket->details());
        m_showingDescription = false;
    }
}
