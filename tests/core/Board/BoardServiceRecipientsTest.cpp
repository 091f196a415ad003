/*
 * Checks how a project stores its client and internal recipients, and what ProjectRecipients
 * derives from them. Updates trim the texts, check the form of the addresses and then refuse a
 * client and internal address that are the same. The tests compare snapshots of the five stored
 * texts, so a refusal that changed just one of them is noticed. Writing through the project's own
 * setters bypasses the service, which lets tests store texts that it would trim or refuse.
 */
#include "Board/ProjectRecipients.h"

#include "BoardServiceTestSupport.h"

namespace {

using RecipientsTest = PlanningTest;

// A copy of the five texts that can be compared in one step. Being values, a snapshot does not
// change when the project does.
struct Recipients {
    QString clientName, clientCompany, clientEmail, internalName, internalEmail;
    friend bool operator==(const Recipients&, const Recipients&) = default;
};

// The texts are matched to the fields of Recipients by position. They share one type, so a swapped
// pair would still compile.
Recipients recipientsOf(const Project& project)
{
    return {project.clientName(), project.clientCompany(), project.clientEmail(), project.internalName(),
            project.internalEmail()};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Recipients. The separators keep empty fields visible: a client with only the name Ada prints as
// [Ada||||].
void PrintTo(const Recipients& r, std::ostream* out)
{
    *out << '[' << r.clientName.toStdString() << '|' << r.clientCompany.toStdString() << '|'
         << r.clientEmail.toStdString() << '|' << r.internalName.toStdString() << '|' << r.internalEmail.toStdString()
         << ']';
}

} // namespace

TEST_F(RecipientsTest, SetupStoresBothRecipientsTrimmed)
{
    service.updateSetup(*project, QStringLiteral(" Ada Lind "), QStringLiteral("\tAcme\n"),
                        QStringLiteral("  Ada@Acme.test\n"), QStringLiteral(" Bo "), QStringLiteral(" bo@us.test "));
    EXPECT_EQ(recipientsOf(*project), (Recipients{"Ada Lind", "Acme", "Ada@Acme.test", "Bo", "bo@us.test"}));
    EXPECT_FALSE(context.hasChanges());

    // Empty texts remove a recipient.
    service.updateSetup(*project, "", "", "", "Bo", "bo@us.test");
    EXPECT_EQ(recipientsOf(*project), (Recipients{"", "", "", "Bo", "bo@us.test"}));
    // A blank address counts as none, and two empty addresses are not treated as the same address.
    service.updateSetup(*project, "", "", " ", "", "");
    EXPECT_EQ(recipientsOf(*project), Recipients{});
}

TEST_F(RecipientsTest, SetupRefusesBadAndSharedAddressesAndKeepsTheOldValues)
{
    const Recipients stored{"Ada", "Acme", "ada@acme.test", "Bo", "bo@us.test"};
    // Stores a valid set first, so that each refusal below has old values it could wrongly
    // overwrite.
    service.updateSetup(*project, stored.clientName, stored.clientCompany, stored.clientEmail, stored.internalName,
                        stored.internalEmail);

    struct Case {
        const char* client;
        const char* internal;
        PMError expected;
    };
    // Rows with two equal but malformed addresses expect invalidEmail, so the form is checked
    // before the comparison. The comparison ignores case, outer spaces and Unicode spelling: in
    // the last row e with a combining accent matches the single character É.
    const Case cases[] = {
        {"ada acme.test", "", PMError::invalidEmail()},
        {"", "bo@us", PMError::invalidEmail()},
        {"ada@acme.test\nBcc: eve@x.test", "bo@us.test", PMError::invalidEmail()},
        {"ada@acme.test", "bo@us\t.test", PMError::invalidEmail()},
        // The internal address is checked before the two are compared.
        {"ada@acme", "bo@us", PMError::invalidEmail()},
        {"bo@us", "bo@us", PMError::invalidEmail()},
        // The same address, whichever side carries the capitals or the spaces.
        {"Ada@ACME.test", "ada@acme.test", PMError::sameAddress()},
        {"ada@acme.test", "  ADA@acme.TEST\n", PMError::sameAddress()},
        {"e\u0301lan@x.fr", "\u00C9LAN@x.fr", PMError::sameAddress()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client + std::string(" / ") + c.internal);
        // The name "New" appears in none of the stored texts, so a partial write would break the
        // comparison that follows.
        expectRefusal(c.expected, [&] { service.updateSetup(*project, "New", "New", c.client, "New", c.internal); });
        EXPECT_EQ(recipientsOf(*project), stored);
        EXPECT_FALSE(context.hasChanges());
    }
}

TEST_F(RecipientsTest, UpdateClientKeepsAndChecksTheStoredInternalRecipient)
{
    // The setters store the spaces as given. The update below passes only the client's texts, yet
    // the internal ones are expected trimmed, so updateClient cleans the stored side as well.
    project->setInternalName(QStringLiteral(" Bo "));
    project->setInternalEmail(QStringLiteral("bo@us.test "));
    context.save();

    service.updateClient(*project, QStringLiteral("Ada "), QString(), QStringLiteral(" ada@acme.test"));
    EXPECT_EQ(recipientsOf(*project), (Recipients{"Ada", "", "ada@acme.test", "Bo", "bo@us.test"}));
    expectRefusal(PMError::sameAddress(), [&] { service.updateClient(*project, "Ada", "", "BO@us.test"); });

    // An internal address that was stored some other way is refused too, even
    // when the new client address is fine.
    project->setInternalEmail(QStringLiteral("not an address"));
    context.save();
    expectRefusal(PMError::invalidEmail(), [&] { service.updateClient(*project, "Cy", "", "cy@acme.test"); });
    // Ada comes from the accepted update above; the refused one must not have stored Cy.
    EXPECT_EQ(project->clientName(), QStringLiteral("Ada"));
}

TEST_F(RecipientsTest, DerivedRecipientsReadTheStoredTexts)
{
    struct Case {
        const char *name, *company, *email;
        bool hasClient;
        const char* line;
    };
    // Any text that is not empty makes a client, even a single space, because nothing is trimmed
    // on reading. The line joins name and company with a comma and skips whichever is empty. The
    // address is not part of it, so a client known only by address has an empty line.
    const Case cases[] = {
        {"", "", "", false, ""},
        {"", "Acme", "", true, "Acme"},
        {"Ada", "", "", true, "Ada"},
        {"Ada", "Acme", "ada@acme.test", true, "Ada, Acme"},
        {"", "", "ada@acme.test", true, ""},
        {" ", "", "", true, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.company + "|" + c.email);
        // Set directly, since the service would trim the single space of the last row to nothing.
        project->setClientName(c.name);
        project->setClientCompany(c.company);
        project->setClientEmail(c.email);
        EXPECT_EQ(ProjectRecipients::hasClient(*project), c.hasClient);
        EXPECT_EQ(ProjectRecipients::clientLine(*project), QString::fromUtf8(c.line));
    }

    EXPECT_FALSE(ProjectRecipients::hasInternalRecipient(*project));
    project->setInternalName(QStringLiteral("Bo"));
    EXPECT_TRUE(ProjectRecipients::hasInternalRecipient(*project));
    // The name is cleared again so that the address alone has to make the recipient count.
    project->setInternalName(QString());
    project->setInternalEmail(QStringLiteral("bo@us.test"));
    EXPECT_TRUE(ProjectRecipients::hasInternalRecipient(*project));
}
