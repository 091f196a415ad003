/*
 * Checks what a ticket card shows and what it answers about itself. A test builds a board with
 * BoardFixture, adds a ticket, wraps it in ShownCard and then asks the card for part rectangles,
 * texts, colours and help. Later changes go to the ticket, mostly through the fixture's service,
 * and the card is not told of them, so its next answer has to follow the ticket by itself. A null
 * rectangle from partRect means that the part is not on the card, which is how absence is tested
 * throughout.
 */
#include "Board/TicketCard.h"

#include "Kit/DayText.h"
#include "Model/UserCalendar.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace {

// A card on screen for one ticket, 270 wide. The ticket is set and the size fixed before show(),
// so part rectangles are asked of a card that already has its final geometry. The height is worked
// out once, here; a ticket that gains a bottom row later does not make this card taller.
struct ShownCard {
    explicit ShownCard(Ticket* ticket)
    {
        card.setTicket(ticket);
        card.resize(270, TicketCard::heightFor(*ticket, 270));
        card.show();
    }
    TicketCard card;
};

// Noon of the day `days` after today in the user's calendar.
Instant noonOfDay(int days)
{
    const UserCalendar calendar = UserCalendar::current();
    // The days are added to the calendar date, not as 24-hour steps, so -1 is yesterday even when
    // the clocks change in between. Noon is twelve hours after the start of the day; a clock
    // change can move it by an hour, but it still lies well inside that day.
    const QDate day = calendar.dayOf(Instant::now()).addDays(days);
    return calendar.startOfDay(day).addingSeconds(12 * 3600);
}

} // namespace

TEST(TicketCard, ABareTicketShowsItsCodeItsPriorityAndItsTitleOnly)
{
    BoardFixture f;
    Ticket* ticket = f.add("Plain", f.backlog);
    ShownCard shown(ticket);
    const TicketCard& card = shown.card;
    EXPECT_FALSE(card.partRect(TicketCard::Part::referenceCode).isNull());
    EXPECT_FALSE(card.partRect(TicketCard::Part::priorityDot).isNull());
    EXPECT_EQ(card.titleLines(), QStringList({"Plain"}));
    // These parts depend on something the bare ticket lacks, such as an epic, an assignee or a due
    // day. The enum is cast to int because a scoped enum has no stream output, and the number
    // tells which part failed.
    for (TicketCard::Part part : {TicketCard::Part::blockedMark, TicketCard::Part::thisWeekMark,
                                  TicketCard::Part::assigneeBadge, TicketCard::Part::epicStrip,
                                  TicketCard::Part::epicChip, TicketCard::Part::checklist, TicketCard::Part::dueDate})
        EXPECT_TRUE(card.partRect(part).isNull()) << static_cast<int>(part);
    // Without a bottom row the card is shorter than with one.
    f.service.addChecklistItem(*ticket, "Step");
    // heightFor reads the ticket as it is now, with one checklist step, while card.height() is
    // still the height ShownCard gave it before the step was added.
    EXPECT_GT(TicketCard::heightFor(*ticket, 270), card.height());
}

TEST(TicketCard, TheBlockedMarkSaysWhatTheTicketWaitsOn)
{
    BoardFixture f;
    Ticket* ticket = f.add("Waiting", f.backlog);
    Ticket* first = f.add("First", f.inProgress);
    Ticket* second = f.add("Second", f.backlog);
    ShownCard shown(ticket);
    // Asks for the help at the centre of the mark, or gives an empty string when there is no mark,
    // so that a missing mark is not looked up at a meaningless point. The rectangle is read again
    // on each call, because the mark comes and goes during the test.
    const auto help = [&] {
        const QRect mark = shown.card.partRect(TicketCard::Part::blockedMark);
        return mark.isNull() ? QString() : shown.card.helpAt(mark.center());
    };

    EXPECT_TRUE(help().isEmpty());
    f.service.setBlocked(*ticket, true);
    EXPECT_EQ(help(), "Flagged as blocked");
    f.service.addLink(*ticket, *first, LinkKind::blockedBy, f.now);
    f.service.addLink(*ticket, *second, LinkKind::blockedBy, f.now);
    // Open blockers are named; the manual flag then goes unmentioned.
    EXPECT_EQ(help(), "Waiting on MOB-2, MOB-3");
    // With the flag off, only the links can keep the mark. Moving MOB-2 to the done column takes
    // it out of the sentence although its link remains, and moving MOB-3 there as well leaves
    // nothing to wait on.
    f.service.setBlocked(*ticket, false);
    f.service.moveTicket(*first, *f.done, std::nullopt, f.now);
    EXPECT_EQ(help(), "Waiting on MOB-3");
    f.service.moveTicket(*second, *f.done, std::nullopt, f.now);
    EXPECT_TRUE(help().isEmpty());
    EXPECT_TRUE(shown.card.partRect(TicketCard::Part::blockedMark).isNull());
}

