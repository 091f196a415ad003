/*
 * Drives the project setup sheet with key presses and button clicks, then checks what reached the
 * project, the store and the screen. A test usually stores recipients, opens the sheet through
 * ShownSheet, fills it with type(), and compares typed(), the text in the fields, with stored(),
 * the text in the project. Closing may destroy the sheet or only hide it, so the guarded pointer
 * is looked at before the sheet is used again. The store failure test builds its own container on
 * disk, because it has to reach the file from a second connection and open it again later.
 */
#include "Reports/ProjectSetupSheet.h"

#include "App/ProjectWindow.h"
#include "Board/ColumnTemplate.h"
#include "Board/PMError.h"
#include "Kit/Appearance.h"
#include "Kit/ViewHelpers.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "BoardFixture.h"
#include "ScreenshotSupport.h"

namespace {

// Holds the five texts as one value, so a single comparison covers them all and two mixed-up
// fields fail a test. The values are filled by position, so the member order must match stored(),
// typed() and the literals in the tests.
struct Recipients {
    QString clientName, clientCompany, clientEmail, internalName, internalEmail;
    friend bool operator==(const Recipients&, const Recipients&) = default;
};

// GoogleTest finds this through the namespace of Recipients and uses it when a comparison fails.
// Without it the message would show raw bytes instead of the texts.
void PrintTo(const Recipients& r, std::ostream* out)
{
    *out << '[' << r.clientName.toStdString() << '|' << r.clientCompany.toStdString() << '|'
         << r.clientEmail.toStdString() << '|' << r.internalName.toStdString() << '|' << r.internalEmail.toStdString()
         << ']';
}

Recipients stored(const Project& project)
{
    return {project.clientName(), project.clientCompany(), project.clientEmail(), project.internalName(),
            project.internalEmail()};
}

// Takes the field texts untrimmed, so outer spaces count in a comparison.
Recipients typed(const ProjectSetupSheet& sheet)
{
    return {sheet.clientNameField()->text(), sheet.clientCompanyField()->text(), sheet.clientEmailField()->text(),
            sheet.internalNameField()->text(), sheet.internalEmailField()->text()};
}

// Edits through key events instead of setText, as a user would. The Backspace is what clears the
// field: with an empty text keyClicks sends nothing, and the old value would stay.
void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void type(ProjectSetupSheet& sheet, const Recipients& r)
{
    retype(sheet.clientNameField(), r.clientName);
    retype(sheet.clientCompanyField(), r.clientCompany);
    retype(sheet.clientEmailField(), r.clientEmail);
    retype(sheet.internalNameField(), r.internalName);
    retype(sheet.internalEmailField(), r.internalEmail);
}

// Owns a sheet for one scope. The QPointer turns null if the sheet is destroyed on closing, so the
// destructor then deletes null instead of deleting the sheet twice.
struct ShownSheet {
    ShownSheet(ModelContext& context, const Project& project) : sheet(new ProjectSetupSheet(context, project))
    {
        sheet->show();
        sheet->activateWindow();
        QApplication::setActiveWindow(sheet);
        // Lets the show and activation events run before a test types or asks what is visible.
        QApplication::processEvents();
    }
    ~ShownSheet() { delete sheet.data(); }
    QPointer<ProjectSetupSheet> sheet;
};

// None of these texts has outer spaces, so trimming leaves them unchanged and they can be compared
// directly after storing.
const Recipients kSaved{"Ada Lind", "Acme", "ada@acme.test", "Bo", "bo@us.test"};

void storeSaved(BoardService& service, Project& project)
{
    service.updateSetup(project, kSaved.clientName, kSaved.clientCompany, kSaved.clientEmail, kSaved.internalName,
                        kSaved.internalEmail);
}

} // namespace

