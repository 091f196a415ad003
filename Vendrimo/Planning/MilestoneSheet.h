#pragma once

#include "Kit/Clock.h"
#include "Kit/ElidedLabel.h"
#include "Kit/Sheet.h"

#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <vector>

class Epic;
class Milestone;
class ModelContext;
class Project;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMessageBox;
class LongTextEdit;
class QPushButton;
struct ModelChange;

// The sheet that creates a milestone of a project, or edits one: its name,
// notes, day and the epic that must be done by then, whether it was reached,
// and its deletion. What the user edits stays in the sheet until Save, which
// writes it through the board service and closes on success; a refusal shows
// the service's sentence and keeps the input. Deleting is handed back to the
// presenter, which closes the sheet and deletes. The sheet closes when its
// milestone or project goes away meanwhile.
class MilestoneSheet : public Sheet {
    Q_OBJECT
public:
    // Called with the milestone when the user confirms its deletion.
    using DeleteAction = std::function<void(Milestone&)>;

    // Without a milestone the sheet creates one.
    MilestoneSheet(ModelContext& context, Project& project, Milestone* milestone, DeleteAction onDelete,
                   QWidget* parent = nullptr, Clock clock = Clock());

    static constexpr int preferredWidth = 480;
    static constexpr int preferredHeight = 480;

    // "None" first, then the project's epics by name in plain text order.
    static std::vector<Epic*> epicChoices(const Project& project);

    const QUuid& milestoneID() const { return m_milestoneID; }

    // Writes the name, notes, the day at its start and the epic; then, only
    // when the switch was changed, the reached state at the time of saving.
    void save();
    // Opens the delete confirmation.
    void requestDelete();

    // The parts a user sees and touches, for whoever drives the sheet.
    ElidedLabel* titleLabel() const { return m_title; }
    QLineEdit* nameField() const { return m_name; }
    LongTextEdit* notesField() const { return m_notes; }
    QDateEdit* datePicker() const { return m_date; }
    QComboBox* epicPicker() const { return m_epic; }
    // Null while creating.
    QCheckBox* reachedSwitch() const { return m_reached; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QMessageBox* deleteConfirmation() const;

private:
    Milestone* milestone() const;
    void modelChanged(const ModelChange& change);

    ModelContext& m_context;
    Clock m_clock;
    QUuid m_projectID;
    QUuid m_milestoneID; // null when creating
    DeleteAction m_onDelete;

    ElidedLabel* m_title = nullptr;
    QLineEdit* m_name = nullptr;
    LongTextEdit* m_notes = nullptr;
    QDateEdit* m_date = nullptr;
    QComboBox* m_epic = nullptr;
    QCheckBox* m_reached = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QPointer<QMessageBox> m_confirmation;
};
