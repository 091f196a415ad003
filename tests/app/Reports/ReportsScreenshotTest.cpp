/*
 * Opens the reports window on a board project and saves pictures of it in two states: first
 * without recipients or branding, then with a long project name, both recipients and a logo drawn
 * in memory. A fake maker answers each build at once with a small PDF bearing the report's title,
 * so the weekly pack can be saved without the real builder. Branding outlives a window because it
 * is stored, so it is cleared at the start and at the end.
 */
#include "Kit/Appearance.h"
#include "Reports/BrandingStore.h"
#include "Reports/ReportsSheet.h"
#include "Reports/WeeklyPackSheet.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "FakeReportMaker.h"
#include "ScreenshotSupport.h"

// Pictures of the reports window in both modes, its branding sheet and the weekly pack.

using ReportsScreenshots = ScreenshotTest;

TEST_F(ReportsScreenshots, ReportsWindowAndWeeklyPack)
{
    BrandingStore::save({});
    BoardFixture f;
    FakeReportMaker fake;
    fake.answerWith([](ReportKind kind) { return FakeReportMaker::Answer::result_type(pagesPDF({title(kind)})); });

    {
        ReportsSheet sheet(f.context, *f.project, nullptr, fake.maker());
        // The sheet lives on the stack, so Qt must not delete it when it closes.
        sheet.setAttribute(Qt::WA_DeleteOnClose, false);
        sheet.show();
        saveShot(&sheet, "reports-client-empty");
        sheet.select(ReportKind::risks);
        saveShot(&sheet, "reports-internal-empty");
    }

    f.project->setName("Customer portal relaunch for the northern region, phase two");
    f.service.updateSetup(*f.project, "Robin Hale", "Hale & Partners Logistics International Ltd",
                          "robin.hale@hale-partners.example", "Bo Lund", "");
    QImage logo(120, 40, QImage::Format_ARGB32);
    logo.fill(QColor(0x25, 0x63, 0xEB));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    BrandingStore::save({"Kit Farrow", "Farrow Consulting", "kit@farrow.example", png});
    {
        ReportsSheet sheet(f.context, *f.project, nullptr, fake.maker());
        sheet.setAttribute(Qt::WA_DeleteOnClose, false);
        sheet.show();
        sheet.select(ReportKind::completed);
        saveShot(&sheet, "reports-client-period");
        sheet.select(ReportKind::workload);
        saveShot(&sheet, "reports-internal-set");
        sheet.showBranding();
        saveShot(sheet.brandingSheet(), "reports-branding");
        sheet.brandingSheet()->reject();

        sheet.showWeeklyPack();
        WeeklyPackSheet* pack = sheet.weeklySheet();
        QTemporaryDir folder;
        pack->saveBothInto(folder.path());
        // The picture needs the finished notice, and the folder is deleted at the end of this
        // block, so saving has to be over first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pack->working(); }, 10000));
        saveShot(pack, "weekly-pack-notice");
    }
    BrandingStore::save({});
}
