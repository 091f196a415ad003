/*
 * Tests the small helpers that views share: colours read from text or picked by name, tool tips,
 * day texts and fields, symbol pixmaps, the payload of a dragged ticket and contrast. Most tests
 * are tables of inputs and expected results with no state between them. The tool tip tests need
 * real widgets and look up Qt's own tip label among the top-level windows. One of them starts this
 * program again with an offscreen screen of a chosen size, and environment variables tell the
 * second process which part it plays.
 */
#include "Kit/ViewHelpers.h"

#include "Kit/AssigneeBadge.h"
#include "Kit/DayText.h"
#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimeZone>
#include <QToolTip>

#include <gtest/gtest.h>

#include "ScreenshotSupport.h"
#include "SecondRun.h"

TEST(ColorFromHex, ReadsOnlySixHexDigitsBetweenHashes)
{
    // An empty rgb means the text must be refused.
    struct Case {
        const char* text;
        std::optional<QRgb> rgb;
    };
    // Hashes are dropped at both ends, however many, but not from the middle. The texts with a
    // leading blank, a plus sign or 0x are all six characters long and would pass a number parser
    // such as strtol in base 16, so the digits have to be checked one by one.
    const Case cases[] = {
        {"3B82F6", qRgb(0x3B, 0x82, 0xF6)},
        {"#3b82f6", qRgb(0x3B, 0x82, 0xF6)},
        {"##3B82f6#", qRgb(0x3B, 0x82, 0xF6)},
        {"000000", qRgb(0, 0, 0)},
        {"#FFFFFF", qRgb(255, 255, 255)},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"FFF", std::nullopt},
        {"FF00FF80", std::nullopt},
        {"3B#2F6", std::nullopt},
        {"GGGGGG", std::nullopt},
        {" 3B82F", std::nullopt},
        {"+3B82F", std::nullopt},
        {"red", std::nullopt},
        {"0x3B82", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto colour = colorFromHex(QString::fromUtf8(c.text));
        // Stops here on a mismatch, since c.rgb is dereferenced below whenever a colour came back.
        ASSERT_EQ(colour.has_value(), c.rgb.has_value());
        if (colour) {
            EXPECT_EQ(colour->rgba(), *c.rgb);
            EXPECT_EQ(colour->alpha(), 255);
        }
    }
}

TEST(EpicSwatch, OwnColourFirstThenThePaletteEntryOfTheName)
{
    EXPECT_EQ(epicSwatch(QString("EF4444"), "Anything"), QColor(0xEF, 0x44, 0x44));
    // "A" is 65, and 65 mod 9 = 2: Green.
    EXPECT_EQ(epicSwatch(std::nullopt, "A"), QColor(0x22, 0xC5, 0x5E));
    // A stored colour that cannot be read counts as none, and the name decides.
    EXPECT_EQ(epicSwatch(QString("not a colour"), "A"), QColor(0x22, 0xC5, 0x5E));
    // No letters add up to 0, which picks the first entry of the palette.
    EXPECT_EQ(epicSwatch(std::nullopt, ""), QColor(0x3B, 0x82, 0xF6));
    EXPECT_EQ(epicSwatch(std::nullopt, "Checkout redesign"), epicSwatch(QString("#12"), "Checkout redesign"));
    // The size is the divisor of the sum, so adding or removing an entry would give most named
    // epics another colour.
    EXPECT_EQ(EpicPalette::colours().size(), 9u);
    EXPECT_EQ(EpicPalette::colours()[8].name, "Grey");
}

TEST(PersonBadgeColour, SumsUnicodeScalarsNotUtf16Units)
{
    const QColor blue(0x00, 0x7A, 0xFF);
    const QColor indigo(0x58, 0x56, 0xD6);
    // The empty name again sums to 0 and takes the first colour.
    EXPECT_EQ(personBadgeColour(""), blue);
    // U+1F600 is 128512, and 128512 mod 7 = 6: indigo. Its two UTF-16 units
    // would sum to a multiple of 7 and give blue.
    EXPECT_EQ(personBadgeColour(QString::fromUcs4(U"\U0001F600")), indigo);
    EXPECT_EQ(personBadgeColour("Ada"), personBadgeColour("Ada"));
}

