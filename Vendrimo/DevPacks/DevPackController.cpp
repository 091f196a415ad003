/*
 * Keeps the plan of packs for one project and turns its packs into saved files, mail attachments,
 * mail texts and board changes. The project is looked up by id at every use, so a pointer to it is
 * not held between calls. Building a pack collects its linked files, draws the PDF from the brief
 * and those files, and joins both under one base name; saving writes that result out pack by pack.
 * The two follow-ups find the live tickets behind a pack, change them through the board service
 * and then rebuild the plan.
 */
#include "DevPacks/DevPackController.h"

#include "Board/BoardService.h"
#include "DevPack/SafeFileName.h"
#include "DevPacks/DevPackPDF.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FileDocuments.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

QString counted(qint64 count, const QString& noun)
{
    // Only nouns with a plain "s" plural fit here; 0 takes the plural too, as in "0 tickets".
    return plainIntegerText(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

std::vector<ReportMailer::MailAttachment> DevPackController::Built::attachments() const
{
    std::vector<ReportMailer::MailAttachment> list{
        ReportMailer::MailAttachment::bytes(baseName + QStringLiteral(".pdf"), pdf)};
    if (hasZip()) {
        // The writer gets its own copy of the files: it may be called once this Built is gone, and
        // a reference to its member would then dangle.
        const DevPackFiles zipped = files;
        list.push_back(
            {baseName + QStringLiteral(" - files.zip"), [zipped](QIODevice& out) { return zipped.writeZip(out); }});
    }
    return list;
}

DevPackController::DevPackController(ModelContext& context, const Project& project, ReportBranding branding)
    : m_context(context), m_projectID(project.id()), m_branding(std::move(branding))
{
}

const Project* DevPackController::project() const { return m_context.object<Project>(m_projectID); }

std::optional<QString> DevPackController::setIncludeComments(bool include)
{
    // The flag is set before the rebuild, which reads it, and keeps its new value even when the
    // rebuild fails; commentsUnreadable() depends on that.
    m_includeComments = include;
    return rebuildPlan();
}

std::optional<QString> DevPackController::rebuildPlan()
{
    // Emptied first, so that a refusal leaves no packs from an earlier build on show. A deleted
    // project also ends with an empty plan, but without a failure sentence.
    m_plan = DevPackPlan{};
    m_planFailure = refusalOf([this] {
        if (const Project* shown = project())
            m_plan = devPackPlan(*shown, m_includeComments);
    });
    return m_planFailure;
}

bool DevPackController::commentsUnreadable() const
{
    // With comments left out they cannot be what stopped the plan, so an unreadable comment store
    // alone is not enough.
    return m_planFailure && m_includeComments && m_context.isUnreadable(TicketComment::staticEntityType());
}

QString DevPackController::weekText(Instant now, const QTimeZone& zone)
{
    // Rounding down, not towards zero, keeps instants before 1970 in their own millisecond:
    // -0.0005 s becomes -1 ms, where a bare cast would give 0 and so the next day.
    const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(now.secondsSince1970 * 1000)), zone).date();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Sunday 15 March 2026 goes back 6 days
    // to Monday 9 March, and a Monday stays where it is.
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    return QStringLiteral("Week of ") + displayText(CivilDate{monday.year(), monday.month(), monday.day()});
}

QString DevPackController::baseName(const QString& projectName, const QString& personName, const QString& weekText,
                                    int copy)
{
    // The copy number joins the week in the part that does not give way, so its bytes count
    // towards the limit. Added after the fitting, it could push a full name over it.
    const QString ending = copy > 1 ? u' ' + plainIntegerText(copy) : QString();
    // Safe characters keep their size, so the name fitted stays fitted.
    return safeFileName(fittedFileName({{projectName, true},
                                        {QStringLiteral(" - tickets for ")},
                                        {personName, true},
                                        {QStringLiteral(" - ") + weekText + ending}},
                                       longestBaseName));
}

QString DevPackController::mailSubject(const QString& projectName, const QString& weekText)
{
    return Text::shownPart(projectName) + QStringLiteral(": your tickets for the ") + Text::lowercased(weekText);
}

