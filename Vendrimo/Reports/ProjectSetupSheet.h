#pragma once

#include "Kit/Sheet.h"
#include "Kit/WrappingLabel.h"

#include <QString>
#include <QUuid>

#include <optional>

class ModelContext;
class Project;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet in which the user says whom a project's reports are for: the
// client and the internal recipient. It edits copies of the five texts taken
// when it opens and hands them, as typed, to the board service on Save, which
// checks both addresses and stores them trimmed. A refusal, or a save the
// store could not make, is shown in red inside the sheet with the typed
// values kept; the project is then as it was before Save.
class ProjectSetupSheet : public Sheet {
    Q_OBJECT
public:
    ProjectSetupSheet(ModelContext& context, const Project& project, QWidget* parent = nullptr);

    // Save, as the button and Return do: closes on success.
    void save();

    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QLineEdit* clientNameField() const { return m_clientName; }
    QLineEdit* clientCompanyField() const { return m_clientCompany; }
    QLineEdit* clientEmailField() const { return m_clientEmail; }
    QLineEdit* internalNameField() const { return m_internalName; }
    QLineEdit* internalEmailField() const { return m_internalEmail; }
    WrappingLabel* errorLabel() const { return m_errorLabel; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    ModelContext& m_context;
    // Held by id: the project may be deleted while the sheet is open.
    QUuid m_projectID;
    std::optional<QString> m_errorMessage;
    QLineEdit* m_clientName;
    QLineEdit* m_clientCompany;
    QLineEdit* m_clientEmail;
    QLineEdit* m_internalName;
    QLineEdit* m_internalEmail;
    WrappingLabel* m_errorLabel;
    QPushButton* m_cancel;
    QPushButton* m_save;
};
