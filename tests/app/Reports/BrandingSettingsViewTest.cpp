/*
 * Drives the branding form through keystrokes, clicks and picked files, then reads back from
 * BrandingStore what was stored. Input files go into a temporary folder, while the settings entry
 * is shared by the tests and has to be cleared before each one. The logo tests hand raw bytes to
 * LogoImport::pngData and decode the result to judge its size, pixels and colours. The last tests
 * put an unreadable file or a size limit in the way of the settings and follow the alert the form
 * raises, in one case through the whole main window.
 */
#include "Reports/BrandingSettingsView.h"

#include "App/MainWindow.h"
#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Kit/ErrorAlert.h"
#include "Model/FileWrite.h"
#include "Reports/BrandingStore.h"
#include "Reports/LogoImport.h"
#include "Reports/ReportsSheet.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>
#include <optional>
#include <zlib.h>

#include "BoardFixture.h"
#include "DeviceInPlace.h"
#include "DiskLimits.h"
#include "FifoInPlace.h"

namespace {

// googletest builds a new fixture object for each test, so the folder and its files last for one
// test, but the stored settings outlive it.
class BrandingForm : public ::testing::Test {
protected:
    // Removes only the branding entry and leaves other settings alone. The sync writes the removal
    // out at once, so a reader that opens the settings separately does not find the previous
    // test's branding.
    void SetUp() override
    {
        QSettings settings(QStringLiteral("Vendrimo"), QStringLiteral("Vendrimo"));
        settings.remove(BrandingStore::settingsKey);
        settings.sync();
        ASSERT_TRUE(folder.isValid());
    }

    // The format decides how the image is encoded, not the suffix of the name. A failed save is
    // reported but the path is still returned, so the test goes on and fails again where the file
    // is used.
    QString writeImage(const QString& name, const QSize& size, const char* format)
    {
        // RGB32 has no transparency, so the same image can be written as JPEG as well as PNG.
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(0x25, 0x63, 0xEB));
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    // Writes the bytes as they are, so a name can promise an image that the content is not. The
    // file is closed when the function returns, which flushes it before the caller opens the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Reads the entry as raw text, past BrandingStore, so a test can tell a missing entry from one
    // that is there but cannot be parsed. A missing entry gives an empty string.
    static QString storedText()
    {
        QSettings settings(QStringLiteral("Vendrimo"), QStringLiteral("Vendrimo"));
        return settings.value(BrandingStore::settingsKey).toString();
    }

    // The form, in the Reports sheet and in Edit ▸ Settings…, over a settings
    // file too large to be read or a pipe in its place.
    void expectSetAsideFileNamed(bool pipe);

    QTemporaryDir folder;
};

// Decodes the PNG and gives its size in pixels. No PNG gives the invalid size QSize(), and bytes
// that do not decode give 0 by 0, so neither can pass for a real logo.
QSize pngSize(const std::optional<QByteArray>& png) { return png ? QImage::fromData(*png, "PNG").size() : QSize(); }

} // namespace

TEST_F(BrandingForm, FirstLaunchShowsAnEmptyForm)
{
    BrandingSettingsView form;
    form.show();
    EXPECT_EQ(form.size(), QSize(480, 400));
    EXPECT_TRUE(form.preparedByField()->text().isEmpty());
    EXPECT_EQ(form.preparedByField()->placeholderText(), "Your name");
    EXPECT_EQ(form.organisationField()->placeholderText(), "Your business name");
    EXPECT_EQ(form.contactField()->placeholderText(), "Email, phone or website");
    EXPECT_FALSE(form.preview()->showsImage());
    EXPECT_EQ(form.chooseButton()->text(), QString::fromUtf8("Choose logo\u2026"));
    EXPECT_FALSE(form.removeButton()->isVisible());
    EXPECT_EQ(form.findChild<QLabel*>("creditFooter")->text(), "Every report also says \"Created with Vendrimo\".");
    // Showing the form stores nothing.
    EXPECT_TRUE(storedText().isEmpty());
}