TEST(ProjectSetupSheet, StartsWithTheStoredValuesAndStoresWhatIsTypedTrimmedOnReturn)
{
    BoardFixture f;
    storeSaved(f.service, *f.project);
    ShownSheet shown(f.context, *f.project);
    ProjectSetupSheet& sheet = *shown.sheet;
    EXPECT_EQ(typed(sheet), kSaved);
    EXPECT_EQ(sheet.width(), 500);
    EXPECT_EQ(sheet.clientNameField()->placeholderText(), "Contact person");
    EXPECT_EQ(sheet.clientCompanyField()->placeholderText(), "Optional");
    EXPECT_EQ(sheet.internalNameField()->placeholderText(), "For example your manager, or the team");
    EXPECT_FALSE(sheet.errorLabel()->isVisible());

    // Every text has a space on at least one end, while the inner spaces of "Cy Moss" and "Moss &
    // Co" must survive the trimming.
    type(sheet, {" Cy Moss ", "Moss & Co ", " cy@moss.test ", " Team ", "team@us.test  "});
    // Typing changes nothing until Save.
    EXPECT_EQ(stored(*f.project), kSaved);
    // Return in the last field has to act like the Save button, which this test never clicks.
    QTest::keyClick(sheet.internalEmailField(), Qt::Key_Return);
    EXPECT_EQ(stored(*f.project), (Recipients{"Cy Moss", "Moss & Co", "cy@moss.test", "Team", "team@us.test"}));
    // No pending changes means the values were saved through the context and not only set on the
    // project object.
    EXPECT_FALSE(f.context.hasChanges());
    EXPECT_TRUE(shown.sheet.isNull() || !shown.sheet->isVisible()) << "the sheet closes after a save";
}

TEST(ProjectSetupSheet, AllFieldsEmptyIsAcceptedAndRemovesBothRecipients)
{
    BoardFixture f;
    storeSaved(f.service, *f.project);
    ShownSheet shown(f.context, *f.project);
    // Clears the five saved texts. Empty addresses must pass, although malformed ones are refused
    // in the next test.
    type(*shown.sheet, Recipients{});
    shown.sheet->saveButton()->click();
    EXPECT_TRUE(shown.sheet.isNull() || !shown.sheet->isVisible());
    EXPECT_EQ(stored(*f.project), Recipients{});
}

TEST(ProjectSetupSheet, ARefusalIsShownInRedAndLeavesTheProjectAndTheTypedValues)
{
    BoardFixture f;
    storeSaved(f.service, *f.project);
    struct Case {
        const char* client;
        const char* internal;
        PMError expected;
    };
    const Case cases[] = {
        {"ada acme.test", "", PMError::invalidEmail()},
        {"", "bo@us", PMError::invalidEmail()},
        {"ada@acme.test", " ADA@Acme.test ", PMError::sameAddress()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.client) + " / " + c.internal);
        ShownSheet shown(f.context, *f.project);
        ProjectSetupSheet& sheet = *shown.sheet;
        const Recipients attempt{"New", "New Co", c.client, "New", c.internal};
        type(sheet, attempt);
        sheet.saveButton()->click();
        // The reference sheet would dangle if the click had destroyed the sheet, so this has to
        // stop the test before the reference is used.
        ASSERT_FALSE(shown.sheet.isNull());
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.errorMessage(), c.expected.sentence());
        EXPECT_TRUE(sheet.errorLabel()->isVisible());
        EXPECT_EQ(sheet.errorLabel()->text(), c.expected.sentence());
        EXPECT_EQ(sheet.errorLabel()->palette().color(QPalette::WindowText), problemColour());
        EXPECT_EQ(stored(*f.project), kSaved);
        // The refused text stays exactly as typed, including the spaces around the third case's
        // internal address.
        EXPECT_EQ(typed(sheet), attempt);
    }
}

TEST(ProjectSetupSheet, CancelAndEscapeCloseWithoutSaving)
{
    BoardFixture f;
    // The project has no recipients here, so a save by either way of closing would show up as
    // kSaved instead of five empty texts.
    for (const bool escape : {false, true}) {
        ShownSheet shown(f.context, *f.project);
        type(*shown.sheet, kSaved);
        if (escape)
            QTest::keyClick(shown.sheet->clientNameField(), Qt::Key_Escape);
        else
            shown.sheet->cancelButton()->click();
        EXPECT_TRUE(shown.sheet.isNull() || !shown.sheet->isVisible());
        EXPECT_EQ(stored(*f.project), Recipients{});
    }
}

