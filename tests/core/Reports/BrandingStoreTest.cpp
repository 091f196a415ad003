#include "Reports/BrandingStore.h"

#include "Model/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>

#include <cerrno>
#include <gtest/gtest.h>

#include "DeviceInPlace.h"
#include "DiskLimits.h"
#include "FifoInPlace.h"
#include "FileRights.h"

namespace {

class BrandingStoreTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(BrandingStore::settingsPath()); }

    // What Qt's settings read from the file, as earlier versions stored it.
    static QSettings settings() { return QSettings(QStringLiteral("Vendrimo"), QStringLiteral("Vendrimo")); }
    static QByteArray fileBytes()
    {
        QFile file(BrandingStore::settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(BrandingStore::settingsPath()).absolutePath());
        QFile file(BrandingStore::settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QString notSaved(const QString& reason)
    {
        return QStringLiteral("The branding was not saved. ") + saveFailure(BrandingStore::settingsPath(), reason);
    }
};

// The bytes this process has read from files so far.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

const ReportBranding awkward{QString::fromUtf8("Ada \"The\" Lovelace \\ Co; a=b, c"),
                             QString::fromUtf8("Zoë & 株式会社 🚀"), QStringLiteral("  @mail\t "),
                             QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10)};

} // namespace

TEST_F(BrandingStoreTest, NothingStoredGivesTheEmptyBranding) { EXPECT_EQ(BrandingStore::load(), ReportBranding{}); }

TEST_F(BrandingStoreTest, TheFileIsQtsSettingsFile) { EXPECT_EQ(BrandingStore::settingsPath(), settings().fileName()); }

// Whatever its texts hold, a record comes back as it went, and both ways
// through Qt's settings: files of earlier versions load, and this version's
// files read as the record's JSON.
TEST_F(BrandingStoreTest, RecordsTravelThroughQtsSettingsFormatBothWays)
{
    for (const ReportBranding& record :
         {awkward, ReportBranding{"Ada", "", "", std::nullopt}, ReportBranding{"", "", "", std::nullopt}}) {
        SCOPED_TRACE(record.preparedBy.toStdString());
        EXPECT_EQ(BrandingStore::save(record), std::nullopt);
        EXPECT_EQ(BrandingStore::load(), record);
        EXPECT_EQ(ReportBranding::fromJson(settings().value(BrandingStore::settingsKey).toString().toUtf8()), record);

        QFile::remove(BrandingStore::settingsPath());
        settings().setValue(BrandingStore::settingsKey, QString::fromUtf8(record.toJson()));
        EXPECT_EQ(BrandingStore::load(), record);
        QFile::remove(BrandingStore::settingsPath());
    }
    // Bytes set by hand load too.
    settings().setValue(BrandingStore::settingsKey, awkward.toJson());
    EXPECT_EQ(BrandingStore::load(), awkward);
}

TEST_F(BrandingStoreTest, ASaveKeepsWhatElseTheFileHolds)
{
    {
        QSettings other = settings();
        other.setValue(QStringLiteral("window/geometry"), QStringLiteral("1,2,3"));
        other.setValue(QStringLiteral("theme"), QStringLiteral("dark"));
    }
    EXPECT_EQ(BrandingStore::save({"Ada", "Acme", "", std::nullopt}), std::nullopt);
    EXPECT_EQ(BrandingStore::save({"Grace", "Acme", "", std::nullopt}), std::nullopt);
    EXPECT_EQ(BrandingStore::load(), (ReportBranding{"Grace", "Acme", "", std::nullopt}));
    EXPECT_EQ(fileBytes().count(BrandingStore::settingsKey.toLatin1() + '='), 1);
    QSettings reread = settings();
    EXPECT_EQ(reread.value(QStringLiteral("window/geometry")).toString(), "1,2,3");
    EXPECT_EQ(reread.value(QStringLiteral("theme")).toString(), "dark");
}

