#pragma once

#include "Kit/Clock.h"
#include "Kit/Sheet.h"
#include "Kit/WrappingLabel.h"
#include "Reports/ReportAudience.h"
#include "Reports/ReportBranding.h"
#include "Reports/ReportKind.h"
#include "Reports/ReportMailStep.h"
#include "Reports/ReportMaker.h"

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class ModelContext;
class Project;
class QAbstractButton;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
struct ModelChange;

// The window that builds a project's usual weekly reports in one go, as two
// PDFs: the client pack and the internal pack, each the pages of its reports
// joined in order. A pack is mailed only to its own audience's address, or
// both are saved into a folder, the client pack first. Any report that cannot
// be built fails its pack as a whole: no file of it is written and no mail
// opens. A run goes on when the window closes: a save still writes its files
// and a mail still opens.
class WeeklyPackSheet : public Sheet {
    Q_OBJECT
public:
    WeeklyPackSheet(ModelContext& context, Project& project, QWidget* parent = nullptr,
                    ReportMaker maker = ReportBuilder::makePDF, Clock clock = Clock());

    // The reports of a pack, in the order of its pages.
    static const std::vector<ReportKind>& kinds(ReportAudience pack);
    // "Website - weekly client pack 2026-12-13" and "INTERNAL - Website -
    // weekly internal pack 2026-12-13", the UTC day of `now`, made safe as a
    // file name.
    static QString name(const QString& projectName, ReportAudience pack, Instant now);
    // What follows "To: " in each box.
    static QString clientRecipient(const Project& project);
    static QString internalRecipient(const Project& project);

    using Mail = ReportMailStep::Mail;
    // The message of a pack, addressed to its own audience only.
    static Mail mail(const Project& project, ReportAudience pack, const ReportBranding& branding);

    // Builds the pack's reports one after the other for the last `days` days
    // as of `now` and hands the joined PDF, or none (with the failure's
    // sentence when one stopped it) when any step fails, to `done` through
    // `receiver`.
    static void buildPack(ReportAudience pack, int days, Instant now, ModelContext& context, const QUuid& projectID,
                          const ReportBranding& branding, const ReportMaker& maker, QObject* receiver,
                          ReportBuilder::PDFHandler done);

    int days() const { return m_days; }
    void setDays(int days);
    bool working() const { return m_working; }
    const std::optional<QString>& message() const { return m_message; }

    // The actions of the e-mail buttons and of "Save both to a folder…".
    void email(ReportAudience pack);
    void saveBoth();
    // Writes both packs into `folder`, as the folder panel's choice does.
    void saveBothInto(const QString& folder);

    static const QString mailBuildFailure; // "The pack could not be built."
    static const QString saveBuildFailure; // "A pack could not be built."

    // What a user sees and touches, for whoever drives the window.
    QAbstractButton* daysButton(int days) const;
    QPushButton* emailButton(ReportAudience pack) const;
    QLabel* kindsLabel(ReportAudience pack) const;
    QLabel* recipientLabel(ReportAudience pack) const;
    WrappingLabel* messageLabel() const { return m_messageLabel; }
    QProgressBar* progress() const { return m_progress; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    // The folder panel; null when it is not shown.
    QFileDialog* folderPanel() const { return m_folderPanel; }

private:
    struct PackBox {
        QPushButton* email = nullptr;
        WrappingLabel* kinds = nullptr;
        WrappingLabel* recipient = nullptr;
    };
    QGroupBox* makePackBox(ReportAudience pack, PackBox& box);
    const PackBox& box(ReportAudience pack) const;
    void showRecipients();
    void setWorking(bool working);
    void setMessage(std::optional<QString> message);
    void modelChanged(const ModelChange& change);

    ModelContext& m_context;
    QUuid m_projectID;
    ReportMaker m_maker;
    Clock m_clock;
    int m_days = 7;
    ReportBranding m_branding;
    bool m_working = false;
    std::optional<QString> m_message;

    QList<QAbstractButton*> m_daysButtons;
    PackBox m_client;
    PackBox m_internal;
    WrappingLabel* m_messageLabel;
    QProgressBar* m_progress;
    QPushButton* m_saveButton;
    QPushButton* m_closeButton;
    QPointer<QFileDialog> m_folderPanel;
};
