/*
 * Shows the figures of one iteration and closes it through the board service. The constructor
 * builds the widgets and ends in refresh, which fills them from the model; later changes arrive in
 * modelChanged, which rejects the sheet or refreshes again. The sheet stores ids, not pointers,
 * and looks the objects up at each use, so one that was deleted turns up as a null lookup. The
 * combo box itself holds the picked destination, with a null id for the backlog, and
 * closeIteration translates that id into a carry-over for the service call.
 */
#include "Planning/IterationCloseSheet.h"

#include "Board/BoardService.h"
#include "Board/IterationQueries.h"
#include "Kit/Appearance.h"
#include "Kit/ElidedComboBox.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FormParts.h"
#include "Kit/PickerChoices.h"
#include "Kit/ProjectChange.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The label is made without a parent; the form row it is put in gives it an owner.
QLabel* figureLabel()
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

IterationCloseSheet::IterationCloseSheet(ModelContext& context, Project& project, Iteration& iteration, QWidget* parent,
                                         Clock clock)
    : Sheet(parent), m_context(context), m_projectID(project.id()), m_iterationID(iteration.id())
{
    m_clock = std::move(clock);
    setObjectName(QStringLiteral("iterationCloseSheet"));
    setWindowTitle(QStringLiteral("Close iteration"));
    setFixedSize(480, 420);

    const HeadedSheet sheet = layOutHeadedSheet(this, QString(), QStringLiteral("Close iteration"));
    m_title = sheet.header.title;
    m_cancel = sheet.header.cancel;
    m_close = sheet.header.action;
    QVBoxLayout* body = sheet.body;

    QFrame* figures = formCard();
    QFormLayout* figuresForm = formLayoutIn(figures);
    m_committed = figureLabel();
    m_done = figureLabel();
    m_open = figureLabel();
    figuresForm->addRow(QStringLiteral("Committed at the start"), m_committed);
    figuresForm->addRow(QStringLiteral("Done"), m_done);
    figuresForm->addRow(QStringLiteral("Still open"), m_open);
    figuresForm->addRow(
        secondaryLabel(QStringLiteral("Done tickets stay in the iteration as its record."), TextStyle::caption));
    body->addWidget(figures);
    body->addSpacing(12);

    // Header and picker share one container, so that refresh hides both with one call and
    // destinationPicker has one widget to ask.
    m_destinationSection = new QWidget;
    auto* destination = new QVBoxLayout(m_destinationSection);
    destination->setContentsMargins(0, 0, 0, 0);
    destination->setSpacing(6);
    m_destinationHeader = sectionHeader(QString());
    destination->addWidget(m_destinationHeader);
    QFrame* picker = formCard();
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(14, 12, 14, 12);
    pickerRow->setSpacing(14);
    m_destination = new ElidedComboBox;
    m_destination->setObjectName(QStringLiteral("moveThemTo"));
    auto* moveLabel = new QLabel(QStringLiteral("Move them to"));
    moveLabel->setBuddy(m_destination);
    pickerRow->addWidget(moveLabel);
    pickerRow->addWidget(m_destination, 1);
    destination->addWidget(picker);
    body->addWidget(m_destinationSection);
    body->addStretch(1);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_close, &QPushButton::clicked, this, &IterationCloseSheet::closeIteration);
    auto* closeShortcut = new QShortcut(QKeySequence::Close, this);
    connect(closeShortcut, &QShortcut::activated, this, &QDialog::reject);
    connect(&m_context, &ModelContext::changed, this, &IterationCloseSheet::modelChanged);
    // Comes last because refresh writes to the labels, the header, the picker and the section
    // created above.
    refresh();
}

Iteration* IterationCloseSheet::iteration() const { return m_context.object<Iteration>(m_iterationID); }

// Keeps the order of openIterations and drops this iteration by id. The result is empty when the
// project can no longer be found.
std::vector<Iteration*> IterationCloseSheet::others() const
{
    std::vector<Iteration*> result;
    if (const Project* project = m_context.object<Project>(m_projectID))
        for (Iteration* candidate : openIterations(*project))
            if (candidate->id() != m_iterationID)
                result.push_back(candidate);
    return result;
}

