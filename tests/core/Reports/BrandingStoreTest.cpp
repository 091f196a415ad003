#include "Reports/BrandingStore.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

class BrandingStoreTest : public ::testing::Test {
protected:
    void SetUp() override { settings().remove(BrandingStore::settingsKey); }
    static QSettings& settings()
    {
        static QSettings file(QStringLiteral("Vendrimo"), QStringLiteral("Vendrimo"));
        file.sync();
        return file;
    }
};

} // namespace

TEST_F(BrandingStoreTest, NothingStoredGivesTheEmptyBranding) { EXPECT_EQ(BrandingStore::load(), ReportBranding{}); }

TEST_F(BrandingStoreTest, SavedRecordLoadsBackAsTheRecordsJson)
{
    const ReportBranding record{"Ada", "Acme", "ada@example.com", QByteArray("\x89PNG", 4)};
    BrandingStore::save(record);
    EXPECT_EQ(BrandingStore::load(), record);
    settings().sync();
    const QString stored = settings().value(BrandingStore::settingsKey).toString();
    EXPECT_EQ(ReportBranding::fromJson(stored.toUtf8()), record);
}

TEST_F(BrandingStoreTest, UnusableDataLoadsEmptyAndStaysUntilTheNextSave)
{
    settings().setValue(BrandingStore::settingsKey, QStringLiteral("{\"preparedBy\":\"A\"}"));
    settings().sync();
    EXPECT_EQ(BrandingStore::load(), ReportBranding{});
    settings().sync();
    EXPECT_EQ(settings().value(BrandingStore::settingsKey).toString(), "{\"preparedBy\":\"A\"}");

    BrandingStore::update([](ReportBranding& b) { b.contact = "x"; });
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
