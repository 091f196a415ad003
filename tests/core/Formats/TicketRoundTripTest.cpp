// What the application exports, as CSV or as a workbook, imported into another
// project gives every ticket back as it was.

#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Board/DemoProject.h"
#include "Formats/ISODateTime.h"
#include "Formats/TicketCSV.h"
#include "Formats/TicketFileText.h"
#include "Formats/TicketImport.h"
#include "Formats/TicketSheet.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/Text.h"

#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "AwkwardTexts.h"
#include "ImportTestSupport.h"

namespace {

const Instant now = utc("2026-06-01T12:00:00Z");

std::vector<Ticket*> byNumber(const Project& project)
{
    std::vector<Ticket*> tickets(project.tickets().begin(), project.tickets().end());
    std::stable_sort(tickets.begin(), tickets.end(), [](auto* a, auto* b) { return a->number() < b->number(); });
    return tickets;
}

QString dateText(const std::optional<Instant>& instant)
{
    return instant ? ISODateTime::format(*instant) : QStringLiteral("none");
}

// Every field the exports carry, as one comparable line per field, so that a
// difference names the ticket and the field.
QStringList fieldsOf(const Ticket& ticket, bool flagged, const std::optional<Instant>& due)
{
    return {
        QStringLiteral("title: ") + ticket.title(),
        QStringLiteral("description: ") + ticket.details(),
        QStringLiteral("column: ") + ticket.columnName(),
        QStringLiteral("priority: ") + label(ticket.priority()),
        QStringLiteral("epic: ") + ticket.epicName(),
        QStringLiteral("tags: [") + ticket.tags().join(u"][") + u']',
        QStringLiteral("created: ") + dateText(ticket.createdAt()),
        QStringLiteral("started: ") + dateText(ticket.startedAt()),
        QStringLiteral("completed: ") + dateText(ticket.completedAt()),
        QStringLiteral("archived: ") + dateText(ticket.archivedAt()),
        QStringLiteral("due: ") + dateText(due),
        QStringLiteral("assignee: ") + ticket.assigneeName(),
        flagged ? QStringLiteral("flagged") : QStringLiteral("not flagged"),
    };
}

class TicketRoundTrip : public ::testing::Test {
protected:
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service{context};
    Project* demo = DemoProject::build(service, now);

    void SetUp() override
    {
        // The demo's tickets have no descriptions; two are given ones that
        // only quoting carries whole.
        const auto tickets = byNumber(*demo);
        tickets[0]->setDetails(QStringLiteral("Agree the scope, then \"sign\" it.\n\nSecond paragraph"));
        tickets[1]->setDetails(QStringLiteral("=SUM(A1:A2); caf\u00E9 \U0001F44D"));
        context.save();
    }

    // The file imported into a new project on the standard board, as the
    // import window reads it; the reader raises `issues`, the import none of its own.
    const Project& importedInto(const QString& name, QByteArray file, const QString& fileName,
                                const QTimeZone& zone = QTimeZone::utc(), const QList<ImportIssue>& issues = {})
    {
        Project* project = service.createProject(name, std::nullopt, now, ColumnTemplate::standard());
        const ParsedImport parsed = TicketFileText::rows(std::move(file), fileName, zone);
        EXPECT_EQ(parsed.issues, issues) << fileName.toStdString();
        const ImportReport report = importTickets(context, parsed, *project, now, false);
        EXPECT_EQ(report.issues, issues) << fileName.toStdString();
        return *project;
    }

    // Compares the demo's tickets with those the file gave, ticket by ticket
    // in number order. `shownBlocked` is whether the export writes a ticket
    // waiting on an open blocker as blocked; a `dueDay` export writes the day
    // of the due date in that zone, which comes back as the day's start.
    void expectSameTickets(const Project& imported, bool shownBlocked,
                           const std::optional<QTimeZone>& dueDay = std::nullopt)
    {
        const auto before = byNumber(*demo);
        const auto after = byNumber(imported);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            const bool wasFlagged = shownBlocked ? before[i]->isFlaggedOrWaiting() : before[i]->blocked();
            std::optional<Instant> due = before[i]->dueDate();
            if (due && dueDay)
                due = Instant::fromDateTime(due->toDateTime().toTimeZone(*dueDay).date().startOfDay(*dueDay));
            EXPECT_EQ(fieldsOf(*after[i], after[i]->blocked(), after[i]->dueDate()),
                      fieldsOf(*before[i], wasFlagged, due))
                << "ticket " << before[i]->number();
        }
    }
};