TEST(ModelColours, EpicsAndPeopleOfTheStore)
{
    auto container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    Epic* red = context.insert(std::make_unique<Epic>("Anything", QString("EF4444"), std::nullopt));
    // Two digits are not a colour, so this epic falls back to its name, "A", and shows Green as
    // worked out above.
    Epic* named = context.insert(std::make_unique<Epic>("A", QString("#12"), std::nullopt));
    EXPECT_EQ(swatch(*red), QColor(0xEF, 0x44, 0x44));
    EXPECT_EQ(swatch(*named), QColor(0x22, 0xC5, 0x5E));

    // The person's own stored colour is not what the badge shows.
    Person* ada = context.insert(std::make_unique<Person>("ada byron king", QString("EF4444")));
    AssigneeBadge badge(*ada);
    // Only the first two words count, and their letters are put in upper case; "king" adds
    // nothing.
    EXPECT_EQ(badge.initials(), "AB");
    EXPECT_EQ(badge.colour(), personBadgeColour("ada byron king"));
    EXPECT_EQ(badge.size(), QSize(22, 22));
    EXPECT_EQ(badge.toolTip(), plainToolTip("ada byron king"));

    Person* nobody = context.insert(std::make_unique<Person>("", std::nullopt));
    // The same badge is given another person, so initials, colour and tool tip must all be
    // replaced rather than kept from the first.
    badge.setPerson(*nobody);
    EXPECT_EQ(badge.initials(), "");
    EXPECT_EQ(badge.colour(), QColor(0x00, 0x7A, 0xFF));

    Person* markup = context.insert(std::make_unique<Person>("<b>Bo</b> & Co", std::nullopt));
    badge.setPerson(*markup);
    EXPECT_EQ(badge.toolTip(), plainToolTip("<b>Bo</b> & Co"));
}

// A user's text as a tool tip reads character for character, and however long
// (one word of a thousand letters too) wraps within the screen rather than
// running off both its edges on one line.
TEST(PlainToolTip, ReadsAsWrittenAndWrapsWithinTheScreen)
{
    // Taken out again before comparing: it is invisible, and gives a long word places to break
    // without changing how it reads.
    const QChar zeroWidthSpace(0x200B);
    // 990 letters and the 10 of the ending make one word of 1,000 characters without a blank to
    // wrap at.
    const QString address = QString(990, u'r') + QStringLiteral("@mail.test");
    const QString sentence = QStringLiteral("Weekly pack for the regional delivery leads ").repeated(20);
    struct Case {
        const char* what;
        QString text;
        bool wraps;
    };
    for (const Case& c :
         {Case{"markup", QStringLiteral("<b>Bo</b> & Co"), false},
          Case{"an entity", QStringLiteral("R&amp;D &lt;b&gt;"), false},
          Case{"a thousand letters in one word", address, true}, Case{"a thousand letters in words", sentence, true}}) {
        SCOPED_TRACE(c.what);
        const QString tip = plainToolTip(c.text);
        // Qt decides from the text whether a tip is rich or plain. Were this one taken for plain
        // text, its escapes would be shown as they stand.
        EXPECT_TRUE(Qt::mightBeRichText(tip));
        // Reads the tip back as a viewer would see it. For the entity case this means "R&amp;D"
        // must come back with its "&amp;" intact, not as "R&D". Runs of blanks are folded on both
        // sides, as HTML folds them too.
        EXPECT_EQ(QTextDocumentFragment::fromHtml(tip).toPlainText().remove(zeroWidthSpace).simplified(),
                  c.text.simplified());

        QWidget anchor;
        anchor.resize(200, 40);
        anchor.show();
        QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), tip, &anchor);
        QApplication::processEvents();
        // Shown, or fading in, at the size it will show at.
        QLabel* label = nullptr;
        // Qt does not publish the class of its tip window, so it is found by name; comparing the
        // text passes over a tip left from an earlier case.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* tipLabel = qobject_cast<QLabel*>(top); tipLabel && top->inherits("QTipLabel"))
                label = tipLabel->text() == tip ? tipLabel : label;
        ASSERT_NE(label, nullptr);
        const QRect screen = anchor.screen()->geometry();
        EXPECT_TRUE(screen.contains(label->geometry())) << label->width();
        // More than three lines' height counts as wrapped; the short texts must stay below that.
        EXPECT_EQ(label->height() > 3 * label->fontMetrics().lineSpacing(), c.wraps) << label->height();
        // Hidden, and the events handled, before the next case looks for its own tip.
        QToolTip::hideText();
        QApplication::processEvents();
    }
}

