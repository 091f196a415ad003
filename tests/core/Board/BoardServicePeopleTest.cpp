/*
 * Covers creating, renaming, updating and deleting people through the service. Names are trimmed
 * and then compared without regard to case or Unicode spelling, and the refusal tests check that
 * the stored values stay as they were. Deleting a person is followed through to the tickets
 * assigned to them, which must survive. Checks on hasChanges() show that neither accepted nor
 * refused calls leave unsaved edits in the context.
 */
#include "BoardServiceTestSupport.h"

namespace {

using PeopleTest = PlanningTest;

// Keeps the order in which fetch returns people and does not sort, so a test comparing the whole
// list also depends on that order.
QStringList names(const ModelContext& context)
{
    QStringList result;
    for (const Person* person : context.fetch<Person>())
        result << person->name();
    return result;
}

} // namespace

TEST_F(PeopleTest, NamesAreTrimmedAndUniqueIgnoringCaseAndSpelling)
{
    // The two strings differ in code points as well as in case, so they match only if names are
    // both normalised and case-folded before comparing.
    const QString precomposed = QStringLiteral("\u00C1na"); // Á as one character
    const QString decomposed = QStringLiteral("A\u0301NA"); // A + combining acute, in capitals

    Person* ana = service.createPerson(QStringLiteral("  Ana\n"));
    EXPECT_EQ(ana->name(), QStringLiteral("Ana"));
    EXPECT_FALSE(ana->colorHex().has_value());
    // The error carries the trimmed text that was just entered, ANA, and not the stored spelling
    // Ana.
    expectRefusal(PMError::duplicateName("ANA"), [&] { service.createPerson(QStringLiteral("ANA ")); });
    // An accent makes another name; the same accent written in two ways does not.
    service.createPerson(precomposed);
    expectRefusal(PMError::duplicateName(decomposed), [&] { service.createPerson(decomposed); });
    expectRefusal(PMError::emptyText(), [&] { service.createPerson(QStringLiteral(" \t\n ")); });

    EXPECT_EQ(names(context), (QStringList{QStringLiteral("Ana"), precomposed}));
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(PeopleTest, CreateKeepsTheGivenColour)
{
    EXPECT_EQ(service.createPerson(QStringLiteral("Bo"), QStringLiteral("#FF8800"))->colorHex(),
              std::optional<QString>(QStringLiteral("#FF8800")));
}

TEST_F(PeopleTest, RenameComparesWithEveryoneButThePersonItself)
{
    Person* ana = service.createPerson(QStringLiteral("Ana"));
    Person* bob = service.createPerson(QStringLiteral("Bob"));

    // The new name equals the old one apart from case, so this passes only because the person
    // being renamed is left out of the uniqueness check.
    service.renamePerson(*ana, QStringLiteral(" ANA "));
    EXPECT_EQ(ana->name(), QStringLiteral("ANA"));
    expectRefusal(PMError::duplicateName("ana"), [&] { service.renamePerson(*bob, QStringLiteral("ana")); });
    expectRefusal(PMError::emptyText(), [&] { service.renamePerson(*bob, QStringLiteral("\n")); });
    EXPECT_EQ(bob->name(), QStringLiteral("Bob"));
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(PeopleTest, UpdateChecksNameThenAddressThenUniquenessAndChangesNothingOnRefusal)
{
    service.createPerson(QStringLiteral("Ana"));
    Person* bob = service.createPerson(QStringLiteral("Bob"));
    service.updatePerson(*bob, QStringLiteral("Bob"), QStringLiteral("bob@x.test"), QStringLiteral("+1 555"));

    struct Case {
        const char* name;
        const char* email;
        PMError expected;
    };
    // Rows that break two rules at once show which check runs first. A blank name wins over a bad
    // address, and a bad address wins over the taken name "ana". Line breaks and tabs inside an
    // address are refused, while the same characters around it are merely trimmed. The last row
    // has a valid address, so the check for duplicates is finally reached.
    const Case cases[] = {
        {"  ", "no address", PMError::emptyText()},
        {"ana", "bob@nodot", PMError::invalidEmail()},
        {"Bob", "bob@x.test\nBcc: eve@x.test", PMError::invalidEmail()},
        {"Bob", "bob\t@x.test", PMError::invalidEmail()},
        {" ANA ", "bob@x.test", PMError::duplicateName("ANA")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The phone "0" differs from the stored one, so a refusal that had already written part of
        // the update would show up below.
        expectRefusal(c.expected, [&] { service.updatePerson(*bob, c.name, c.email, QStringLiteral("0")); });
        EXPECT_EQ(bob->name(), QStringLiteral("Bob"));
        EXPECT_EQ(bob->email(), QStringLiteral("bob@x.test"));
        EXPECT_EQ(bob->phone(), QStringLiteral("+1 555"));
        EXPECT_FALSE(context.hasChanges());
    }
}

TEST_F(PeopleTest, UpdateStoresTrimmedTextsAndAnEmptyAddress)
{
    Person* bob = service.createPerson(QStringLiteral("Bob"));
    // An address of blanks trims to an empty text, which means no address and is not an invalid
    // one.
    service.updatePerson(*bob, QStringLiteral(" BOB "), QStringLiteral("  "), QStringLiteral(" ext. 12\n"));
    EXPECT_EQ(bob->name(), QStringLiteral("BOB"));
    EXPECT_EQ(bob->email(), QString());
    EXPECT_EQ(bob->phone(), QStringLiteral("ext. 12"));

    // Trimming leaves the capitals of the address alone; it is stored as typed.
    service.updatePerson(*bob, QStringLiteral("Bob"), QStringLiteral("\tBob@X.test "), QStringLiteral(""));
    EXPECT_EQ(bob->email(), QStringLiteral("Bob@X.test"));
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(PeopleTest, DeletingAPersonUnassignsTheirTicketsAndKeepsThem)
{
    Person* ana = service.createPerson(QStringLiteral("Ana"));
    Project* other = newProject(QStringLiteral("Other"));
    // The third ticket lies in another project, so the person has to be unassigned across projects
    // and not just within the fixture's own.
    std::vector<Ticket*> tickets{newTicket("One"), newTicket("Two"), newTicket("Three", other)};
    for (Ticket* ticket : tickets) {
        ticket->setAssignee(ana);
        ticket->setBlocked(true);
    }
    context.save();

    service.deletePerson(*ana);
    EXPECT_EQ(context.count<Person>(), 0);
    EXPECT_EQ(context.count<Ticket>(), 3);
    for (Ticket* ticket : tickets) {
        EXPECT_EQ(ticket->assignee(), nullptr);
        EXPECT_TRUE(ticket->blocked());
        EXPECT_NE(ticket->project(), nullptr);
    }
    EXPECT_FALSE(context.hasChanges());
    // The name is free again.
    service.createPerson(QStringLiteral("ana"));
}
