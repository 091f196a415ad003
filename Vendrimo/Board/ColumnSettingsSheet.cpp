/*
 * Builds the form for one column and passes what the user does to the board service. Save sends
 * name and limit in one call and closes the sheet when that succeeds, while the move buttons act
 * at once and leave it open. The sheet remembers the column by its id, and each action looks it up
 * again before touching it. Service calls run inside the error alert's attempt, whose result
 * decides whether Save and Delete close the sheet.
 */
#include "Board/ColumnSettingsSheet.h"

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

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

ColumnSettingsSheet::ColumnSettingsSheet(ModelContext& context, BoardColumn& column, QWidget* parent)
    : Sheet(parent), m_context(context), m_columnID(column.id()), m_limit(column.wipLimit().value_or(3))
{
    setObjectName(QStringLiteral("columnSettingsSheet"));
    setWindowTitle(QStringLiteral("Column settings"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    QLabel* title = pageTitle(QStringLiteral("Column settings"));
    // 400 wide; the height follows the stepper as it comes and goes.
    title->setMinimumWidth(400 - 2 * 20);
    layout->addWidget(title);

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // A name longer than the field holds shows cut, read only; Save keeps it whole.
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("columnName"));
    auto* nameBound = new FieldBound(m_name);
    nameBound->show(column.name());
    form->addRow(QStringLiteral("&Name"), m_name);
    form->addRow(QString(), nameBound->caption());
    m_type = new QLabel(columnTypeLabel(column.type()));
    m_type->setObjectName(QStringLiteral("columnType"));
    form->addRow(QStringLiteral("Type"), m_type);
    layout->addLayout(form);

    m_limited = new QCheckBox(QStringLiteral("Limit work in progress"));
    m_limited->setObjectName(QStringLiteral("limitToggle"));
    m_limited->setChecked(column.wipLimit().has_value());
    layout->addWidget(m_limited);

    m_stepper = new QSpinBox;
    m_stepper->setObjectName(QStringLiteral("limitStepper"));
    m_stepper->setPrefix(QStringLiteral("WIP limit: "));
    m_stepper->setRange(1, maximumStep);
    // Clamped while still 64 bits wide, since a large stored limit could change its value when cut
    // to int. A stored limit of 150 shows as 99 and m_limit stays 150: valueChanged is connected
    // only further down, so setting the value here does not overwrite it.
    m_stepper->setValue(int(std::clamp<qint64>(m_limit, 1, maximumStep)));
    m_stepper->setVisible(m_limited->isChecked());
    m_stepper->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_stepper);

    m_moveLeft = new QPushButton(QStringLiteral("Move left"));
    m_moveRight = new QPushButton(QStringLiteral("Move right"));
    // Reached by Tab but not focused by a click, so a click on a move button leaves the focus
    // where it was, for instance in the name field.
    for (QPushButton* button : {m_moveLeft, m_moveRight})
        button->setFocusPolicy(Qt::TabFocus);
    auto* moves = new QHBoxLayout;
    moves->setSpacing(8);
    moves->addWidget(m_moveLeft);
    moves->addWidget(m_moveRight);
    moves->addStretch(1);
    layout->addLayout(moves);

    layout->addWidget(horizontalDivider());

    m_delete = new QPushButton(QStringLiteral("Delete column"));
    m_delete->setObjectName(QStringLiteral("deleteColumn"));
    styleAsDestructive(m_delete);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_save = defaultButton(QStringLiteral("Save"));
    layout->addLayout(buttonRow({m_delete}, {m_cancel, m_save}));
    // Holds the sheet at its size hint, so it grows and shrinks as the stepper is shown or hidden,
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Switching the limit off only hides the stepper; m_limit keeps its number, so switching it on
    // again brings the same limit back.
    connect(m_limited, &QCheckBox::toggled, m_stepper, &QWidget::setVisible);
    // The stepper shows at most 99; a larger stored limit is kept until the user steps.
    connect(m_stepper, &QSpinBox::valueChanged, this, [this](int value) { m_limit = value; });
    connect(m_moveLeft, &QPushButton::clicked, this, &ColumnSettingsSheet::moveLeft);
    connect(m_moveRight, &QPushButton::clicked, this, &ColumnSettingsSheet::moveRight);
    connect(m_delete, &QPushButton::clicked, this, &ColumnSettingsSheet::deleteColumn);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ColumnSettingsSheet::save);
    m_name->setFocus();
}

// Null once the context has no column with this id, so callers test the result before using it.
BoardColumn* ColumnSettingsSheet::column() const { return m_context.object<BoardColumn>(m_columnID); }

void ColumnSettingsSheet::save()
{
    BoardColumn* column = this->column();
    if (!column) {
        reject();
        return;
    }
    const bool saved = m_errorAlert->attempt([&] {
        // The stored name goes in beside the field's text because the field may hold only a cut
        // form of it. With the toggle off the limit is passed as none, whatever m_limit holds.
        BoardService(m_context).updateColumn(*column, Text::storedFromShown(m_name->text(), column->name()),
                                             m_limited->isChecked() ? std::optional<qint64>(m_limit) : std::nullopt);
    });
    if (saved)
        accept();
}

void ColumnSettingsSheet::moveLeft() { move(-1); }

void ColumnSettingsSheet::moveRight() { move(1); }

void ColumnSettingsSheet::move(int step)
{
    BoardColumn* column = this->column();
    if (!column)
        return;
    // From the column's place on the board rather than its stored position: a
    // restored board keeps its positions as the file had them, with gaps or
    // at the ends of the range, and the place is what the service moves by.
    const std::vector<BoardColumn*> columns =
        column->project() ? column->project()->sortedColumns() : std::vector<BoardColumn*>{};
    // The index in board order, counted from 0: with stored positions 0, 10 and 20 the middle
    // column has place 1, and a step right asks for 2. Nothing is clamped here, so a step left
    // from the first place passes -1 to the service.
    const auto place = std::find(columns.begin(), columns.end(), column) - columns.begin();
    m_errorAlert->attempt([&] { BoardService(m_context).moveColumn(*column, qint64(place) + step); });
}

void ColumnSettingsSheet::deleteColumn()
{
    BoardColumn* column = this->column();
    if (!column) {
        reject();
        return;
    }
    // After a successful deletion the column pointer must not be used again; the sheet only
    // closes.
    if (m_errorAlert->attempt([&] { BoardService(m_context).deleteColumn(*column); }))
        accept();
}