namespace {

// Set only in the second process; both tests below look at it to decide which of them runs.
const char* tipScreenMarker = "VENDRIMO_TIP_SCREEN";
// Carries the size the second process should find, written as in "900x600".
const char* tipScreenSize = "VENDRIMO_TIP_SCREEN_SIZE";

// The tool tip shown, or fading in at the size it will show at; null when none.
QLabel* shownToolTip()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(top); label && top->inherits("QTipLabel") && top->isVisible())
            return label;
    return nullptr;
}

} // namespace

// A text longer than the screen holds shows its first lines and an ellipsis,
// the tip whole on the screen wherever the pointer stands: on the smallest
// screen the application is made for and on a laptop's, each an offscreen
// screen of that size in a second run of this program.
TEST(PlainToolTip, ALongTextIsCutToWhatTheScreenHolds)
{
    // Keeps the second process from starting further ones.
    if (qEnvironmentVariableIsSet(tipScreenMarker))
        GTEST_SKIP() << "runs on a screen of its size in a second process";
    // Removed with its files when it goes out of scope, so it has to outlive the runs that read
    // the configuration.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    for (const QSize size : {QSize(900, 600), QSize(1440, 900)}) {
        SCOPED_TRACE(size.width());
        QFile config(scratch.filePath(QStringLiteral("screen-%1.json").arg(size.width())));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // One screen at the origin, with equal logical and base resolution and a pixel ratio of 1,
        // so that sizes in the test are not scaled.
        config.write(QStringLiteral(R"({"screens": [{"name": "Tip", "x": 0, "y": 0, "width": %1, "height": %2,
                                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                         .arg(size.width())
                         .arg(size.height())
                         .toUtf8());
        // Closed first so that everything is written out by the time the other process opens the
        // file.
        config.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           QStringLiteral("offscreen:configfile=") + config.fileName());
        environment.insert(tipScreenSize, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        // The test is named by a string, which has to follow if InnerOnAScreen is ever renamed.
        expectPassesInSecondRun(tipScreenMarker, QStringLiteral("PlainToolTip.InnerOnAScreen"), environment, 60000);
    }
}

// Does the real checking for the test above, and is skipped in an ordinary run, where the screen
// could have any size.
TEST(PlainToolTip, InnerOnAScreen)
{
    if (!qEnvironmentVariableIsSet(tipScreenMarker))
        GTEST_SKIP() << "the second process of PlainToolTip.ALongTextIsCutToWhatTheScreenHolds";
    AppliedAppearance appearance;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Makes sure the configuration was taken up; on some other screen the checks below would prove
    // nothing about the size asked for.
    ASSERT_EQ(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), qEnvironmentVariable(tipScreenSize));
    const QChar zeroWidthSpace(0x200B);
    // 60 sentences of 91 characters make 5,460, cut to 5,000.
    const QString note = QStringLiteral("Assumes the vendor delivers the ledger export and the regional sign-off "
                                        "before the freeze. ")
                             .repeated(60)
                             .left(5000);
    // 20 sentences of 117 characters make 2,340, cut to 2,000. Its long compound words leave fewer
    // places to wrap than the English text has.
    const QString german = QStringLiteral("Die Abnahmeprüfung der Schnittstellenänderungen durch die Fachabteilung "
                                          "verzögert sich bis nach der Quartalsplanung. ")
                               .repeated(20)
                               .left(2000);
    struct Case {
        const char* what;
        QString text;
    };
    for (const Case& c : {Case{"a note of 5,000 letters", note}, Case{"2,000 letters of German", german}}) {
        SCOPED_TRACE(c.what);
        const QString tip = plainToolTip(c.text);
        const QString shown = QTextDocumentFragment::fromHtml(tip).toPlainText().remove(zeroWidthSpace);
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.size();
        // Without the ellipsis, and a blank that may stand before it, what is shown must be the
        // beginning of the text, letter for letter.
        EXPECT_TRUE(c.text.startsWith(shown.chopped(1).trimmed()));
        // Guards against a cut that fits the screen merely by showing next to nothing.
        EXPECT_GT(shown.size(), 500) << "a good part of the text shows";
        // Near the top, in the middle and near the bottom: a tall tip has room below the pointer
        // in the first case and hardly any in the last.
        for (const QPoint pointer :
             {QPoint(screen.center().x(), 10), screen.center(), QPoint(screen.center().x(), screen.bottom() - 10)}) {
            QToolTip::showText(pointer, tip);
            QLabel* label = shownToolTip();
            ASSERT_NE(label, nullptr) << pointer.y();
            EXPECT_EQ(label->text(), tip);
            EXPECT_TRUE(screen.contains(label->geometry())) << pointer.y() << ": " << label->height();
            // The next lookup takes the first visible tip it meets, so this one has to be gone by
            // then.
            QToolTip::hideText();
            QApplication::processEvents();
        }
    }
}