TEST_F(BrandingForm, TypingStoresAtOnceAndANewFormShowsIt)
{
    int changes = 0;
    {
        BrandingSettingsView form([&] { ++changes; });
        form.show();
        QTest::keyClicks(form.preparedByField(), "Ada");
        QTest::keyClicks(form.organisationField(), " Acme ");
        // The callback runs once per keystroke: 3 for "Ada" and 6 for " Acme " with its two spaces
        // make 9.
        EXPECT_EQ(changes, 9);
        EXPECT_EQ(BrandingStore::load(), (ReportBranding{"Ada", " Acme ", "", std::nullopt}));
    }
    // The first form is gone by now, so its texts can only come from the store. The spaces around
    // "Acme" must come back untrimmed.
    BrandingSettingsView reopened;
    EXPECT_EQ(reopened.preparedByField()->text(), "Ada");
    EXPECT_EQ(reopened.organisationField()->text(), " Acme ");
}

TEST_F(BrandingForm, UnreadableStoredDataShowsEmptyAndIsReplacedByTheFirstEdit)
{
    {
        // The inner scope destroys this QSettings, and so writes its value out, before the form
        // loads.
        QSettings settings(QStringLiteral("Vendrimo"), QStringLiteral("Vendrimo"));
        settings.setValue(BrandingStore::settingsKey, QStringLiteral("{not json"));
    }
    BrandingSettingsView form;
    form.show();
    EXPECT_TRUE(form.preparedByField()->text().isEmpty());
    // Showing the form must leave the unreadable text in place; only an edit may replace it.
    EXPECT_EQ(storedText(), "{not json");
    QTest::keyClicks(form.contactField(), "x");
    EXPECT_EQ(BrandingStore::load(), (ReportBranding{"", "", "x", std::nullopt}));
}

TEST_F(BrandingForm, TwoOpenFormsDoNotUndoEachOther)
{
    BrandingSettingsView settingsWindow;
    BrandingSettingsView reportsSheet;
    settingsWindow.show();
    reportsSheet.show();
    QTest::keyClicks(settingsWindow.preparedByField(), "Ada");
    QTest::keyClicks(reportsSheet.organisationField(), "Acme");
    reportsSheet.importLogo(writeImage("logo.png", {40, 20}, "PNG"));
    // This edit comes from the form that was opened before the organisation and the logo were
    // stored. If it wrote back the values it had loaded at the start, both would be lost.
    QTest::keyClicks(settingsWindow.contactField(), "a@b.c");
    const ReportBranding stored = BrandingStore::load();
    EXPECT_EQ(stored.preparedBy, "Ada");
    EXPECT_EQ(stored.organisation, "Acme");
    EXPECT_EQ(stored.contact, "a@b.c");
    EXPECT_EQ(pngSize(stored.logoPNG), QSize(40, 20));
}

TEST_F(BrandingForm, ALargeJpegIsStoredAsA600PixelPng)
{
    BrandingSettingsView form;
    form.show();
    form.importLogo(writeImage("wide.jpg", {3000, 1000}, "JPEG"));
    const ReportBranding stored = BrandingStore::load();
    ASSERT_TRUE(stored.logoPNG);
    EXPECT_TRUE(stored.logoPNG->startsWith("\x89PNG"));
    // The longer side is brought down to 600, a factor of 5, so 3000 by 1000 becomes 600 by 200.
    EXPECT_EQ(pngSize(stored.logoPNG), QSize(600, 200));
    EXPECT_TRUE(form.preview()->showsImage());
    EXPECT_EQ(form.chooseButton()->text(), QString::fromUtf8("Change logo\u2026"));
    EXPECT_TRUE(form.removeButton()->isVisible());
}