TEST_F(BrandingStoreTest, UnusableDataLoadsEmptyAndStaysUntilTheNextSave)
{
    settings().setValue(BrandingStore::settingsKey, QStringLiteral("{\"preparedBy\":\"A\"}"));
    const QByteArray unusable = fileBytes();
    EXPECT_EQ(BrandingStore::load(), ReportBranding{});
    EXPECT_EQ(fileBytes(), unusable);
    // A list is no record either.
    settings().setValue(BrandingStore::settingsKey, QStringList{"{", "}"});
    EXPECT_EQ(BrandingStore::load(), ReportBranding{});

    const BrandingStore::Update update = BrandingStore::update([](ReportBranding& b) { b.contact = "x"; });
    EXPECT_EQ(update.failure, std::nullopt);
    EXPECT_EQ(BrandingStore::load(), (ReportBranding{"", "", "x", std::nullopt}));
}

TEST_F(BrandingStoreTest, EditsFromTwoCopiesDoNotUndoEachOther)
{
    // Two forms opened on the same stored record, each editing its own field.
    BrandingStore::save({"Ada", "Acme", "", std::nullopt});
    BrandingStore::update([](ReportBranding& b) { b.preparedBy = "Grace"; });
    BrandingStore::update([](ReportBranding& b) { b.logoPNG = QByteArray("png"); });
    EXPECT_EQ(BrandingStore::load(), (ReportBranding{"Grace", "Acme", "", QByteArray("png")}));
}

// A save that cannot be written whole says why and keeps the record stored
// before it, file and all; the edit it carried is handed back unstored.
TEST_F(BrandingStoreTest, ASaveThatCannotBeWrittenSaysWhyAndKeepsTheOldRecord)
{
    const ReportBranding old{"Ada", "Acme", "", std::nullopt};
    const ReportBranding withLogo{"Ada", "Acme", "", QByteArray(10'000, 'p')};
    const auto expected = [](const QString& reason) { return notSaved(reason); };
    const auto entries = [] {
        QStringList names = QFileInfo(BrandingStore::settingsPath())
                                .dir()
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("filler"));
        return names;
    };

    ASSERT_EQ(BrandingStore::save(old), std::nullopt);
    const QByteArray stored = fileBytes();
    {
        FileSizeLimit limit(4096);
        const BrandingStore::Update update =
            BrandingStore::update([&](ReportBranding& b) { b.logoPNG = withLogo.logoPNG; });
        EXPECT_EQ(update.failure, expected(fileTooLarge()));
        EXPECT_EQ(update.branding, withLogo);
    }
    EXPECT_EQ(fileBytes(), stored);
    EXPECT_EQ(entries(), QStringList({QStringLiteral("Vendrimo.conf")}));

    SmallFileSystem disk(QStringLiteral("128k"));
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a file system of its own is not allowed here";
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.path()));
    for (const qint64 left : {0, 4096}) {
        SCOPED_TRACE(left);
        ASSERT_EQ(BrandingStore::save(old), std::nullopt);
        const QByteArray before = fileBytes();
        disk.fill(left);
        EXPECT_EQ(BrandingStore::save(withLogo), expected(noSpaceLeft()));
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(BrandingStore::load(), old);
        EXPECT_EQ(entries(), QStringList({QStringLiteral("Vendrimo.conf")}));
        QFile::remove(disk.filePath(QStringLiteral("filler")));
    }
    qputenv("XDG_CONFIG_HOME", configHome);
}

