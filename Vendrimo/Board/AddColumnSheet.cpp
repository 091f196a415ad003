/*
 * Builds a small form for a column's name and type and, on Add, passes both to the board service
 * with a position worked out from the project's columns at that moment. The sheet keeps the
 * project's id rather than a pointer and looks it up again on Add. Whether the Add button is
 * enabled is the sheet's own check on the name: it follows each edit, and add() tests it again
 * because it can be called without the button.
 */
#include "Board/AddColumnSheet.h"

#include "Board/BoardService.h"
#include "Kit/Appearance.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString columnTypeLabel(ColumnType type)
{
    // Without a default case a compiler can warn when a new type has no label; the final return
    // covers values outside the enumeration.
    switch (type) {
    case ColumnType::backlog:
        return QStringLiteral("Backlog (not started)");
    case ColumnType::inProgress:
        return QStringLiteral("In progress");
    case ColumnType::done:
        return QStringLiteral("Done (counts as throughput)");
    }
    return {};
}

std::optional<qint64> AddColumnSheet::insertionIndex(const std::vector<ColumnType>& columns, ColumnType type)
{
    if (type == ColumnType::done)
        return std::nullopt;
    // Walks back from the end; the index is compared before it is decremented, so the unsigned
    // value ends the loop at 0 instead of wrapping. Backlog, in progress, done gives 2, which puts
    // the new column third and moves Done to fourth. An empty board gives none.
    for (std::size_t i = columns.size(); i-- > 0;)
        if (columns[i] == ColumnType::done)
            return qint64(i);
    return std::nullopt;
}

AddColumnSheet::AddColumnSheet(ModelContext& context, Project& project, QWidget* parent)
    : Sheet(parent), m_context(context), m_projectID(project.id())
{
    setObjectName(QStringLiteral("addColumnSheet"));
    setWindowTitle(QStringLiteral("Add column"));
    setFixedWidth(420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    QLabel* title = pageTitle(QStringLiteral("Add column"));
    layout->addWidget(title);

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("columnName"));
    auto* nameBound = new FieldBound(m_name);
    form->addRow(QStringLiteral("&Name"), m_name);
    form->addRow(QString(), nameBound->caption());
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("columnType"));
    for (ColumnType type : allColumnTypes)
        m_type->addItem(columnTypeLabel(type), QVariant::fromValue(int(type)));
    // Uses the type's number as its place in the list, which holds only while allColumnTypes keeps
    // the order of the enumeration's values. Reading the choice back in add() goes by the item's
    // data instead.
    m_type->setCurrentIndex(int(ColumnType::inProgress));
    form->addRow(QStringLiteral("&Type"), m_type);
    layout->addLayout(form);

    auto* note = new QLabel(QStringLiteral(
        "The type decides what a move into this column means for started and completed dates, so it cannot be "
        "changed later."));
    note->setWordWrap(true);
    note->setFont(fontFor(TextStyle::caption));
    setSecondaryColour(note);
    layout->addWidget(note);

    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_add = defaultButton(QStringLiteral("Add"));
    layout->addLayout(buttonRow({}, {m_cancel, m_add}));

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &AddColumnSheet::add);
    // A name of nothing but spaces counts as empty. Trimming serves this test alone; add() hands
    // over the text as typed.
    const auto updateAdd = [this] { m_add->setEnabled(!Text::trimmedHorizontal(m_name->text()).isEmpty()); };
    connect(m_name, &QLineEdit::textChanged, this, updateAdd);
    // The field starts empty without emitting textChanged, so the button's first state is set by
    // hand.
    updateAdd();
    m_name->setFocus();
}

void AddColumnSheet::add()
{
    if (!m_add->isEnabled())
        return;
    Project* project = m_context.object<Project>(m_projectID);
    // If the project was deleted while the sheet was open, there is nothing to add to and the
    // sheet closes as if cancelled.
    if (!project) {
        reject();
        return;
    }
    const auto type = ColumnType(m_type->currentData().toInt());
    // insertionIndex() answers with a place in this list, so the types must be in board order.
    std::vector<ColumnType> types;
    for (const BoardColumn* column : project->sortedColumns())
        types.push_back(column->type());
    if (m_errorAlert->attempt([&] {
            BoardService(m_context).addColumn(*project, m_name->text(), type, std::nullopt,
                                              insertionIndex(types, type));
        }))
        accept();
}