TEST(TicketCard, TheDueDayIsRedOnlyWhenItHasPassedAndTheTicketIsNotFinished)
{
    struct Case {
        const char* name;
        int dueInDays;
        bool finished;
        bool overdue;
    };
    // Yesterday appears twice to show that finishing the ticket alone turns overdue off. Today at
    // noon counts as not overdue even when the test runs in the afternoon, since the day decides
    // and not the hour.
    const std::vector<Case> cases{
        {"due yesterday, open", -1, false, true},
        {"due yesterday, finished", -1, true, false},
        {"due today, open", 0, false, false},
        {"due tomorrow, open", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        Ticket* ticket =
            f.service.createTicket(*f.project, "Due", QString(), TicketPriority::medium,
                                   c.finished ? f.done : f.backlog, nullptr, noonOfDay(c.dueInDays), {}, f.now);
        ShownCard shown(ticket);
        EXPECT_EQ(TicketCard::isOverdue(*ticket, Instant::now(), UserCalendar::current()), c.overdue);
        EXPECT_EQ(shown.card.dueColour(), c.overdue ? problemColour() : secondaryTextColour());
    }
    // The day as the user's locale writes it, with the short month name: read
    // off the locale here, not through the text helper the card uses.
    {
        BoardFixture f;
        // A fixed date with a one-digit day, so the expected pieces are known: the year 2031, the
        // day 7 and month 3.
        const UserCalendar calendar = UserCalendar::current();
        Ticket* ticket =
            f.service.createTicket(*f.project, "Far", QString(), TicketPriority::medium, f.backlog, nullptr,
                                   calendar.startOfDay(QDate(2031, 3, 7)).addingSeconds(12 * 3600), {}, f.now);
        ShownCard shown(ticket);
        const QString text = shown.card.dueText();
        EXPECT_TRUE(text.contains(QStringLiteral("2031"))) << text.toStdString();
        // Accepts "7" or "07" but not a 7 inside a longer number: in "17" the digit before it is
        // neither a zero nor a non-digit.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|\\D)0?7(\\D|$)")))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLocale().monthName(3, QLocale::ShortFormat))) << text.toStdString();
        // 7 March 2031 is a Friday, day 5 in Qt's numbering, so this makes sure that the long
        // weekday name is left out.
        EXPECT_FALSE(text.contains(QLocale().dayName(5, QLocale::LongFormat))) << text.toStdString();
    }
    // A ticket due at the first instant of today is not overdue late tonight.
    BoardFixture f;
    const UserCalendar calendar = UserCalendar::current();
    const Instant midnight = calendar.startOfDay(calendar.dayOf(Instant::now()));
    Ticket* ticket = f.service.createTicket(*f.project, "Midnight", QString(), TicketPriority::medium, f.backlog,
                                            nullptr, midnight, {}, f.now);
    // The same due instant is judged at two moments: 23 hours later it is still the due day, 25
    // hours later the next day has begun.
    EXPECT_FALSE(TicketCard::isOverdue(*ticket, midnight.addingSeconds(23 * 3600), calendar));
    EXPECT_TRUE(TicketCard::isOverdue(*ticket, midnight.addingSeconds(25 * 3600), calendar));
}

TEST(TicketCard, TheChecklistShowsDoneOfAllAndOnlyWhenThereAreSteps)
{
    BoardFixture f;
    Ticket* ticket = f.add("Steps", f.backlog);
    ShownCard shown(ticket);
    EXPECT_TRUE(shown.card.checklistText().isEmpty());
    std::vector<ChecklistItem*> items;
    for (const char* step : {"One", "Two", "Three"})
        items.push_back(f.service.addChecklistItem(*ticket, step));
    EXPECT_EQ(shown.card.checklistText(), "0/3");
    // The middle step is ticked, so the count cannot depend on the done steps coming first.
    f.service.setChecklistItem(*items[1], true);
    EXPECT_EQ(shown.card.checklistText(), "1/3");
}

TEST(TicketCard, ALongTitleShowsItsFirstThreeLinesOnly)
{
    BoardFixture f;
    Ticket* ticket = f.add("Line one\nLine two\nLine three\nLine four\nLine five", f.backlog);
    ShownCard shown(ticket);
    const QStringList lines = shown.card.titleLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Line one");
    EXPECT_EQ(lines[1], "Line two");
    // Only the start is compared, because the third line also carries the ellipsis, U+2026, that
    // stands for the lines cut off.
    EXPECT_TRUE(lines[2].startsWith("Line three"));
    EXPECT_TRUE(lines[2].endsWith(QChar(0x2026)));

    // A long title without breaks wraps at the width and is cut the same way.
    Ticket* wordy = f.add(QString("word ").repeated(80).trimmed(), f.backlog);
    // Eighty words of four letters with single spaces make 399 characters, far more than three
    // lines hold at a width of 270.
    ShownCard wrapped(wordy);
    ASSERT_EQ(wrapped.card.titleLines().size(), 3);
    EXPECT_TRUE(wrapped.card.titleLines()[2].endsWith(QChar(0x2026)));
}

TEST(TicketCard, AnEpicGivesBothTheStripAndTheChipItsColour)
{
    BoardFixture f;
    Epic* epic = f.service.createEpic(*f.project, "Billing", QStringLiteral("#22AA66"), std::nullopt);
    Ticket* ticket = f.add("Invoice", f.backlog);
    f.service.assign(*ticket, epic);
    ShownCard shown(ticket);
    const QRect strip = shown.card.partRect(TicketCard::Part::epicStrip);
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(strip.width(), 4);
    EXPECT_EQ(strip.height(), shown.card.height());
    EXPECT_EQ(shown.card.helpAt(strip.center()), "Epic: Billing");
    EXPECT_FALSE(shown.card.partRect(TicketCard::Part::epicChip).isNull());

    // Both are drawn in the epic's colour.
    const QImage image = shown.card.grab().toImage();
    const QRect chip = shown.card.partRect(TicketCard::Part::epicChip);
    // The rectangles are in logical pixels and the grabbed image in device pixels, so points are
    // scaled first. At a ratio of 2, a point at (2, 60) is read at (4, 120).
    const QColor stripPixel = image.pixelColor(strip.center() * image.devicePixelRatio());
    EXPECT_EQ(stripPixel, QColor(0x22, 0xAA, 0x66));
    // Taken two pixels in from the left edge, at mid-height, to stay near the chip's border and
    // away from its middle. The strip has to match the colour exactly, but here only a green tint
    // is asked for, so the chip may use a lighter or darker shade.
    const QColor chipPixel = image.pixelColor(QPoint(chip.left() + 2, chip.center().y()) * image.devicePixelRatio());
    EXPECT_GT(chipPixel.green(), chipPixel.red());
    EXPECT_NE(chipPixel, QColor(Qt::white));
}

TEST(TicketCard, TheMarksExplainThemselves)
{
    BoardFixture f;
    Person* person = f.service.createPerson("Ann <b>Lee</b>");
    Ticket* ticket = f.add("Marked", f.backlog);
    f.service.setAssignee(*ticket, person);
    f.service.setThisWeek(*ticket, true);
    ShownCard shown(ticket);
    const auto helpOf = [&](TicketCard::Part part) { return shown.card.helpAt(shown.card.partRect(part).center()); };
    EXPECT_EQ(helpOf(TicketCard::Part::thisWeekMark), "In this week's development pack");
    // The name comes back with its tags as plain characters; helpAt neither strips nor escapes
    // them.
    EXPECT_EQ(helpOf(TicketCard::Part::assigneeBadge), "Ann <b>Lee</b>");
    EXPECT_EQ(shown.card.partRect(TicketCard::Part::assigneeBadge).size(), QSize(22, 22));
    EXPECT_EQ(shown.card.partRect(TicketCard::Part::priorityDot).size(), QSize(8, 8));
    EXPECT_TRUE(shown.card.helpAt(shown.card.partRect(TicketCard::Part::title).center()).isEmpty());

    const std::vector<std::pair<qint64, QString>> priorities{{0, "Priority: Low"},
                                                             {1, "Priority: Medium"},
                                                             {2, "Priority: High"},
                                                             {3, "Priority: Urgent"},
                                                             {7, "Priority: Medium"}};
    for (const auto& [stored, help] : priorities) {
        // Writes the stored number directly, since 7 is no value of the enum. Such a number has to
        // read as Medium, both in the help here and in the colour below.
        ticket->setPriorityRaw(stored);
        EXPECT_EQ(helpOf(TicketCard::Part::priorityDot), help) << stored;
    }
    EXPECT_EQ(TicketCard::priorityColour(ticketPriorityFromStored(7)),
              TicketCard::priorityColour(TicketPriority::medium));
}
