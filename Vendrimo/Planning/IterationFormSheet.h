#pragma once

#include "Kit/Clock.h"
#include "Kit/ElidedLabel.h"
#include "Kit/Sheet.h"
#include "Model/UserCalendar.h"

#include <QDate>
#include <QString>
#include <QUuid>

#include <functional>

class Iteration;
class ModelContext;
class Project;
class QDateEdit;
class QLabel;
class QLineEdit;
class LongTextEdit;
class QPushButton;
struct ModelChange;

// The sheet that creates an iteration of a project, or edits the name, goal
// and days of one. What the user types stays in the sheet until Save, which
// makes one call of the board service and closes on success; a refusal shows
// the service's sentence and keeps the input. The last day can never be set
// before the first. An edited iteration that goes away meanwhile closes the
// sheet.
class IterationFormSheet : public Sheet {
    Q_OBJECT
public:
    // Called with the saved iteration, before the sheet closes.
    using SavedAction = std::function<void(Iteration&)>;

    // Without an iteration the sheet creates one.
    IterationFormSheet(ModelContext& context, Project& project, Iteration* iteration, SavedAction onSaved,
                       QWidget* parent = nullptr, Clock clock = Clock());

    // What a new iteration proposes, in the calendar: "Sprint n+1" over the
    // project's n iterations of every state; from today, or from the day
    // after the latest last day when that is later; 14 days counting both ends.
    struct Proposal {
        QString name;
        QDate firstDay;
        QDate lastDay;
    };
    static Proposal proposal(const Project& project, Instant now, const UserCalendar& calendar);

    void save();

    QLineEdit* nameField() const { return m_name; }
    LongTextEdit* goalField() const { return m_goal; }
    QDateEdit* firstDayPicker() const { return m_first; }
    QDateEdit* lastDayPicker() const { return m_last; }
    ElidedLabel* titleLabel() const { return m_title; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void modelChanged(const ModelChange& change);
    void firstDayChanged(QDate day);

    ModelContext& m_context;
    Clock m_clock;
    QUuid m_projectID;
    QUuid m_iterationID; // null when creating
    SavedAction m_onSaved;
    ElidedLabel* m_title = nullptr;
    QLineEdit* m_name = nullptr;
    LongTextEdit* m_goal = nullptr;
    QDateEdit* m_first = nullptr;
    QDateEdit* m_last = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