TEST_F(TicketRoundTrip, CSVExportComesBackFieldByField)
{
    const Project& imported =
        importedInto(QStringLiteral("From CSV"), TicketCSV::exportTickets(*demo).toUtf8(), QStringLiteral("t.csv"));
    expectSameTickets(imported, false);
}

// The sheet writes its dates as a clock in the user's zone shows them, and
// the import reads them in that zone again: across a change of the clocks,
// and in a zone whose offset is not whole hours, each comes back as the
// instant it was.
TEST_F(TicketRoundTrip, WorkbookExportComesBackFieldByFieldInTheUsersZone)
{
    for (const QTimeZone& zone : {QTimeZone::utc(), QTimeZone("Europe/Berlin"), QTimeZone("America/St_Johns")}) {
        SCOPED_TRACE(zone.id().toStdString());
        ASSERT_TRUE(zone.isValid());
        // The sheet is meant for people, and its columns of their own are passed over.
        const Project& imported =
            importedInto(QString::fromLatin1(zone.id()), TicketSheet::xlsx(*demo, zone), QStringLiteral("t.xlsx"), zone,
                         {
                             warningOn(1, "Column \"Key\" is not recognised and was ignored."),
                             warningOn(1, "Column \"Cycle days\" is not recognised and was ignored."),
                             warningOn(1, "Column \"Checklist\" is not recognised and was ignored."),
                         });
        expectSameTickets(imported, true, zone);
    }
}

// The exports imported again, each with the warnings its reader gives.
struct Export {
    const char* name;
    std::function<QByteArray(const Project&)> write;
    QString fileName;
    bool shownBlocked;
    QList<ImportIssue> issues;
    std::optional<QTimeZone> dueDay;
};

std::vector<Export> exports()
{
    return {
        {"CSV",
         [](const Project& p) { return TicketCSV::exportTickets(p).toUtf8(); },
         QStringLiteral("t.csv"),
         false,
         {}},
        {"workbook",
         [](const Project& p) { return TicketSheet::xlsx(p, QTimeZone::utc()); },
         QStringLiteral("t.xlsx"),
         true,
         {
             warningOn(1, "Column \"Key\" is not recognised and was ignored."),
             warningOn(1, "Column \"Cycle days\" is not recognised and was ignored."),
             warningOn(1, "Column \"Checklist\" is not recognised and was ignored."),
         },
         QTimeZone::utc()},
    };
}

// Texts a workbook holds only as escapes, or would read as escapes, come back
// character for character through both exports, and no ticket is lost: not
// even one whose title is control characters alone.
TEST_F(TicketRoundTrip, TextsOfEveryCharacterComeBackThroughBothExports)
{
    const QString controls = QString(QChar(0x01)) + QChar(0x02) + QChar(0x1F);
    const auto tickets = byNumber(*demo);
    ASSERT_GE(tickets.size(), 6u);
    tickets[0]->setTitle(QStringLiteral("Two lines\r\nin CR LF"));
    tickets[0]->setDetails(QStringLiteral("first\r\nsecond\rafter a lone CR\nthen LF\r\n\r\nlast"));
    tickets[1]->setTitle(QStringLiteral("_x0041_ and _x005F_ stay as written"));
    tickets[1]->setDetails(QStringLiteral("snake_x0041_case _x00e9_ _x0041\r\n__x0042__ _xD83D__xDE00_"));
    tickets[1]->setTags({QStringLiteral("_x0041_"), QStringLiteral("two\r\nlines"), QStringLiteral("lone\rcr")});
    tickets[2]->setTitle(controls);
    tickets[2]->setDetails(QStringLiteral("tab\there") + QChar(0x0B) + QChar(0x0C) + QChar(0x7F) + QChar(0x85)
                           + QChar(0xFFFE) + u'x');
    tickets[2]->setTags({controls, QStringLiteral("in\ta tab")});
    tickets[3]->setTitle(QStringLiteral("_x000D_"));
    context.save();

    for (const Export& e : exports()) {
        SCOPED_TRACE(e.name);
        const Project& imported =
            importedInto(QString::fromLatin1(e.name), e.write(*demo), e.fileName, QTimeZone::utc(), e.issues);
        expectSameTickets(imported, e.shownBlocked, e.dueDay);
    }
}

