#pragma once

#include "Kit/Clock.h"
#include "Kit/FileDocuments.h"
#include "Kit/Sheet.h"
#include "Kit/WrappingLabel.h"
#include "Reports/ReportBranding.h"
#include "Reports/ReportKind.h"
#include "Reports/ReportMailStep.h"
#include "Reports/ReportMaker.h"
#include "Reports/ReportOptions.h"

#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>

class CapsuleLabel;
class ModelContext;
class Project;
class ProjectSetupSheet;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLayout;
class QListWidget;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;
class WeeklyPackSheet;
struct ModelChange;

// The window that turns one project into one PDF report: the kind is picked
// from a list, the window shows whom it is for, to whom it would be mailed and
// who prepares it, and builds it for the save panel or for a new mail message.
// Client reports go only to the client's address, internal reports only to the
// internal recipient's; an empty address opens the message unaddressed.
//
// The window changes nothing in the project. It holds the project by id; a
// project deleted while a report is built gives "The report could not be
// built.". A mail keeps the window busy until the mail program has taken the
// message; one that fails later is still said while the window is open.
// Closing the window during a build opens no panel; a mail whose build ends
// after the window closed still opens.
class ReportsSheet : public Sheet {
    Q_OBJECT
public:
    ReportsSheet(ModelContext& context, Project& project, QWidget* parent = nullptr,
                 ReportMaker maker = ReportBuilder::makePDF, Clock clock = Clock());

    // The selected kind, or the delivery forecast when nothing is selected.
    ReportKind effectiveKind() const;
    void select(std::optional<ReportKind> kind);
    const ReportOptions& options() const { return m_options; }
    const ReportBranding& branding() const { return m_branding; }
    bool working() const { return m_working; }

    // "INTERNAL - " for internal kinds, then the project's name, " - " and the
    // kind's title, made safe as a file name.
    static QString fileName(const QString& projectName, ReportKind kind);
    // From the start of this month to the start of today.
    static ReportOptions thisMonth(Instant now, const UserCalendar& calendar = UserCalendar::current());

    using Mail = ReportMailStep::Mail;
    // The message of a report of this kind; addressed to the kind's audience only.
    static Mail mail(const Project& project, ReportKind kind, const ReportBranding& branding);

    // The actions of "Save PDF…" and of the e-mail button.
    void save();
    void email();

    void showProjectSetup();
    void showBranding();
    void showWeeklyPack();

    // What a user sees and touches, for whoever drives the window.
    QListWidget* kindList() const { return m_kindList; }
    QLabel* titleLabel() const { return m_title; }
    CapsuleLabel* audienceTag() const { return m_tag; }
    WrappingLabel* explanationLabel() const { return m_explanation; }
    QGroupBox* periodBox() const { return m_periodBox; }
    QPushButton* presetButton(int index) const { return m_presets.at(index); }
    QDateEdit* fromPicker() const { return m_from; }
    QGroupBox* recipientBox() const { return m_recipientBox; }
    QGroupBox* brandingBox() const { return m_brandingBox; }
    QStringList recipientLines() const;
    QStringList brandingLines() const;
    QProgressBar* progress() const { return m_progress; }
    QPushButton* weeklyButton() const { return m_weeklyButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    QPushButton* emailButton() const { return m_emailButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    WrappingLabel* internalNote() const { return m_internalNote; }
    // The save panel, the nested sheets; null when not shown.
    QFileDialog* savePanel() const { return m_savePanel; }
    ProjectSetupSheet* setupSheet() const;
    QDialog* brandingSheet() const { return m_brandingSheet; }
    WeeklyPackSheet* weeklySheet() const;

    static const QString buildFailure;

private:
    // The parts of the window, as the constructor lays them out.
    QWidget* buildKindSidebar();
    QLayout* buildTitleHeader();
    QGroupBox* buildPeriodBox();
    QLayout* buildActionRow();

    Project* project() const;
    // The shown project, or none while a build is under way or once the
    // project is gone (the alert says so then).
    Project* projectToBuild();
    void showKind();
    void showRecipient();
    void showBrandingBox();
    void showPeriod();
    void setOptions(const ReportOptions& options);
    void setWorking(bool working);
    void openSavePanel(const QString& name);
    void modelChanged(const ModelChange& change);

    ModelContext& m_context;
    QUuid m_projectID;
    ReportMaker m_maker;
    Clock m_clock;
    ReportOptions m_options;
    ReportBranding m_branding;
    bool m_working = false;
    std::optional<PDFFileDocument> m_document;

    QListWidget* m_kindList;
    QLabel* m_title;
    CapsuleLabel* m_tag;
    WrappingLabel* m_explanation;
    QGroupBox* m_periodBox;
    QList<QPushButton*> m_presets;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QGroupBox* m_recipientBox;
    QVBoxLayout* m_recipientLines;
    QGroupBox* m_brandingBox;
    QVBoxLayout* m_brandingLines;
    QProgressBar* m_progress;
    QPushButton* m_weeklyButton;
    QPushButton* m_closeButton;
    QPushButton* m_emailButton;
    QPushButton* m_saveButton;
    WrappingLabel* m_internalNote;
    QPointer<QFileDialog> m_savePanel;
    QPointer<QDialog> m_setupSheet;
    QPointer<QDialog> m_brandingSheet;
    QPointer<QDialog> m_weeklySheet;
};