TEST_F(BrandingForm, PickingThroughTheOpenPanel)
{
    BrandingSettingsView form;
    form.show();
    const QString path = writeImage("tall.png", {100, 900}, "PNG");
    QTest::mouseClick(form.chooseButton(), Qt::LeftButton);
    // The click returns while the panel is still open, so the test can look it up by its object
    // name and work it like a user.
    auto* panel = form.findChild<QFileDialog*>("logoPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    panel->selectFile(path);
    QTest::keyClick(panel, Qt::Key_Return);
    // Here the height is the longer side: 900 becomes 600, and 100 becomes 66.7, rounded to 67.
    EXPECT_EQ(pngSize(BrandingStore::load().logoPNG), QSize(67, 600));
}

TEST_F(BrandingForm, AFileThatIsNoImageKeepsTheOldLogo)
{
    BrandingSettingsView form;
    form.show();
    form.importLogo(writeImage("logo.png", {40, 20}, "PNG"));
    // Kept for comparison, since each refused file below must leave exactly these bytes stored.
    const auto logo = BrandingStore::load().logoPNG;
    ASSERT_TRUE(logo);

    // A pipe with no writer and a device whose bytes never end are refused
    // at once, as a folder is.
    const FifoInPlace fifo(folder.filePath("pipe.png"));
    ASSERT_TRUE(fifo.made());
    const DeviceInPlace device(folder.filePath("zero.png"));
    ASSERT_TRUE(device.made());
    // Text under an image's name, an empty file, a missing one, a folder, a pipe and an endless
    // device must all end in the same message.
    const QString unreadable[] = {
        writeFile("notes.png", "these are notes, not pixels"),
        writeFile("empty.jpg", {}),
        folder.filePath("missing.png"),
        folder.path(),
        fifo.path(),
        device.path(),
    };
    for (const QString& path : unreadable) {
        SCOPED_TRACE(path.toStdString());
        form.importLogo(path);
        EXPECT_EQ(form.problem(), QString("That file could not be read as an image."));
        EXPECT_TRUE(form.problemLabel()->isVisible());
        EXPECT_EQ(BrandingStore::load().logoPNG, logo);
    }
    // Opening a pipe for reading normally blocks until someone opens it for writing, so a plain
    // open would have frozen the form.
    EXPECT_FALSE(fifo.waited()) << "the form waited on the pipe";

    // Remove keeps the problem text; the next good pick clears it.
    QTest::mouseClick(form.removeButton(), Qt::LeftButton);
    EXPECT_FALSE(BrandingStore::load().logoPNG);
    EXPECT_FALSE(form.preview()->showsImage());
    EXPECT_EQ(form.chooseButton()->text(), QString::fromUtf8("Choose logo\u2026"));
    EXPECT_TRUE(form.problemLabel()->isVisible());

    form.importLogo(writeImage("again.png", {30, 30}, "PNG"));
    EXPECT_FALSE(form.problem());
    EXPECT_FALSE(form.problemLabel()->isVisible());
    EXPECT_TRUE(form.preview()->showsImage());
}

namespace {

// Builds one PNG chunk: the length, the four-letter type, the data and a CRC, with both numbers
// written high byte first. The length counts the data alone, so an empty IEND has length 0,
// although its CRC still covers the four type letters. The type must have at least four
// characters, because exactly four are read.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const quint32 length = quint32(data.size());
    chunk.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    QByteArray body = QByteArray(type, 4) + data;
    chunk.append(body);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    chunk.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return chunk;
}

} // namespace

