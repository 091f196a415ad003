#include "Reports/BrandingStore.h"

#include "Model/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include "DiskLimits.h"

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
};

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
    const auto expected = [](const QString& reason) {
        return QStringLiteral("The branding was not saved. ") + saveFailure(BrandingStore::settingsPath(), reason);
    };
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
