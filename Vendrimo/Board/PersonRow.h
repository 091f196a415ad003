#pragma once

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

class AssigneeBadge;
class FieldBound;
class ModelContext;
class Person;
class QLabel;
class QLineEdit;
class QMessageBox;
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
    // Deletes the person; their tickets stay, unassigned. A person who has
    // tickets goes only once the confirmation, naming how many tickets lose
    // their assignee, is answered with Delete; one without goes at once.
    void deletePerson();
    // Shows the stored badge and ticket count again, leaving the fields alone.
    void refresh();

    // "%1 tickets", also for one.
    static QString ticketCountText(qsizetype count);
    // What the confirmation says of the person's tickets.
    static QString unassignedText(qsizetype count);

    AssigneeBadge* badge() const { return m_badge; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* phoneField() const { return m_phone; }
    FieldBound* nameBound() const { return m_nameBound; }
    QLabel* ticketCount() const { return m_count; }
    QToolButton* deleteButton() const { return m_delete; }
    // The question before a person with tickets is deleted; null when closed.
    QMessageBox* deleteConfirmation() const { return m_confirmation; }

signals:
    void errorOccurred(const QString& sentence);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Person* person() const;
    void showStored();
    void deleteNow();

    ModelContext& m_context;
    QUuid m_personID;
    AssigneeBadge* m_badge;
    QLineEdit* m_name;
    QLineEdit* m_email;
    QLineEdit* m_phone;
    FieldBound* m_nameBound;
    FieldBound* m_emailBound;
    FieldBound* m_phoneBound;
    QLabel* m_count;
    QToolButton* m_delete;
    QPointer<QMessageBox> m_confirmation;
};