TEST(LogoImport, ScalesDownNeverUpAndRefusesHugeImages)
{
    QImage small(120, 40, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // 120 by 40 is already below 600 and keeps its size; with a limit of 60 it is halved to 60 by
    // 20.
    EXPECT_EQ(pngSize(LogoImport::pngData(bytes, 600)), QSize(120, 40));
    EXPECT_EQ(pngSize(LogoImport::pngData(bytes, 60)), QSize(60, 20));

    // A small file that claims 40000 by 40000 pixels: decoding it whole would
    // need gigabytes, so it is refused instead of read.
    QByteArray header;
    for (quint32 side : {40000u, 40000u})
        header.append(char(side >> 24)).append(char(side >> 16)).append(char(side >> 8)).append(char(side));
    // The length is given because the literal contains zero bytes, at which a plain append would
    // stop. With the two 4-byte sides this makes the 13 bytes that an IHDR chunk holds.
    header.append("\x08\x02\x00\x00\x00", 5);
    // qCompress puts a 4-byte length before the zlib stream, and mid(4) drops it because IDAT
    // holds the bare stream. The chunks carry correct CRCs, so the refusal does not come from a
    // damaged checksum.
    const QByteArray bomb = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
                            + pngChunk("IDAT", qCompress(QByteArray(1 << 16, '\0')).mid(4)) + pngChunk("IEND", {});
    EXPECT_FALSE(LogoImport::pngData(bomb, 600));

    EXPECT_FALSE(LogoImport::pngData({}, 600));
    EXPECT_FALSE(LogoImport::pngData("GIF89a but not really", 600));
}

// A stored logo is its pixels and colours, whatever notes the picked file
// carried: the largest, 600 pixels a side of 16-bit colour that does not
// compress, stays within the logo's bound, so the settings file stays within
// its own.
TEST(LogoImport, KeepsThePixelsAndTheirColoursOnly)
{
    QImage noise(600, 600, QImage::Format_RGBA64);
    // The fixed seed gives the same noise in each run. A row takes 600 × 8 = 4800 bytes, filled as
    // 1200 random 32-bit words.
    QRandomGenerator random(88);
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.bytesPerLine() / 4);
    // Half a million random letters, enough to show in the size of the logo if the text were
    // carried over.
    QString note;
    for (int i = 0; i < 500'000; ++i)
        note += QChar(u'a' + random.bounded(26));
    noise.setText(QStringLiteral("Comment"), note);
    noise.setColorSpace(QColorSpace::DisplayP3);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(noise.save(&buffer, "PNG"));

    const auto png = LogoImport::pngData(bytes, 600);
    ASSERT_TRUE(png);
    EXPECT_LE(png->size(), ReportBranding::maxLogoBytes);
    const QImage stored = QImage::fromData(*png, "PNG");
    EXPECT_TRUE(stored.text().isEmpty());
    // The colour space has to survive, because the same pixel numbers mean other colours in
    // another space.
    EXPECT_EQ(stored.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    // Both sides are brought to one format first, since the decoder may choose another and images
    // of different formats never compare equal.
    EXPECT_EQ(stored.convertToFormat(QImage::Format_RGBA64), noise.convertToFormat(QImage::Format_RGBA64));
}

namespace {

// The alert shown now, over whichever window, once it has come up.
QMessageBox* shownAlert()
{
    // Keeps the event loop running while it looks, because the alert may come up only after the
    // call that caused it has returned. Boxes with another text are passed over, and the result is
    // null if none appears in time.
    QMessageBox* shown = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box && box->isVisible() && box->text() == ErrorAlert::title)
                shown = box;
        }
        return shown != nullptr;
    });
    return shown;
}

// The QPointer is set before the click because closing may delete the box. It then turns null, so
// a deleted box and a hidden one both count as dismissed.
void dismiss(QMessageBox* alert)
{
    const QPointer<QMessageBox> shown = alert;
    QTest::mouseClick(alert->defaultButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }));
}

} // namespace

