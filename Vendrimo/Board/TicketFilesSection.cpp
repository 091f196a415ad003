/*
 * Lists the files a ticket refers to and lets the user link, open and remove them. The model's
 * links become plain Row values in currentRows, and showRows turns these into widgets, rebuilding
 * the whole list each time. refresh compares new rows with those on show and rebuilds only on a
 * difference. Buttons hold a link's id and look the link up when clicked, so no row keeps a
 * pointer into the model. Adding and removing go through perform, and the list changes with a
 * later refresh.
 */
#include "Board/TicketFilesSection.h"

#include "Board/BoardService.h"
#include "Board/LinkedFileOpening.h"
#include "Board/RowsShownNote.h"
#include "Board/TicketDetailView.h"
#include "Kit/Appearance.h"
#include "Kit/ElidedLabel.h"
#include "Kit/ViewHelpers.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/TicketBounds.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor orange() { return QColor(0xEA, 0x8A, 0x0C); }

} // namespace

TicketFilesSection::TicketFilesSection(TicketDetailView& editor) : TicketEditorSection(editor, QStringLiteral("Files"))
{
    setObjectName(QStringLiteral("filesSection"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 14, 12, 12);
    m_column->setSpacing(6);

    m_add = new QPushButton(QStringLiteral("Add file\u2026"));
    m_add->setObjectName(QStringLiteral("addFile"));
    // Tab reaches the button, but a click leaves the keyboard focus where it was.
    m_add->setFocusPolicy(Qt::TabFocus);
    connect(m_add, &QPushButton::clicked, this, &TicketFilesSection::pickFiles);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    m_column->addLayout(addRow);

    auto* caption = new QLabel(QStringLiteral("Files stay where they are; the ticket keeps a reference."));
    showAsCaption(caption);
    caption->setWordWrap(true);
    m_column->addWidget(caption);
    // Above the add row; the rows go above it.
    m_note = new RowsShownNote(QStringLiteral("files"), TicketBounds::maxFileLinks);
    // The signal carries no count: currentRows asks the note again how many rows to show. refresh
    // is not needed here, as the model has not changed.
    connect(m_note, &RowsShownNote::moreShown, this, [this] {
        if (const Ticket* ticket = this->ticket())
            showRows(currentRows(*ticket));
    });
    m_column->insertWidget(0, m_note);
}

std::vector<TicketFilesSection::Row> TicketFilesSection::currentRows(const Ticket& ticket)
{
    // Whether a file is reachable is asked of the disk: only for the rows shown.
    std::vector<TicketFileLink*> links = TicketDetailView::oldestFirst(ticket.fileLinks(), &TicketFileLink::addedAt);
    // The full count is taken before the list is cut, since the note tells of all files. shownOf
    // must not exceed it: a larger size would pad links with null pointers, which the loop below
    // dereferences.
    m_total = static_cast<qsizetype>(links.size());
    links.resize(static_cast<std::size_t>(m_note->shownOf(m_total)));
    std::vector<Row> rows;
    rows.reserve(links.size());
    for (const TicketFileLink* link : links)
        rows.push_back({link->id(), link->name(), link->path(), link->isReachable()});
    return rows;
}

void TicketFilesSection::refresh(const ModelChange* change, bool)
{
    const Ticket* ticket = this->ticket();
    // Changes that touch no file link stop here, which also spares the disk. Whether a file is
    // reachable is thus as fresh as the last call that got past this line, or the last page asked
    // for.
    if (!ticket || (change && !change->involves<TicketFileLink>()))
        return;
    // A ticket without files gives rows equal to the initial empty m_rows, so the missing holder
    // is what makes the first call build one.
    if (std::vector<Row> rows = currentRows(*ticket); rows != m_rows || !m_rowsWidget)
        showRows(std::move(rows));
    // Needed even when the rows are unchanged: if 10 of 10 files are on show and a newer one lands
    // beyond them, the rows stay equal while the total becomes 11.
    m_note->showFor(m_total);
}

void TicketFilesSection::showRows(std::vector<Row> rows)
{
    m_rows = std::move(rows);
    QVBoxLayout* list = freshRows(m_rowsWidget, m_column);
    for (const Row& row : m_rows) {
        auto* name = new ElidedLabel(row.name);
        name->setObjectName(QStringLiteral("fileName"));
        // The middle of a path tells least; its ends say where and what.
        auto* path =
            new ElidedLabel(row.reachable ? row.path : QStringLiteral("File not found: ") + row.path, Qt::ElideMiddle);
        path->setObjectName(QStringLiteral("filePath"));
        showAsCaption(path);
        const QPixmap icon =
            row.reachable ? symbolPixmap(QStringLiteral("doc"), secondaryTextColour(), 16, devicePixelRatioF())
                          : symbolPixmap(QStringLiteral("exclamationmark.triangle"), orange(), 16, devicePixelRatioF());
        QHBoxLayout* line = addReferenceRow(list, icon, name, path);

        // Copied for the button's handler, because the next showRows replaces m_rows and row with
        // it.
        const QUuid id = row.fileLinkID;
        auto* open = new QPushButton(QStringLiteral("Open"));
        open->setObjectName(QStringLiteral("openFile"));
        open->setFocusPolicy(Qt::TabFocus);
        open->setEnabled(row.reachable);
        connect(open, &QPushButton::clicked, this, [this, id] { this->open(id); });
        line->addWidget(open, 0, Qt::AlignVCenter);
        line->addWidget(makeRemoveButton(QStringLiteral("Remove file reference"), QStringLiteral("removeFile"),
                                         [id](BoardService& service) {
                                             // A link already gone by the time of the click is
                                             // passed over.
                                             if (TicketFileLink* link = service.context().object<TicketFileLink>(id))
                                                 service.removeFileLink(*link);
                                         }),
                        0, Qt::AlignVCenter);
    }
    // Hidden when empty, so that the column keeps no room or spacing for it above the note.
    m_rowsWidget->setVisible(!m_rows.empty());
    m_note->showFor(m_total);
}

// Opening changes nothing in the link, so it does not go through perform and hands a refusal to
// the editor itself.
void TicketFilesSection::open(const QUuid& fileLinkID)
{
    const TicketFileLink* link = context().object<TicketFileLink>(fileLinkID);
    if (!link)
        return;
    if (const auto refusal = openLinkedFile(*link))
        editor().showError(*refusal);
}

void TicketFilesSection::pickFiles()
{
    // One picker at a time. It deletes itself on closing, and the QPointer then turns null, which
    // lets the button open another.
    if (m_picker)
        return;
    // A panel opened with open(), not a static picker: a nested event loop could
    // run the project window's deferred deletion under the editor.
    m_picker = new QFileDialog(&editor(), QStringLiteral("Add file"));
    m_picker->setObjectName(QStringLiteral("filePicker"));
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    m_picker->setOption(QFileDialog::DontUseNativeDialog);
    m_picker->setFileMode(QFileDialog::ExistingFiles);
    m_picker->setAcceptMode(QFileDialog::AcceptOpen);
    m_picker->setWindowModality(Qt::WindowModal);
    // Emitted only when the choice is accepted, so a cancelled picker adds nothing.
    connect(m_picker, &QFileDialog::filesSelected, this, &TicketFilesSection::addFiles);
    m_picker->open();
}

void TicketFilesSection::addFiles(const QStringList& paths)
{
    // The result of perform is dropped, which is what carries the loop past a refused path.
    for (const QString& path : paths)
        perform([this, &path](BoardService& service, Ticket& ticket) {
            service.addFileLink(ticket, path, editor().clock().now());
        });
}

// Children are found in the order they were parented, row after row, so match i belongs to row i,
// and an index past the end gives null. The search starts at the current holder, not at the
// section, where a replaced holder awaiting deletion still has labels of the same name.
QLabel* TicketFilesSection::pathLabel(std::size_t i) const
{
    const auto labels =
        m_rowsWidget ? m_rowsWidget->findChildren<QLabel*>(QStringLiteral("filePath")) : QList<QLabel*>();
    return i < std::size_t(labels.size()) ? labels[qsizetype(i)] : nullptr;
}

QPushButton* TicketFilesSection::openButton(std::size_t i) const
{
    const auto buttons =
        m_rowsWidget ? m_rowsWidget->findChildren<QPushButton*>(QStringLiteral("openFile")) : QList<QPushButton*>();
    return i < std::size_t(buttons.size()) ? buttons[qsizetype(i)] : nullptr;
}

QToolButton* TicketFilesSection::removeButton(std::size_t i) const
{
    const auto buttons =
        m_rowsWidget ? m_rowsWidget->findChildren<QToolButton*>(QStringLiteral("removeFile")) : QList<QToolButton*>();
    return i < std::size_t(buttons.size()) ? buttons[qsizetype(i)] : nullptr;
}
