#pragma once

#include "Kit/Sheet.h"

#include <QString>
#include <QUuid>

class ModelContext;
class BoardColumn;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The settings of one column: its name and work-in-progress limit, saved
// together by Save (the name first; a refused rename saves no limit), its
// place one step left or right and its deletion, which act at once and which
// Cancel does not undo. The type is shown, never changed. Every refusal of the
// board service is shown in the sheet's alert and keeps the sheet open.
class ColumnSettingsSheet : public Sheet {
    Q_OBJECT
public:
    ColumnSettingsSheet(ModelContext& context, BoardColumn& column, QWidget* parent = nullptr);

    static constexpr int maximumStep = 99;

    void save();
    void moveLeft();
    void moveRight();
    void deleteColumn();

    // The limit Save stores while the toggle is on: the column's own (also one
    // above the stepper's range, until the user steps), or 3.
    qint64 limit() const { return m_limit; }

    QLineEdit* nameField() const { return m_name; }
    QLabel* typeLabel() const { return m_type; }
    QCheckBox* limitToggle() const { return m_limited; }
    QSpinBox* limitStepper() const { return m_stepper; }
    QPushButton* moveLeftButton() const { return m_moveLeft; }
    QPushButton* moveRightButton() const { return m_moveRight; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

private:
    BoardColumn* column() const;
    void move(int step);

    ModelContext& m_context;
    QUuid m_columnID;
    qint64 m_limit;
    QLineEdit* m_name;
    QLabel* m_type;
    QCheckBox* m_limited;
    QSpinBox* m_stepper;
    QPushButton* m_moveLeft;
    QPushButton* m_moveRight;
    QPushButton* m_delete;
    QPushButton* m_cancel;
    QPushButton* m_save;
};