// Two cases mean the backlog: a box without entries, as on the first refresh, has invalid data,
// and the backlog entry carries a null id.
std::optional<QUuid> IterationCloseSheet::destination() const
{
    const QVariant chosen = m_destination->currentData();
    if (!chosen.isValid() || chosen.toUuid().isNull())
        return std::nullopt;
    return chosen.toUuid();
}

void IterationCloseSheet::setDestination(const std::optional<QUuid>& iteration)
{
    // An id that is not in the list gives -1, which is raised to 0, the backlog's row. With the
    // backlog, A and B listed, B is row 2; once B has left the list, asking for it selects row 0.
    const int index = m_destination->findData(iteration ? QVariant(*iteration) : QVariant(QUuid()));
    m_destination->setCurrentIndex(std::max(index, 0));
}

// Asks whether the section would show if the sheet did, so the answer is right even before the
// sheet is on screen.
QComboBox* IterationCloseSheet::destinationPicker() const
{
    return m_destinationSection->isVisibleTo(const_cast<IterationCloseSheet*>(this)) ? m_destination : nullptr;
}

// Matches the row texts given in the constructor word for word, so a changed row text must be
// changed here too. An unknown label gives a null string.
QString IterationCloseSheet::figure(const QString& label) const
{
    if (label == QStringLiteral("Committed at the start"))
        return m_committed->text();
    if (label == QStringLiteral("Done"))
        return m_done->text();
    if (label == QStringLiteral("Still open"))
        return m_open->text();
    return {};
}

void IterationCloseSheet::closeIteration()
{
    Iteration* iteration = this->iteration();
    if (!iteration) {
        reject();
        return;
    }
    // The destination is looked up among the choices now: one closed or
    // deleted since it was picked sends the tickets to the backlog.
    IterationCarryOver carryOver = IterationCarryOver::backlog();
    // Without open tickets the picker is hidden but may still hold an earlier choice, which must
    // not count.
    const auto chosen = openTickets(*iteration).empty() ? std::nullopt : destination();
    if (chosen)
        for (Iteration* candidate : others())
            if (candidate->id() == *chosen)
                carryOver = IterationCarryOver::into(*candidate);
    // The sheet is accepted only when the attempt reports success; otherwise it stays open with
    // its choice.
    if (m_errorAlert->attempt([&] { BoardService(m_context).closeIteration(*iteration, carryOver, m_clock.now()); }))
        accept();
}

// The iteration's end is tested first, since refresh has nothing to show without it. A change that
// does not concern the project leaves the sheet as it is.
void IterationCloseSheet::modelChanged(const ModelChange& change)
{
    if (change.deletedIDs.contains(m_iterationID) || !iteration()) {
        reject();
        return;
    }
    if (projectChange(change, m_projectID) != ProjectChange::none)
        refresh();
}

void IterationCloseSheet::refresh()
{
    const Iteration* iteration = this->iteration();
    if (!iteration)
        return;
    m_title->setText(QStringLiteral("Close ") + Text::shownPart(iteration->name()));
    const qint64 open = qint64(openTickets(*iteration).size());
    // The committed count is a value of the iteration, while done and open are counted from its
    // tickets now; nothing here makes them add up.
    m_committed->setText(plainIntegerText(iteration->committedCount()));
    m_done->setText(plainIntegerText(qint64(doneTickets(*iteration).size())));
    m_open->setText(plainIntegerText(open));

    // Read before the list is replaced, because the choice lives in the box and is put back by id,
    // not by row.
    const std::optional<QUuid> chosen = destination();
    // Keeps the box from signalling the passing selections while its entries are replaced and the
    // choice is restored.
    const QSignalBlocker quiet(m_destination);
    std::vector<PickerChoice> choices{{QStringLiteral("The backlog"), QVariant(QUuid())}};
    for (const Iteration* other : others())
        choices.push_back({other->name(), QVariant(other->id())});
    setPickerChoices(m_destination, std::move(choices));
    setDestination(chosen);
    m_destinationHeader->setText(QStringLiteral("The ") + plainIntegerText(open) + QStringLiteral(" open tickets"));
    m_destinationSection->setVisible(open > 0);
}