// The largest record this application writes (the largest logo and three
// line fields full of what takes the most bytes to write) reads whole; a file
// of exactly the bound reads too.
TEST_F(BrandingStoreTest, TheLargestFileThisApplicationWritesReadsWhole)
{
    QByteArray logo(ReportBranding::maxLogoBytes, Qt::Uninitialized);
    QRandomGenerator(88).fillRange(reinterpret_cast<quint32*>(logo.data()), logo.size() / 4);
    const QString field(32'767, QChar(u'\x01'));
    const ReportBranding largest{field, field, field, logo};
    ASSERT_EQ(BrandingStore::save(largest), std::nullopt);
    const qint64 size = QFileInfo(BrandingStore::settingsPath()).size();
    EXPECT_LE(size, BrandingStore::maxFileBytes);
    EXPECT_GT(size, BrandingStore::maxFileBytes - 1'100'000) << "the bound sits just above the largest file";
    EXPECT_EQ(BrandingStore::load(), largest);
    EXPECT_EQ(BrandingStore::setAside(), std::nullopt);
}

// A file past the bound is none this application wrote: it is never read,
// not even in part, and never replaced, so whatever else it holds stays; the
// reports carry no branding and the user reads why and what to do. Its head
// holds a record, which a read would find.
TEST_F(BrandingStoreTest, AFilePastTheBoundIsSetAsideUnreadAndKept)
{
    const ReportBranding ada{"Ada", "Acme", "", std::nullopt};
    ASSERT_EQ(BrandingStore::save(ada), std::nullopt);
    const QByteArray head = fileBytes() + "\n[window]\ngeometry=1\n";
    for (const qint64 size : {BrandingStore::maxFileBytes, BrandingStore::maxFileBytes + 1}) {
        SCOPED_TRACE(size);
        const bool past = size > BrandingStore::maxFileBytes;
        writeFile(head);
        // Sparse: it takes no room, and reads in no time whatever its size,
        // so only the count of bytes read tells whether it was read.
        ASSERT_TRUE(QFile::resize(BrandingStore::settingsPath(), size));
        const QByteArray before = fileBytes();

        const qint64 readBefore = bytesRead();
        EXPECT_EQ(BrandingStore::load(), past ? ReportBranding{} : ada);
        if (past) {
            const QString unread = QString::fromUtf8("\u201CVendrimo.conf\u201D in the folder \u201C")
                                   + QDir::toNativeSeparators(QFileInfo(BrandingStore::settingsPath()).absolutePath())
                                   + QString::fromUtf8("\u201D is larger than branding settings can be, so it was "
                                                       "left as it is, unread.");
            EXPECT_EQ(BrandingStore::setAside(),
                      unread + " Reports carry no branding until it is moved out of that folder.");
            const BrandingStore::Update update = BrandingStore::update([](ReportBranding& b) { b.contact = "x"; });
            EXPECT_EQ(update.failure,
                      "The branding was not saved. " + unread + " Move it out of that folder to save the branding.");
            EXPECT_LT(bytesRead() - readBefore, 64 * 1024) << "the file was read";
            EXPECT_EQ(fileBytes(), before);
        } else {
            EXPECT_GE(bytesRead() - readBefore, size);
            EXPECT_EQ(BrandingStore::setAside(), std::nullopt);
        }
    }
}

// A pipe, a device or a folder where the settings file belongs is set aside
// like a file past the bound: never read (a pipe with no writer would hold
// the window for good), never replaced, and named as what it is with what to
// do. The reports carry no branding meanwhile. Each stands in the test's own
// folder, and the save is tried only once it was set aside, so a save that
// replaced it would replace only what the test made.
TEST_F(BrandingStoreTest, APipeADeviceOrAFolderInTheFilesPlaceIsSetAsideUnread)
{
    const QString path = BrandingStore::settingsPath();
    const auto unread = [&](const char* what) {
        return QString::fromUtf8("\u201CVendrimo.conf\u201D in the folder \u201C")
               + QDir::toNativeSeparators(QFileInfo(path).absolutePath())
               + QString::fromUtf8("\u201D could not be read. It is a %1, not a file.").arg(QLatin1String(what));
    };
    const auto expectSetAside = [&](const char* what) {
        EXPECT_EQ(BrandingStore::load(), ReportBranding{});
        ASSERT_EQ(BrandingStore::setAside(),
                  unread(what) + " Reports carry no branding until it is moved out of that folder.");
        // A stale errno is not taken for the reason.
        errno = ENOENT;
        const BrandingStore::Update update = BrandingStore::update([](ReportBranding& b) { b.contact = "x"; });
        EXPECT_EQ(update.failure,
                  "The branding was not saved. " + unread(what) + " Move it out of that folder to save the branding.");
    };
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        SCOPED_TRACE("a pipe");
        const FifoInPlace fifo(path);
        ASSERT_TRUE(fifo.made());
        expectSetAside("pipe");
        EXPECT_FALSE(fifo.waited()) << "the pipe was waited on";
        EXPECT_TRUE(fifo.isStillAPipe());
    }
    {
        SCOPED_TRACE("a device");
        const DeviceInPlace device(path);
        ASSERT_TRUE(device.made());
        expectSetAside("device");
        EXPECT_TRUE(device.isStillADevice());
    }
    {
        SCOPED_TRACE("a folder");
        ASSERT_TRUE(QDir().mkpath(path));
        expectSetAside("folder");
        EXPECT_TRUE(QFileInfo(path).isDir());
        EXPECT_TRUE(QDir(path).removeRecursively());
    }
    EXPECT_EQ(BrandingStore::save({"Ada", "", "", std::nullopt}), std::nullopt);
    EXPECT_EQ(BrandingStore::setAside(), std::nullopt);
}