TEST(DayTexts, LocalNoonFallsOnTheSameDayInEveryZone)
{
    // In São Paulo the clocks went forward at midnight on 4 November 2018, so that day had no
    // 00:00; 29 March and 25 October 2026 are the days Berlin changes its clocks. The year 987 and
    // the leap day try the calendar itself.
    const CivilDate days[] = {{2026, 3, 5}, {2018, 11, 4}, {2026, 3, 29}, {2026, 10, 25}, {987, 1, 1}, {2024, 2, 29}};
    // Kiritimati is 14 hours ahead of UTC and Pago Pago 11 behind, so a conversion that slipped
    // into UTC on the way would land on a neighbouring day in one or the other.
    for (const char* zone : {"UTC", "America/Sao_Paulo", "Europe/Berlin", "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
        const UserCalendar calendar{QTimeZone(zone), Qt::Monday};
        for (const CivilDate& day : days) {
            SCOPED_TRACE(std::string(zone) + " " + displayText(day).toStdString());
            EXPECT_EQ(civilDateLocal(localNoon(day, calendar), calendar), day);
        }
    }
    // Days are written without a leading zero, and a year of three digits is not padded.
    EXPECT_EQ(displayShort({2026, 3, 5}), "5 Mar");
    EXPECT_EQ(displayText({2026, 3, 5}), "5 Mar 2026");
    EXPECT_EQ(displayText({987, 1, 1}), "1 Jan 987");
}

TEST(SymbolIcons, DrawInTheAskedColour)
{
    const QPixmap pixmap = symbolPixmap("lightbulb", QColor(255, 0, 0), 24, 1);
    ASSERT_FALSE(pixmap.isNull());
    const QImage image = pixmap.toImage();
    bool red = false;
    // Looks for a single fully opaque pixel of the colour and stops there; pixels on the edge of a
    // shape may be partly transparent and prove nothing.
    for (int y = 0; y < image.height() && !red; ++y) {
        for (int x = 0; x < image.width() && !red; ++x) {
            const QColor c = image.pixelColor(x, y);
            red = c.alpha() == 255 && c.red() == 255 && c.green() == 0;
        }
    }
    EXPECT_TRUE(red);
    // An unknown name gives a null pixmap, which callers can test for.
    EXPECT_TRUE(symbolPixmap("no.such.symbol", Qt::black, 24, 1).isNull());
}

TEST(TicketDragItem, RoundTripsAsUpperCaseJson)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6f1c2a7e-9b0d-4c3e-8a51-0d2f4b6c8e9a"));
    const TicketDragItem item{id};
    // The id is given in lower case above and must be written in upper case, with hyphens and
    // without the braces QUuid puts round it by default.
    EXPECT_EQ(item.toJson(), R"({"id":"6F1C2A7E-9B0D-4C3E-8A51-0D2F4B6C8E9A"})");
    EXPECT_EQ(TicketDragItem::fromJson(item.toJson()), item);

    // The caller owns the mime data it gets, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(item.toMimeData());
    EXPECT_EQ(TicketDragItem::fromMimeData(mime.get()), item);
}

