#include "Kit/PickerChoices.h"

#include "Kit/ElidedComboBox.h"
#include "Model/Text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QProxyStyle>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {

std::vector<PickerChoice> numbered(int count)
{
    std::vector<PickerChoice> choices{{QStringLiteral("Any"), QVariant()}};
    for (int i = 1; i < count; ++i)
        choices.push_back({QStringLiteral("Entry %1").arg(i), i});
    return choices;
}

} // namespace

TEST(PickerChoices, EntriesAreShownCutSeparatedAndSelectedByValue)
{
    QComboBox picker;
    const QString endless(Text::maxShownLength * 3, u'x');
    const std::vector<PickerChoice> choices{
        {QStringLiteral("Any"), QVariant()}, {{}, {}, true}, {QStringLiteral("Short"), 1}, {endless, 2}};
    setPickerChoices(&picker, choices);
    ASSERT_EQ(picker.count(), 4);
    EXPECT_EQ(pickerChoice(&picker, 1), (PickerChoice{{}, {}, true}));
    EXPECT_FALSE(picker.model()->flags(picker.model()->index(1, 0)) & Qt::ItemIsEnabled);
    EXPECT_EQ(picker.itemText(3), Text::shownPart(endless));

    struct Case {
        const char* what;
        QVariant value;
        int shown;
    };
    for (const Case& c : {Case{"a value", 2, 3}, Case{"none", QVariant(), 0}, Case{"one not offered", 7, -1}}) {
        selectPickerValue(&picker, c.value);
        EXPECT_EQ(picker.currentIndex(), c.shown) << c.what;
    }

    // The same entries again leave the picker, and a menu open on it, alone.
    QSignalSpy reset(picker.model(), &QAbstractItemModel::modelReset);
    setPickerChoices(&picker, choices);
    EXPECT_EQ(reset.count(), 0);
}

// A picker measures its first entries only once it holds more than that, and
// every entry again once it holds fewer.
TEST(PickerChoices, ALongPickerIsSizedByItsFirstEntries)
{
    QComboBox picker;
    picker.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QString wide = QStringLiteral("A far wider entry than any other of the picker");

    std::vector<PickerChoice> many = numbered(measuredPickerChoices + 10);
    setPickerChoices(&picker, many);
    const int longWidth = picker.sizeHint().width();
    many.push_back({wide, -1});
    setPickerChoices(&picker, many);
    EXPECT_EQ(picker.sizeHint().width(), longWidth) << "an entry past the first ones is not measured";
    EXPECT_EQ(picker.count(), measuredPickerChoices + 11);

    std::vector<PickerChoice> few = numbered(5);
    setPickerChoices(&picker, few);
    EXPECT_EQ(picker.sizeAdjustPolicy(), QComboBox::AdjustToContents);
    const int shortWidth = picker.sizeHint().width();
    few.push_back({wide, -1});
    setPickerChoices(&picker, few);
    EXPECT_GT(picker.sizeHint().width(), shortWidth);
}

// A picker made to ask for a few letters asks for them however many entries it
// holds and however long they are; its list is as wide as its widest entry,
// up to a little less than the screen.
TEST(PickerChoices, APickerKeepsItsWidthRuleAndItsListStaysWithinTheScreen)
{
    const QString longName(300, u'W');
    for (const int count : {5, measuredPickerChoices + 10}) {
        SCOPED_TRACE(count);
        ElidedComboBox picker;
        const int asked = picker.sizeHint().width();
        std::vector<PickerChoice> choices = numbered(count);
        choices.insert(choices.begin() + 2, {longName, -1});
        setPickerChoices(&picker, choices);
        EXPECT_EQ(picker.sizeHint().width(), asked);
        EXPECT_EQ(picker.sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // A short list the style may drop down as a menu, which measures its
        // entries itself; within the screen all the same.
        EXPECT_LE(picker.view()->minimumWidth(), widestPickerList(picker));
        if (count > measuredPickerChoices) {
            EXPECT_EQ(picker.view()->minimumWidth(), widestPickerList(picker));
        }
        EXPECT_LT(widestPickerList(picker), picker.screen()->availableGeometry().width());

        // Short entries: the list is as wide as they are, wider than the picker's text.
        setPickerChoices(&picker, numbered(count));
        EXPECT_LT(picker.view()->minimumWidth(), widestPickerList(picker));
        EXPECT_GE(picker.view()->minimumWidth(), picker.fontMetrics().horizontalAdvance(QStringLiteral("Entry 4")));
    }
}

// A long picker drops its entries down in a list, and draws it all in the
// application's style as every other control, whatever the desktop's own.
TEST(PickerChoices, ALongPickerIsDrawnInTheApplicationsStyle)
{
    const QString desktopStyle = QApplication::style()->name();
    const QPalette palette = QApplication::palette();
    const QString applicationStyle =
        desktopStyle.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0 ? "Fusion" : "Windows";
    QApplication::setStyle(QStyleFactory::create(applicationStyle));
    {
        QComboBox picker;
        setPickerChoices(&picker, numbered(measuredPickerChoices + 10));
        const auto* style = qobject_cast<const QProxyStyle*>(picker.style());
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->baseStyle()->name(), QApplication::style()->name());
        EXPECT_EQ(style->styleHint(QStyle::SH_ComboBox_Popup, nullptr, &picker), 0);
    }
    QApplication::setStyle(QStyleFactory::create(desktopStyle));
    QApplication::setPalette(palette);
}