// Titles and descriptions of random awkward texts (quotes, commas,
// semicolons, tabs and line ends beside marks, joiners, spacing marks,
// prepended signs, emoji modifiers and flags, at either end and inside) come
// back character for character through both exports: first the texts whose
// quote or comma a mark or a prepended sign joins.
TEST_F(TicketRoundTrip, AwkwardTextsComeBackThroughBothExports)
{
    const QString named[] = {
        QStringLiteral("Er sagte \"\u0301hallo\""),      QStringLiteral("x\"\u0301y"),
        QStringLiteral("Emoji \"\uFE0F quote"),          QStringLiteral("Mid\"\u200Dzwj"),
        QStringLiteral("\u0301accent first, then text"), QStringLiteral("Budget, Q1 \u0600"),
        QStringLiteral("\u0903, spacing mark first"),    QStringLiteral("\"quoted\" \u06DD"),
    };
    const auto tickets = byNumber(*demo);
    ASSERT_GE(tickets.size(), std::size(named));
    AwkwardTexts texts(20270108, true);
    const auto awkward = [&] {
        for (;;) {
            // The import trims what it reads: a ticket keeps no white space at its ends.
            const QString text = Text::trimmed(texts.shortText());
            if (!text.isEmpty())
                return text;
        }
    };
    for (int round = 0; round < 4; ++round) {
        for (std::size_t i = 0; i < tickets.size(); ++i) {
            tickets[i]->setTitle(round == 0 && i < std::size(named) ? named[i] : awkward());
            tickets[i]->setDetails(round == 0 && i < std::size(named) ? named[std::size(named) - 1 - i] : awkward());
        }
        context.save();
        for (const Export& e : exports()) {
            SCOPED_TRACE(std::string(e.name) + ", round " + std::to_string(round));
            const Project& imported = importedInto(QStringLiteral("%1 %2").arg(e.name).arg(round), e.write(*demo),
                                                   e.fileName, QTimeZone::utc(), e.issues);
            expectSameTickets(imported, e.shownBlocked, e.dueDay);
        }
    }
}

// A tag holding a bar or a comma comes back in pieces, but never with its
// neighbour inside it: the CSV export joins tags with bars, the workbook
// export with commas.
TEST_F(TicketRoundTrip, NoTagComesBackHoldingItsNeighbour)
{
    const auto tickets = byNumber(*demo);
    tickets[0]->setTags({"a|b", "c"});
    tickets[1]->setTags({"x", "y,z", "w"});
    context.save();

    for (const Export& e : exports()) {
        SCOPED_TRACE(e.name);
        const auto after =
            byNumber(importedInto(QString::fromLatin1(e.name), e.write(*demo), e.fileName, QTimeZone::utc(), e.issues));
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ(after[0]->tags(), (QStringList{"a", "b", "c"}));
        EXPECT_EQ(after[1]->tags(), (QStringList{"x", "y", "z", "w"}));
    }
}