TEST(ProjectSetupSheet, AStoreThatCannotSaveLeavesTheProjectAsItWasAndKeepsWhatWasTyped)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("store.sqlite"));
    auto container = std::make_unique<ModelContainer>(path);
    ModelContext& context = container->mainContext();
    BoardService service(context);
    Project* project = service.createProject(QStringLiteral("Atlas"), QStringLiteral("ATL"), Instant::now(),
                                             ColumnTemplate::standard());
    // Has to come before the trigger below, which would refuse this update too.
    storeSaved(service, *project);
    {
        // Another program makes every change to a project fail, as a full disk would.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        // A trigger belongs to the database file, so it also fires for the container's own
        // connection. RAISE(ABORT) makes the updating statement fail with an error.
        ASSERT_EQ(sqlite3_exec(other,
                               "CREATE TRIGGER refuse BEFORE UPDATE ON \"Project\" "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);
    }

    ShownSheet shown(context, *project);
    ProjectSetupSheet& sheet = *shown.sheet;
    const Recipients attempt{"Cy", "Moss", "cy@moss.test", "Team", "team@us.test"};
    type(sheet, attempt);
    sheet.saveButton()->click();
    ASSERT_FALSE(shown.sheet.isNull());
    ASSERT_TRUE(sheet.errorMessage().has_value());
    EXPECT_FALSE(sheet.errorMessage()->isEmpty());
    EXPECT_TRUE(sheet.errorLabel()->isVisible());
    // The project must be back at the old values with nothing pending. Changes left in the context
    // would be written by the next successful save.
    EXPECT_EQ(stored(*project), kSaved);
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(typed(sheet), attempt);

    // Nothing of the refused values rides along with a later save.
    project->setName(QStringLiteral("Atlas 2"));
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        // Without this the rename would be refused just like the recipients were.
        sqlite3_exec(other, "DROP TRIGGER refuse", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    context.save();
    // Copied before the container goes, so the project can be looked up again in a new container
    // and its values come from the file, not from memory.
    const QUuid id = project->id();
    container.reset();
    auto reopened = std::make_unique<ModelContainer>(path);
    Project* again = reopened->mainContext().object<Project>(id);
    ASSERT_NE(again, nullptr);
    // Shows that the later save did reach the file, so the old recipients below are not just the
    // result of another failed save.
    EXPECT_EQ(again->name(), "Atlas 2");
    EXPECT_EQ(stored(*again), kSaved);
}

TEST(ProjectSetupSheet, TheProjectWindowsEntryOpensOneSheetForItsProject)
{
    BoardFixture f;
    storeSaved(f.service, *f.project);
    ProjectWindow window(f.context, *f.project);
    window.resize(1300, 800);
    window.show();
    QApplication::processEvents();
    QAction* entry = nullptr;
    for (QAction* action : window.toolbar()->actions()) {
        if (action->iconText() == "Project setup")
            entry = action;
    }
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    ProjectSetupSheet* sheet = window.projectSetupSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(typed(*sheet), kSaved);
    // A second trigger while the sheet is open must keep the same sheet instead of opening
    // another.
    entry->trigger();
    EXPECT_EQ(window.projectSetupSheet(), sheet);
    sheet->reject();
    QApplication::processEvents();
    EXPECT_EQ(window.projectSetupSheet(), nullptr);
}

TEST(ProjectSetupSheet, Screenshot)
{
    if (shotFolder().isEmpty())
        GTEST_SKIP() << "set VENDRIMO_SCREENSHOTS to a folder to take the pictures";
    applyAppearance(*qApp);
    BoardFixture f;
    ShownSheet empty(f.context, *f.project);
    saveShot(empty.sheet, QStringLiteral("project-setup-empty"));
    // The internal address differs from the client's only in letter case, so the click is refused
    // and the second picture shows the error.
    type(*empty.sheet, {"Ada Lind", "Acme Logistics GmbH", "ada@acme.test", "Bo", "ADA@acme.test"});
    empty.sheet->saveButton()->click();
    saveShot(empty.sheet, QStringLiteral("project-setup-refused"));
}
