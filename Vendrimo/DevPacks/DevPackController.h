#pragma once

#include "DevPack/DevPackFiles.h"
#include "DevPack/DevPackPlan.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"
#include "Reports/ReportBranding.h"
#include "Reports/ReportMailer.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <optional>
#include <vector>

class ModelContext;
class Project;
class Ticket;

// What the development packs window does, without the window: the plan on
// show, the names and texts of each pack's files and e-mail, building a pack,
// saving every pack into a folder, and the two follow-ups after an e-mail.
// It holds the project by id, so it never outlives what it shows.
class DevPackController {
public:
    // A pack's files, built: the PDF in memory and the linked files ready to
    // be streamed into their zip.
    struct Built {
        QString baseName;
        QByteArray pdf;
        DevPackFiles files;

        bool hasZip() const { return files.hasZip(); }
        // The PDF and the zip as written, not the linked files' own total.
        qint64 bytes() const { return pdf.size() + files.zipSize(); }
        std::vector<ReportMailer::MailAttachment> attachments() const;
        // Missing files, then folders.
        QStringList notAttached() const { return files.missing() + files.folders(); }
    };

    // The outcome of an action: the sentence for the error alert, the line of
    // information under the list, or neither.
    struct Outcome {
        std::optional<QString> error;
        std::optional<QString> notice;
    };

    static constexpr qint64 largeMailBytes = 20'000'000;
    // The longest base name, in UTF-8 bytes, whose file names (" - files.zip"
    // being the longest ending) stay within the 255 bytes a file system allows.
    static constexpr qsizetype longestBaseName = 255 - 12;

    DevPackController(ModelContext& context, const Project& project, ReportBranding branding);

    const DevPackPlan& plan() const { return m_plan; }
    // Both build the plan again and return the sentence of what stopped them: a
    // store whose comments cannot be read leaves the plan empty until they
    // are left out.
    std::optional<QString> setIncludeComments(bool include);
    std::optional<QString> rebuildPlan();
    // The sentence of what stopped the last build of the plan, or none.
    const std::optional<QString>& planFailure() const { return m_planFailure; }
    // Whether the comments stopped it: they are included, and the store
    // cannot give them.
    bool commentsUnreadable() const;
    const ReportBranding& branding() const { return m_branding; }
    // The project, or null once it has been deleted.
    const Project* project() const;

    // "Week of 9 Mar 2026": the Monday of the ISO week that holds `now` in `zone`.
    static QString weekText(Instant now, const QTimeZone& zone);
    // "Acme-Web - tickets for Ann Lee - Week of 9 Mar 2026", made safe, and
    // " 2" after it for the second `copy`. Within longestBaseName bytes: the
    // project's name, then the person's, gives way, never the week.
    static QString baseName(const QString& projectName, const QString& personName, const QString& weekText,
                            int copy = 1);
    static QString mailSubject(const QString& projectName, const QString& weekText);
    static QString mailBody(const QString& personName, const QString& weekText, bool withZip,
                            const QString& preparedBy);
    // Bytes in megabytes, rounded up.
    static qint64 megabytes(qint64 bytes);
    static QString largeMailMessage(const QString& personName, qint64 megabytes);
    static QString notAttachedNotice(const QStringList& entries);
    static QString ticketsText(qsizetype count); // "1 ticket", "2 tickets"
    static QString unassignedTitle(qsizetype count);

    // The pack's PDF and linked files; none when the PDF could not be drawn.
    std::optional<Built> build(const DevPack& pack, Instant now, const QTimeZone& zone) const;
    // Builds and writes every pack into `folder`, one after the other; files of
    // the same name are replaced, and two packs of one base name in one run are
    // told apart (" 2"). Stops at the first pack that cannot be built or written,
    // and its sentence names the files saved before it.
    Outcome saveAll(const QString& folder, Instant now, const QTimeZone& zone) const;
    // The pack's tickets that stand in a Backlog column go to the end of the
    // first In Progress column; the plan is rebuilt when all moved.
    Outcome moveToInProgress(const DevPack& pack, Instant now);
    // The pack's tickets are no longer flagged for this week; the plan is rebuilt.
    Outcome clearFlags(const DevPack& pack);

private:
    std::vector<Ticket*> tickets(const DevPack& pack) const;

    ModelContext& m_context;
    QUuid m_projectID;
    ReportBranding m_branding;
    bool m_includeComments = true;
    DevPackPlan m_plan;
    std::optional<QString> m_planFailure;
};
