#pragma once

#include "Kit/Clock.h"
#include "Kit/Sheet.h"
#include "Kit/WrappingLabel.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

class ElidedNamesLabel;
class Epic;
class Ticket;
class EpicForecastSection;
class ModelContext;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMessageBox;
class LongTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
struct ModelChange;

// The sheet in which one epic is edited: name, details, colour and dates are
// the sheet's own until Save writes them through the board service; the
// "waits for" switches act at once and are not undone by Cancel; progress and
// tickets are read live. Deleting is handed back to whoever opened the sheet.
// The sheet follows the model: it closes when its epic goes (deleted
// elsewhere, or a failed save rolled its creation back), and it keeps the
// epic's id, never a pointer, across turns of the event loop.
class EpicDetailSheet : public Sheet {
    Q_OBJECT
public:
    // Called with the epic when the user confirms its deletion; the presenter
    // closes the sheet and deletes the epic.
    using DeleteAction = std::function<void(Epic&)>;

    EpicDetailSheet(ModelContext& context, Epic& epic, DeleteAction onDelete, QWidget* parent = nullptr,
                    Clock clock = Clock());
    ~EpicDetailSheet() override;

    static constexpr int preferredWidth = 580;
    static constexpr int preferredHeight = 820;

    const QUuid& epicID() const { return m_epicID; }

    // Writes name, details, dates (each at the start of its day) and colour;
    // closes on success, otherwise shows the service's sentence and keeps
    // everything as the user left it.
    void save();
    // The "waits for" switch of another epic: on records the dependency,
    // off removes every record of that pair.
    bool waitsFor(const QUuid& otherEpic) const;
    void setWaitsFor(const QUuid& otherEpic, bool on);
    // The palette colour chosen so far; none until one is picked when the
    // epic has none of its own.
    const std::optional<QString>& colourHex() const { return m_colourHex; }
    void chooseColour(const QString& hex);
    // Opens the delete confirmation.
    void requestDelete();

    // The parts a user sees and touches, for whoever drives the sheet.
    QLineEdit* nameField() const { return m_name; }
    LongTextEdit* detailsEditor() const { return m_details; }
    QToolButton* swatchButton(const QString& hex) const;
    QCheckBox* startSwitch() const { return m_hasStart; }
    QDateEdit* startPicker() const { return m_start; }
    QCheckBox* dueSwitch() const { return m_hasDue; }
    QDateEdit* duePicker() const { return m_due; }
    // The other epics' switches, top to bottom, and their names as shown.
    std::vector<QCheckBox*> dependencySwitches() const;
    QCheckBox* dependencySwitch(const QUuid& otherEpic) const { return m_switches.value(otherEpic); }
    WrappingLabel* noOtherEpicsLabel() const { return m_noOthers; }
    // Null while no epic waits for this one.
    ElidedNamesLabel* waitedForByValue() const;
    QProgressBar* progressBar() const { return m_progress; }
    // "Done", "Not started", "In progress" and "Blocked" as shown.
    QString progressValue(const QString& label) const;
    QTableWidget* ticketTable() const { return m_tickets; }
    WrappingLabel* noTicketsLabel() const { return m_noTickets; }
    EpicForecastSection* forecastSection() const { return m_forecastSection; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* deleteButton() const { return m_delete; }
    QMessageBox* deleteConfirmation() const;

private:
    // The cards of the sheet, top to bottom.
    QFrame* buildNamingCard(const Epic& epic);
    QFrame* buildColourCard();
    QFrame* buildDatesCard(const Epic& epic);
    QFrame* buildWaitsCard();
    QFrame* buildProgressCard();
    QFrame* buildForecastCard();
    QFrame* buildTicketsCard();

    Epic* epic() const;
    void modelChanged(const ModelChange& change);
    void refreshLive();
    void refreshDependencies(const Epic& epic);
    void refreshProgress(const Epic& epic);
    void refreshTickets(const Epic& epic);
    void fitTextColumns(const std::vector<Ticket*>& tickets);
    void showSwatches();
    void fitToScreen();

    ModelContext& m_context;
    Clock m_clock;
    QUuid m_epicID;
    QUuid m_projectID;
    DeleteAction m_onDelete;
    std::optional<QString> m_colourHex;

    QLineEdit* m_name = nullptr;
    LongTextEdit* m_details = nullptr;
    std::vector<QToolButton*> m_swatches;
    QCheckBox* m_hasStart = nullptr;
    QDateEdit* m_start = nullptr;
    QCheckBox* m_hasDue = nullptr;
    QDateEdit* m_due = nullptr;
    QVBoxLayout* m_switchList = nullptr;
    QHash<QUuid, QCheckBox*> m_switches;
    std::vector<QUuid> m_switchOrder;
    WrappingLabel* m_noOthers = nullptr;
    QWidget* m_waitedForByRow = nullptr;
    ElidedNamesLabel* m_waitedForBy = nullptr;
    QProgressBar* m_progress = nullptr;
    QHash<QString, QLabel*> m_progressValues;
    QTableWidget* m_tickets = nullptr;
    WrappingLabel* m_noTickets = nullptr;
    EpicForecastSection* m_forecastSection = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_delete = nullptr;
    QPointer<QMessageBox> m_confirmation;
};