QString DevPackController::mailBody(const QString& personName, const QString& weekText, bool withZip,
                                    const QString& preparedBy)
{
    QString body =
        QStringLiteral("Hello ") + DevPackPDF::greetingName(personName)
        + QStringLiteral(",\n\nAttached are your tickets for the ") + Text::lowercased(weekText)
        + QStringLiteral(": a PDF with each ticket in full")
        + (withZip ? QStringLiteral(", and a zip with the files attached to them.") : QStringLiteral("."))
        + QStringLiteral("\n\nWhen a ticket is ready for review, reply to this email with the ticket number and a "
                         "short note.")
        + QStringLiteral("\n\nKind regards");
    // The comma after the closing comes with the name, so without one the mail ends cleanly at
    // "Kind regards".
    if (!preparedBy.isEmpty())
        body += QStringLiteral(",\n") + preparedBy;
    return body;
}

// Adding 999,999 before the whole-number division rounds up: 20,000,001 bytes become 21, exactly
// 20,000,000 stay 20, and 0 stays 0.
qint64 DevPackController::megabytes(qint64 bytes) { return (bytes + 999'999) / 1'000'000; }

QString DevPackController::largeMailMessage(const QString& personName, qint64 megabytes)
{
    return QStringLiteral("The email to ") + Text::shownPart(personName) + QStringLiteral(" would carry about ")
           + plainIntegerText(megabytes)
           + QStringLiteral(" MB. Many mail servers refuse more than 20 to 25 MB. You can cancel and use Save all to a "
                            "folder, then share the files another way.");
}

QString DevPackController::notAttachedNotice(const QStringList& entries)
{
    return QStringLiteral("Some files were not attached: ") + entries.join(QStringLiteral(", ")) + u'.';
}

QString DevPackController::ticketsText(qsizetype count) { return counted(count, QStringLiteral("ticket")); }

QString DevPackController::unassignedTitle(qsizetype count)
{
    // The verb changes with the count as well as the noun ("1 flagged ticket has", "2 flagged
    // tickets have"), which counted() cannot do.
    return plainIntegerText(count) + QStringLiteral(" flagged ticket")
           + (count == 1 ? QStringLiteral(" has") : QStringLiteral("s have")) + QStringLiteral(" nobody assigned");
}

std::optional<DevPackController::Built> DevPackController::build(const DevPack& pack, Instant now,
                                                                 const QTimeZone& zone) const
{
    const Project* shown = project();
    if (!shown)
        return std::nullopt;
    std::vector<QUuid> ids;
    for (const DevTicketBrief& brief : pack.tickets)
        ids.push_back(brief.id);
    // Collected before the PDF is drawn, because the first cover tells what is zipped and what is
    // missing. The PDF only borrows them by pointer; they move into the result afterwards.
    DevPackFiles files = devPackFiles(*shown, ids);
    const QString week = weekText(now, zone);
    const auto pdf =
        DevPackPDF::makePDF(pack, shown->name(), week, m_branding, &files, now, UserCalendar{zone, Qt::Monday});
    if (!pdf)
        return std::nullopt;
    return Built{baseName(shown->name(), pack.name, week), *pdf, std::move(files)};
}

DevPackController::Outcome DevPackController::saveAll(const QString& folder, Instant now, const QTimeZone& zone) const
{
    // Holds names in lower case, so that "Ann" and "ANN" count as one on file systems that ignore
    // case.
    QSet<QString> usedNames;
    QStringList notAttached;
    QStringList saved;
    const QDir into(folder);
    const QString week = weekText(now, zone);
    for (const DevPack& pack : m_plan.packs) {
        auto built = build(pack, now, zone);
        if (!built)
            return {QStringLiteral("The pack for ") + Text::shownPart(pack.name)
                        + QStringLiteral(" could not be built.") + savedBefore(saved),
                    {}};
        // Two people whose names come out alike would otherwise overwrite
        // the pack just reported as saved.
        QString name = built->baseName;
        // The name is made anew for each number rather than extended, so it still fits the length
        // limit: a second Ann Lee gets " 2", a third " 3". The project can be dereferenced here
        // because build() gives a result only when it exists.
        for (int copy = 2; usedNames.contains(Text::lowercased(name)); ++copy)
            name = baseName(project()->name(), pack.name, week, copy);
        usedNames.insert(Text::lowercased(name));

        // The PDF comes first, so it is already on disk if writing the zip fails. The zip writer
        // may refer to `built`, since it runs within this turn of the loop.
        std::vector<std::pair<QString, FileContent>> files{{name + QStringLiteral(".pdf"), bytesContent(built->pdf)}};
        if (built->hasZip())
            files.emplace_back(name + QStringLiteral(" - files.zip"),
                               [&built](QIODevice& out) { return built->files.writeZip(out); });
        for (const auto& [fileName, content] : files) {
            const QString path = into.filePath(fileName);
            if (const auto reason = writeWholeFile(path, content))
                return {saveFailure(path, *reason) + savedBefore(saved), {}};
            // Listed only once written, so the failure sentence names no file that is not there.
            // Files saved before a failure stay in the folder.
            saved << fileName;
        }
        notAttached += built->notAttached();
    }
    // cleanPath drops a closing slash; without that, the file name of "/home/ann/packs/" would be
    // empty instead of "packs".
    QString notice = QStringLiteral("Saved ") + counted(qint64(m_plan.packs.size()), QStringLiteral("pack"))
                     + QStringLiteral(" in ") + QFileInfo(QDir::cleanPath(folder)).fileName() + u'.';
    if (!notAttached.isEmpty())
        notice += QStringLiteral(" Not attached: ") + notAttached.join(QStringLiteral(", ")) + u'.';
    return {std::nullopt, notice};
}

std::vector<Ticket*> DevPackController::tickets(const DevPack& pack) const
{
    std::vector<Ticket*> list;
    const Project* shown = project();
    if (!shown)
        return list;
    // The plan holds briefs, not tickets, so the live ones are found by id. Tickets deleted since
    // the plan was made drop out, and the list follows the project's order, not the pack's.
    QSet<QUuid> ids;
    for (const DevTicketBrief& brief : pack.tickets)
        ids.insert(brief.id);
    for (Ticket* ticket : shown->tickets())
        if (ids.contains(ticket->id()))
            list.push_back(ticket);
    return list;
}

DevPackController::Outcome DevPackController::moveToInProgress(const DevPack& pack, Instant now)
{
    const Project* shown = project();
    BoardColumn* target = nullptr;
    if (shown)
        for (BoardColumn* column : shown->sortedColumns())
            if (column->type() == ColumnType::inProgress) {
                target = column;
                break;
            }
    if (!target)
        return {QStringLiteral("This project has no In Progress column."), {}};
    std::vector<Ticket*> waiting;
    // Tickets already in another kind of column, or in none, are left alone, so a ticket further
    // along is not pulled back.
    for (Ticket* ticket : tickets(pack))
        if (ticket->column() && ticket->column()->type() == ColumnType::backlog)
            waiting.push_back(ticket);
    // One command, one step: a move refused half-way takes back the moves before it.
    if (std::optional<QString> refusal = refusalOf([&] { BoardService(m_context).moveTickets(waiting, *target, now); }))
        return {std::move(refusal), {}};
    const auto moved = static_cast<qint64>(waiting.size());
    const QString notice = QStringLiteral("Moved ") + counted(moved, QStringLiteral("ticket")) + QStringLiteral(" to ")
                           + Text::shownPart(target->name()) + u'.';
    // The moves stand even if the rebuild fails, so its error travels together with the notice.
    // `pack` may refer into the plan being replaced and must not be read after this.
    return {rebuildPlan(), notice};
}

DevPackController::Outcome DevPackController::clearFlags(const DevPack& pack)
{
    if (std::optional<QString> refusal = refusalOf([&] { BoardService(m_context).clearThisWeek(tickets(pack)); }))
        return {std::move(refusal), {}};
    // The flags are already cleared here; an error now means that only the rebuild failed. A
    // refusal above returns earlier and leaves the plan on show as it was.
    return {rebuildPlan(), {}};
}