TEST(TicketDragItem, RefusesPayloadsThatAreNotOneOfOurCards)
{
    // In turn: another key, an id in braces, an id without hyphens, text that is no id, a number,
    // an array and nothing at all. QUuid itself would read the one in braces, so the form of the
    // text has to be checked as well.
    const char* refused[] = {
        R"({"ticket":"6F1C2A7E-9B0D-4C3E-8A51-0D2F4B6C8E9A"})",
        R"({"id":"{6F1C2A7E-9B0D-4C3E-8A51-0D2F4B6C8E9A}"})",
        R"({"id":"6F1C2A7E9B0D4C3E8A510D2F4B6C8E9A"})",
        R"({"id":"not a uuid at all, but 36 chars lon"})",
        R"({"id":42})",
        R"(["6F1C2A7E-9B0D-4C3E-8A51-0D2F4B6C8E9A"])",
        "",
    };
    for (const char* json : refused) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(TicketDragItem::fromJson(json));
    }
    // Lower case and extra keys are fine.
    EXPECT_TRUE(TicketDragItem::fromJson(R"({"id":"6f1c2a7e-9b0d-4c3e-8a51-0d2f4b6c8e9a","x":1})"));

    // The same JSON dropped as plain text or generic JSON from another program.
    QMimeData foreign;
    // The JSON is valid here, so it is the format it is offered under that makes it foreign.
    foreign.setText(R"({"id":"6F1C2A7E-9B0D-4C3E-8A51-0D2F4B6C8E9A"})");
    foreign.setData("application/json", R"({"id":"6F1C2A7E-9B0D-4C3E-8A51-0D2F4B6C8E9A"})");
    EXPECT_FALSE(TicketDragItem::fromMimeData(&foreign));
    // A null pointer is answered like data without a card, so callers need not test for it.
    EXPECT_FALSE(TicketDragItem::fromMimeData(nullptr));
}

TEST(Contrast, MeasuresAsTheGuidelinesAndDarkensOnlyAsFarAsNeeded)
{
    struct Case {
        QColor a, b;
        double ratio;
    };
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance: white on black gives
    // 1.05 / 0.05 = 21, and a colour on itself gives 1.
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54}, // the lightest grey that passes on white
        {QColor(0x3B, 0x82, 0xF6), Qt::white, 3.68},
        {Qt::white, Qt::white, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString();
        // The order of the two colours must not matter.
        EXPECT_DOUBLE_EQ(contrastRatio(c.a, c.b), contrastRatio(c.b, c.a));
    }

    const QColor amber(0xF5, 0x9E, 0x0B);
    const QColor readable = readableOn(amber, Qt::white);
    // 4.5 is the least contrast accepted, and the next line caps the result just above it, so a
    // colour keeps as much of its own look as it can.
    EXPECT_GE(contrastRatio(readable, Qt::white), 4.5);
    EXPECT_LT(contrastRatio(readable, Qt::white), 4.7) << "darkened further than needed";
    // Hue runs from 0 to 1 here, so 0.02 allows about 7 degrees: amber becomes darker but stays
    // amber.
    EXPECT_NEAR(readable.hueF(), amber.hueF(), 0.02);
    // On a dark ground a colour is lightened instead.
    EXPECT_GE(contrastRatio(readableOn(QColor(0x3B, 0x82, 0xF6), QColor(0x1F, 0x23, 0x28)), QColor(0x1F, 0x23, 0x28)),
              4.5);
    // A colour that already has enough contrast comes back unchanged.
    EXPECT_EQ(readableOn(Qt::black, Qt::white), QColor(Qt::black));
    // A fully transparent colour laid over a ground leaves just the ground.
    EXPECT_EQ(composited(QColor(0, 0, 0, 0), QColor(0x12, 0x34, 0x56)), QColor(0x12, 0x34, 0x56));
}

TEST(DayTexts, EveryDayFieldShowsTheDayAsTheTextsWriteIt)
{
    // A default-constructed QLocale is the current default, kept here because the loop changes it
    // for the whole process and later tests would inherit the last one.
    const QLocale previous;
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedKingdom),
          QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        // Made after the default is set, since a widget takes up its locale when it is created.
        std::unique_ptr<QDateEdit> picker(dayPicker(QStringLiteral("due")));
        // A day of one digit, which shows whether field and text agree on a leading zero.
        picker->setDate(QDate(2026, 12, 8));
        EXPECT_EQ(picker->text(), abbreviatedDayText(QDate(2026, 12, 8))) << locale.name().toStdString();
        EXPECT_EQ(picker->objectName(), "due");
    }
    QLocale::setDefault(previous);
    // With a locale passed in, the text follows that one and not the default just restored.
    EXPECT_EQ(abbreviatedDayText(QDate(2026, 12, 8), QLocale(QLocale::English, QLocale::UnitedStates)), "Dec 8, 2026");
}
