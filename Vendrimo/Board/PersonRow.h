#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>

class AssigneeBadge;
class ModelContext;
class Person;
class QLabel;
class QLineEdit;
class QToolButton;

// One person in the People sheet: the badge, the name, the count of their
// tickets in every project and a delete button on the first line; the e-mail
// address and telephone below. The fields are edited in place and stored by
// commit(), which the sheet calls when the focus leaves the row and which
// Return in a field calls. The row holds the person's id, never the person.
class PersonRow : public QWidget {
    Q_OBJECT
public:
    PersonRow(ModelContext& context, Person& person, QWidget* parent = nullptr);

    const QUuid& personID() const { return m_personID; }

    // Whether a field differs from what is stored; never for a person that is gone.
    bool isDirty() const;
    // Stores the three texts through the board service, then shows what is
    // stored: the trimmed texts after a success, the old ones after a refusal,
    // whose sentence goes to errorOccurred. True unless refused.
    bool commit();
    // Deletes the person at once; their tickets stay, unassigned.
    void deletePerson();
    // Shows the stored badge and ticket count again, leaving the fields alone.
    void refresh();

    // "%1 tickets", also for one.
    static QString ticketCountText(qsizetype count);

    AssigneeBadge* badge() const { return m_badge; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* phoneField() const { return m_phone; }
    QLabel* ticketCount() const { return m_count; }
    QToolButton* deleteButton() const { return m_delete; }

signals:
    void errorOccurred(const QString& sentence);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Person* person() const;
    void showStored();

    ModelContext& m_context;
    QUuid m_personID;
    AssigneeBadge* m_badge;
    QLineEdit* m_name;
    QLineEdit* m_email;
    QLineEdit* m_phone;
    QLabel* m_count;
    QToolButton* m_delete;
};