// Spoils the settings file first, then builds the main window and visits the form in both places.
// A failed ASSERT leaves only this function, so the caller still goes on to its next case.
void BrandingForm::expectSetAsideFileNamed(bool pipe)
{
    // Lives to the end of the function, so the pipe's helper outlasts the windows created below
    // it. Whether it holds a value also selects the closing checks.
    std::optional<FifoInPlace> fifo;
    if (pipe) {
        // The settings folder may not exist yet, and a pipe cannot be made without its parent
        // folder.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(BrandingStore::settingsPath()).absolutePath()));
        fifo.emplace(BrandingStore::settingsPath());
        ASSERT_TRUE(fifo->made());
    } else {
        // Saving comes first because resize needs an existing file; it then grows that file to one
        // byte past the limit.
        ASSERT_EQ(BrandingStore::save({"Ada", "", "", std::nullopt}), std::nullopt);
        ASSERT_TRUE(QFile::resize(BrandingStore::settingsPath(), BrandingStore::maxFileBytes + 1));
    }
    const std::optional<QString> setAside = BrandingStore::setAside();
    ASSERT_TRUE(setAside);
    EXPECT_TRUE(setAside->startsWith(QString::fromUtf8("\u201CVendrimo.conf\u201D in the folder ")));
    BoardFixture f;
    MainWindow window(f.context);
    window.resize(1024, 700);
    window.show();
    auto* project = qobject_cast<ProjectWindow*>(window.rootView()->projectView());
    ASSERT_NE(project, nullptr);

    // The form in a window, its alert over it: the sentence is read, and an
    // edit says it was not kept.
    const auto expectNamedOver = [&](QWidget* formWindow) {
        auto* form = formWindow->findChild<BrandingSettingsView*>();
        ASSERT_NE(form, nullptr);
        QMessageBox* alert = shownAlert();
        ASSERT_NE(alert, nullptr) << "no alert is shown";
        EXPECT_EQ(alert->parentWidget()->window(), formWindow);
        EXPECT_EQ(alert->informativeText(), *setAside);
        EXPECT_EQ(form->branding(), ReportBranding{});
        // The first alert has to be gone before the edit, or the next search would find it again
        // and take it for the edit's own.
        dismiss(alert);

        QTest::keyClicks(form->contactField(), "x");
        alert = shownAlert();
        ASSERT_NE(alert, nullptr) << "an edit that was not saved shows no alert";
        EXPECT_TRUE(alert->informativeText().startsWith(QStringLiteral("The branding was not saved. ")));
        dismiss(alert);
    };

    QAction* reports = nullptr;
    for (QAction* action : project->toolbar()->actions())
        if (action->iconText() == "Reports")
            reports = action;
    ASSERT_NE(reports, nullptr);
    reports->trigger();
    ReportsSheet* sheet = project->reportsSheet();
    ASSERT_NE(sheet, nullptr);
    QPushButton* brandingButton = nullptr;
    for (QPushButton* button : sheet->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Branding\u2026"))
            brandingButton = button;
    ASSERT_NE(brandingButton, nullptr);
    QTest::mouseClick(brandingButton, Qt::LeftButton);
    QDialog* branding = sheet->brandingSheet();
    ASSERT_NE(branding, nullptr);
    expectNamedOver(branding);
    // Both sheets are closed, the inner one first, before the settings window shows the form a
    // second time.
    branding->reject();
    sheet->reject();

    QAction* settings = window.findChild<QAction*>("settingsAction");
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    QPointer<SettingsWindow> settingsWindow = window.showSettings();
    expectNamedOver(settingsWindow);
    settingsWindow->close();

    if (fifo) {
        EXPECT_FALSE(fifo->waited()) << "the window waited on the pipe";
        EXPECT_TRUE(fifo->isStillAPipe());
    } else {
        EXPECT_EQ(QFileInfo(BrandingStore::settingsPath()).size(), BrandingStore::maxFileBytes + 1);
        // Removed by hand, so that the next case and later tests do not meet the oversized file.
        QFile::remove(BrandingStore::settingsPath());
    }
}

// A settings file set aside unread, because it is too large or because a pipe
// stands in its place (whose read held the window for good), is named as soon
// as the branding form is shown, wherever it is placed (it raises the alert
// while it is built, before it has a window): in the Reports sheet's
// Branding… and in Edit ▸ Settings…. An edit then says it was not saved, and
// the file stays as it is.
TEST_F(BrandingForm, ASettingsFileSetAsideIsNamedWhereverTheFormIsShown)
{
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a pipe" : "too large");
        expectSetAsideFileNamed(pipe);
    }
}

// An edit that cannot be stored says why in the form's alert and stays in the
// form; what was stored before stays stored, and the next edit that can be
// stored takes the whole field.
TEST_F(BrandingForm, AnEditThatCannotBeStoredSaysWhy)
{
    // The 10,000 bytes stand in for a logo and need not be a real PNG. They make the settings
    // outgrow the 4096-byte limit below, although the edit itself is one letter.
    const ReportBranding old{"Ada", "", "", QByteArray(10'000, 'p')};
    ASSERT_EQ(BrandingStore::save(old), std::nullopt);
    int changes = 0;
    BrandingSettingsView form([&] { ++changes; });
    form.show();
    {
        // The limit holds only inside this block, so the second edit can be stored again.
        FileSizeLimit limit(4096);
        QTest::keyClicks(form.contactField(), "x");
    }
    EXPECT_EQ(form.errorAlert()->pending(), QStringLiteral("The branding was not saved. ")
                                                + saveFailure(BrandingStore::settingsPath(), fileTooLarge()));
    ASSERT_NE(form.errorAlert()->alert(), nullptr);
    EXPECT_TRUE(form.errorAlert()->alert()->isVisible());
    EXPECT_EQ(form.contactField()->text(), "x");
    // The callback reports stored changes only, so the failed edit does not count.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(BrandingStore::load(), old);

    form.errorAlert()->alert()->accept();
    QTest::keyClicks(form.contactField(), "y");
    // The field holds "xy" by now, and one successful store brings in the letter that failed
    // before.
    EXPECT_EQ(BrandingStore::load(), (ReportBranding{"Ada", "", "xy", old.logoPNG}));
    EXPECT_EQ(changes, 1);
}
