#pragma once

#include "Kit/Sheet.h"
#include "Model/ColumnType.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class ModelContext;
class Project;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Backlog (not started)", "In progress", "Done (counts as throughput)": how
// both column sheets word a column's type.
QString columnTypeLabel(ColumnType type);

// The sheet that adds a column to a project with a name and a type, chosen
// once: a new column stands just before the board's last Done column unless it
// is a Done column itself, and has no work-in-progress limit. A refusal of the
// board service is shown in the sheet's alert and keeps what was typed.
class AddColumnSheet : public Sheet {
    Q_OBJECT
public:
    AddColumnSheet(ModelContext& context, Project& project, QWidget* parent = nullptr);

    // Where a column of `type` goes among columns of these types (by
    // position): the index of the last Done column, or none (the end) for a
    // Done column and for a board without one.
    static std::optional<qint64> insertionIndex(const std::vector<ColumnType>& columns, ColumnType type);

    // Add, as the button and Return do; nothing happens while it is disabled.
    void add();

    QLineEdit* nameField() const { return m_name; }
    QComboBox* typePicker() const { return m_type; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    ModelContext& m_context;
    QUuid m_projectID;
    QLineEdit* m_name;
    QComboBox* m_type;
    QPushButton* m_cancel;
    QPushButton* m_add;
};
