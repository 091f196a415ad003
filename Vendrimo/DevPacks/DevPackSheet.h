#pragma once

#include "DevPacks/DevPackController.h"
#include "Kit/Clock.h"
#include "Kit/Sheet.h"

#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <optional>

class ContentUnavailableView;
class ModelContext;
class Project;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class WrappingLabel;

// The window in which the week's work is handed out: one box per developer
// with the open tickets flagged for this week, a warning for flagged tickets
// nobody is assigned to, and from there one developer's pack by e-mail or
// every pack into a folder. After a pack's e-mail has opened, its box offers
// to move the pack's tickets to In Progress or to clear their flag.
//
// Building a pack keeps the main thread busy, so an action first shows the
// spinner and disables its buttons, lets them paint, then builds; they stay so
// until the mail program has taken the message. A window closed meanwhile
// builds nothing, and a mail answer that comes after it closed is dropped. A
// mail program that fails after it took the message takes the follow-ups back.
class DevPackSheet : public Sheet {
    Q_OBJECT
public:
    DevPackSheet(ModelContext& context, const Project& project, QWidget* parent = nullptr);

    // What the window asks of its surroundings; tests put their own in place.
    // The folder chooser answers an empty text when cancelled.
    void setFolderChooser(std::function<QString()> chooser) { m_chooseFolder = std::move(chooser); }
    void setClock(Clock clock, QTimeZone zone);

    const DevPackController& controller() const { return m_controller; }
    bool working() const { return m_working; }
    const QSet<QUuid>& opened() const { return m_opened; }
    std::optional<QString> notice() const;

    QCheckBox* includeCommentsBox() const { return m_includeComments; }
    QPushButton* saveAllButton() const { return m_saveAll; }
    QPushButton* closeButton() const { return m_close; }
    QProgressBar* spinner() const { return m_spinner; }
    ContentUnavailableView* emptyState() const { return m_empty; }
    QGroupBox* unassignedBox() const { return m_unassigned; }
    // The confirmation of a large e-mail while it is shown.
    QMessageBox* largeMailDialog() const { return m_largeMail; }
    // The box of a person's pack and its buttons, or null.
    QGroupBox* packBox(const QUuid& personID) const;
    QPushButton* emailButton(const QUuid& personID) const;
    QPushButton* moveButton(const QUuid& personID) const;
    QPushButton* clearButton(const QUuid& personID) const;

    void email(const QUuid& personID);
    void saveAll();

    static QString chooseFolder(QWidget* parent);

private:
    struct PendingSend {
        QUuid id;
        DevPack pack;
        std::vector<ReportMailer::MailAttachment> attachments;
        qint64 megabytes = 0;
    };

    // Builds the boxes anew; the scroll position and the focus stay, and so
    // does the box of `actedOn` (a person's pack) where the user acted.
    void showPlan(const QUuid& actedOn = {});
    QWidget* makeUnassignedBox();
    QWidget* makePackBox(const DevPack& pack);
    void setWorking(bool working);
    void setNotice(const std::optional<QString>& text);
    void showOutcome(const DevPackController::Outcome& outcome);
    void runAfterPaint(std::function<void()> work);
    void buildAndSend(const QUuid& personID);
    void confirmLarge(PendingSend pending);
    void openEmail(const PendingSend& pending);
    const DevPack* pack(const QUuid& personID) const;
    void moveToInProgress(const QUuid& personID);
    void clearFlags(const QUuid& personID);

    DevPackController m_controller;
    std::function<QString()> m_chooseFolder;
    Clock m_clock;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    bool m_working = false;
    QSet<QUuid> m_opened;

    QCheckBox* m_includeComments = nullptr;
    QVBoxLayout* m_boxes = nullptr;
    QScrollArea* m_packList = nullptr;
    QWidget* m_boxesHost = nullptr;
    ContentUnavailableView* m_empty = nullptr;
    QGroupBox* m_unassigned = nullptr;
    WrappingLabel* m_notice = nullptr;
    QProgressBar* m_spinner = nullptr;
    QPushButton* m_saveAll = nullptr;
    QPushButton* m_close = nullptr;
    QMessageBox* m_largeMail = nullptr;
};
