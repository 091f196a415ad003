#pragma once

#include "Kit/Sheet.h"
#include "Kit/WrappingLabel.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The sheet in which the user names a new project and, if they like, its
// ticket prefix. It knows nothing of the store: it hands both texts, as
// typed, to its creator's callback, and closes when the callback returns no
// sentence; otherwise it shows the sentence and keeps what was typed. Each
// opening is a new sheet, so it always starts empty.
class NewProjectSheet : public Sheet {
    Q_OBJECT
public:
    // Returns the sentence to show when the project could not be created.
    using CreateCallback = std::function<std::optional<QString>(const QString& name, const QString& prefix)>;

    explicit NewProjectSheet(CreateCallback onCreate, QWidget* parent = nullptr);

    // Create, as the button and Return do; nothing happens while it is disabled.
    void create();

    const std::optional<QString>& problem() const { return m_problem; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* prefixField() const { return m_prefix; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }
    WrappingLabel* problemLabel() const { return m_problemLabel; }

    // Spaces and tabs only count as blank here; a name of line breaks is left
    // for the board service to refuse with its own sentence.
    static bool isBlankName(const QString& name);

private:
    void updateCreateButton();

    CreateCallback m_onCreate;
    std::optional<QString> m_problem;
    QLineEdit* m_name;
    QLineEdit* m_prefix;
    WrappingLabel* m_problemLabel;
    QPushButton* m_cancel;
    QPushButton* m_create;
};