// Only the record of the [General] section is ours: a key of the same name in
// another section is neither read nor replaced, and a save that adds the
// record puts it in the [General] section there is, once however often it
// saves.
TEST_F(BrandingStoreTest, OnlyTheGeneralSectionsRecordIsOurs)
{
    const ReportBranding other{"Other", "", "", std::nullopt};
    {
        QSettings file = settings();
        file.setValue(QStringLiteral("theme"), QStringLiteral("dark"));
        file.setValue(QStringLiteral("old/") + BrandingStore::settingsKey, QString::fromUtf8(other.toJson()));
    }
    EXPECT_EQ(BrandingStore::load(), ReportBranding{});
    for (const QString& name : {QStringLiteral("Ada"), QStringLiteral("Grace")}) {
        EXPECT_EQ(BrandingStore::save({name, "", "", std::nullopt}), std::nullopt);
        EXPECT_EQ(BrandingStore::load(), (ReportBranding{name, "", "", std::nullopt}));
    }
    const QByteArray bytes = fileBytes();
    EXPECT_EQ(bytes.count("[General]"), 1) << bytes.toStdString();
    EXPECT_EQ(bytes.count(BrandingStore::settingsKey.toLatin1() + '='), 2) << bytes.toStdString();
    QSettings reread = settings();
    EXPECT_EQ(reread.value(QStringLiteral("theme")).toString(), "dark");
    EXPECT_EQ(
        ReportBranding::fromJson(reread.value(QStringLiteral("old/") + BrandingStore::settingsKey).toString().toUtf8()),
        other);
}

// A settings file that cannot be read is never replaced: what else it holds
// would be lost with it.
TEST_F(BrandingStoreTest, AnUnreadableFileIsNeverReplaced)
{
    settings().setValue(QStringLiteral("theme"), QStringLiteral("dark"));
    ASSERT_EQ(BrandingStore::save({"Ada", "", "", std::nullopt}), std::nullopt);
    const QByteArray before = fileBytes();
    {
        const ModeFor unreadable(BrandingStore::settingsPath(), 0);
        const WithoutFileRights user;
        EXPECT_EQ(BrandingStore::load(), ReportBranding{});
        EXPECT_EQ(BrandingStore::save({"Grace", "", "", std::nullopt}), notSaved(systemReason(EACCES)));
    }
    EXPECT_EQ(fileBytes(), before);
}