// A tag comes back as the editor kept it, line breaks at its ends included,
// through both exports: the import trims a tag as the editor does.
TEST_F(TicketRoundTrip, TagsComeBackAsTheEditorKeptThem)
{
    const struct {
        const char* what;
        QString typed;
    } cases[] = {
        {"line feeds", QStringLiteral(" \nui, backend\n ,a\nb")},
        {"CR LF", QStringLiteral("\r\nfirst\r\n, second\r\n")},
        {"line separators", QStringLiteral("\u2028ui\u2028,\tx\u2028y")},
        {"next lines", QStringLiteral("\u0085ui, ui\u0085,\u0085")},
        {"spaces and tabs", QStringLiteral("\t ui \u00A0, \u3000backend")},
    };
    const auto tickets = byNumber(*demo);
    ASSERT_GE(tickets.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        tickets[i]->setTags(Text::splitTags(cases[i].typed));
    context.save();
    // What the editor keeps: line breaks stay, spaces and tabs go.
    EXPECT_EQ(tickets[0]->tags(), (QStringList{"\nui", "backend\n", "a\nb"}));
    EXPECT_EQ(tickets[4]->tags(), (QStringList{"ui", "backend"}));

    for (const Export& e : exports()) {
        SCOPED_TRACE(e.name);
        const auto after =
            byNumber(importedInto(QString::fromLatin1(e.name), e.write(*demo), e.fileName, QTimeZone::utc(), e.issues));
        ASSERT_GE(after.size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(after[i]->tags(), tickets[i]->tags()) << cases[i].what;
    }
}

// A NUL in a ticket (a workbook's escape "_x0000_" brings one) is a character
// of its text, as any other: both exports bring it back, whether it falls
// among the first bytes of the file or far into it.
TEST_F(TicketRoundTrip, ANulComesBackThroughBothExportsWhereverItStands)
{
    const QString nul(QChar(0));
    const auto tickets = byNumber(*demo);
    ASSERT_GE(tickets.size(), 20u);
    tickets[0]->setTitle(nul + QStringLiteral(" first"));
    tickets[0]->setTags({nul, QStringLiteral("ui") + nul});
    tickets.back()->setDetails(QStringLiteral("last") + nul);
    context.save();
    const QByteArray csv = TicketCSV::exportTickets(*demo).toUtf8();
    ASSERT_LT(csv.indexOf('\0'), TicketFileText::utf16ProbeLength);
    ASSERT_GT(csv.lastIndexOf('\0'), TicketFileText::utf16ProbeLength);

    for (const Export& e : exports()) {
        SCOPED_TRACE(e.name);
        const Project& imported =
            importedInto(QString::fromLatin1(e.name), e.write(*demo), e.fileName, QTimeZone::utc(), e.issues);
        expectSameTickets(imported, e.shownBlocked, e.dueDay);
    }

    // The workbook's escape brings it in, and the CSV export of what it
    // brought reads again.
    const QByteArray workbook = TicketSheet::xlsx(*demo, QTimeZone::utc());
    const Project& fromWorkbook = importedInto(QStringLiteral("From the workbook"), workbook, QStringLiteral("t.xlsx"),
                                               QTimeZone::utc(), exports()[1].issues);
    ASSERT_EQ(byNumber(fromWorkbook)[0]->title(), tickets[0]->title());
    const Project& again =
        importedInto(QStringLiteral("Again"), TicketCSV::exportTickets(fromWorkbook).toUtf8(), QStringLiteral("t.csv"));
    EXPECT_EQ(byNumber(again)[0]->title(), tickets[0]->title());
    EXPECT_EQ(byNumber(again).back()->details(), tickets.back()->details());
}

// The longest description a ticket keeps, all line breaks of a carriage
// return and a line feed, is written in many times its length as a
// workbook's escapes, and still comes back whole.
TEST_F(TicketRoundTrip, TheLongestDescriptionOfLineBreaksComesBackWhole)
{
    const QString longest = QStringLiteral("x\r\n").repeated(333'333) + u'x';
    ASSERT_EQ(longest.size(), Text::maxReadLength);
    byNumber(*demo)[0]->setDetails(longest);
    context.save();

    for (const Export& e : exports()) {
        SCOPED_TRACE(e.name);
        const Project& imported =
            importedInto(QString::fromLatin1(e.name), e.write(*demo), e.fileName, QTimeZone::utc(), e.issues);
        const auto after = byNumber(imported);
        ASSERT_FALSE(after.empty());
        EXPECT_TRUE(after[0]->details() == longest) << after[0]->details().size();
    }
}

TEST_F(TicketRoundTrip, TheDemoCarriesWhatTheRoundTripMustKeep)
{
    // Without several tags on a ticket, a waiting ticket, a flagged one and
    // every kind of date, the round trips above would prove little.
    const auto tickets = byNumber(*demo);
    EXPECT_TRUE(std::ranges::any_of(tickets, [](auto* t) { return t->tags().size() > 1; }));
    EXPECT_TRUE(std::ranges::any_of(tickets, [](auto* t) { return t->blocked(); }));
    EXPECT_TRUE(std::ranges::any_of(tickets, [](auto* t) { return !t->blocked() && t->isFlaggedOrWaiting(); }));
    EXPECT_TRUE(std::ranges::any_of(tickets, [](auto* t) { return t->isArchived(); }));
    EXPECT_TRUE(std::ranges::any_of(tickets, [](auto* t) { return t->dueDate().has_value(); }));
    EXPECT_TRUE(std::ranges::any_of(tickets, [](auto* t) { return t->completedAt().has_value(); }));
}

} // namespace
