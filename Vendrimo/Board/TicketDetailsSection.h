#pragma once

#include "Board/TicketEditorSection.h"
#include "Kit/WrappingLabel.h"

#include <QStringList>
#include <QStringView>

#include <vector>

class Epic;
class FieldBound;
class Person;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// "Details": the ticket's column, priority, assignee, epic, iteration, blocked
// and this-week flags, due day and tags, and the fields that create a person or
// an epic and give it to the ticket at once. Each control acts the moment the
// user changes it. Priority, due day and tags are written into the ticket; the
// rest goes through the board service, and a refused choice springs back to the
// model's value.
class TicketDetailsSection : public TicketEditorSection {
    Q_OBJECT
public:
    explicit TicketDetailsSection(TicketDetailView& editor);

    void refresh(const ModelChange* change, bool rewriteFocused) override;

    // The field's text after an edit that turned `before` into `after`, kept to
    // at most `room` tags: what the edit brought past them is left out, never
    // what `before` held, cut after one of the edit's commas so that no tag is
    // kept in part. Null when the edit brought nothing past them; an edit
    // whose own removal leaves too many gives `before` back. `cursor` is set
    // to the end of what was kept of the edit.
    static QString keptTagsEdit(const QString& before, const QString& after, qsizetype room, int& cursor);
    // The count a line can show of these tags whole, joined as the field joins
    // them, in `capacity` characters: the leading ones that fit.
    static qsizetype tagsFitting(const QStringList& tags, qsizetype capacity);

    // The captions under the tags field.
    static QString tooManyTagsSentence();
    static QString unshownTagsSentence(qsizetype shown, qsizetype total);

    // "Add" beside the new person's name: creates the person and assigns them.
    void addPerson();
    // "Add" beside the new epic's name: creates the epic and gives it the ticket.
    void addEpic();

    QComboBox* columnPicker() const { return m_column; }
    QComboBox* priorityPicker() const { return m_priority; }
    QComboBox* assigneePicker() const { return m_assignee; }
    QLineEdit* newPersonField() const { return m_newPerson; }
    QPushButton* addPersonButton() const { return m_addPerson; }
    QComboBox* epicPicker() const { return m_epic; }
    QLineEdit* newEpicField() const { return m_newEpic; }
    QPushButton* addEpicButton() const { return m_addEpic; }
    QComboBox* iterationPicker() const { return m_iteration; }
    QCheckBox* blockedToggle() const { return m_blocked; }
    QCheckBox* thisWeekToggle() const { return m_thisWeek; }
    QCheckBox* dueToggle() const { return m_hasDue; }
    // Shown only while the ticket has a due day.
    QDateEdit* duePicker() const { return m_due; }
    QLineEdit* tagsField() const { return m_tags; }
    FieldBound* tagsBound() const { return m_tagsBound; }
    // The line under the tags field that speaks of their count.
    WrappingLabel* tagsNote() const { return m_tagsNote; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TagsBound;

    void columnChosen(int index);
    void priorityChosen(int index);
    void assigneeChosen(int index);
    void epicChosen(int index);
    void iterationChosen(int index);
    void dueToggled(bool on);
    void dueDayPicked();
    void tagsEdited(const QString& text);
    // The tags that fit the line whole are shown to edit, the others kept as
    // they are after them; only a first tag longer than the line shows the
    // tags cut, read only.
    void showTags(const Ticket& ticket);
    void sayOfTags(const QString& sentence, bool problem);

    QFormLayout* m_form;
    QComboBox* m_column;
    QComboBox* m_priority;
    QComboBox* m_assignee;
    QLineEdit* m_newPerson;
    QPushButton* m_addPerson;
    QComboBox* m_epic;
    QLineEdit* m_newEpic;
    QPushButton* m_addEpic;
    QComboBox* m_iteration;
    QCheckBox* m_blocked;
    QCheckBox* m_thisWeek;
    QCheckBox* m_hasDue;
    QDateEdit* m_due;
    QLineEdit* m_tags;
    FieldBound* m_tagsBound;
    TagsBound* m_tagsCount;
    WrappingLabel* m_tagsNote;
    // The ticket's tags after those the field shows, stored after the field's.
    QStringList m_unshownTags;
    bool m_saysTooManyTags = false;
    bool m_showing = false;
};
