/*
 * Checks which widget a mouse wheel turn reaches: an unfocused value control leaves it to the pane
 * around it, and a focused one uses it on its own value. The first test asks wheelEditsValue
 * directly; the others build a fresh Pane, so no focus, value or scroll position carries over.
 * They judge a turn by two readings, the scroll bar's position and the text shownValue gives for a
 * control.
 */
#include "Kit/WheelRule.h"

#include "Model/Persistence.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "WheelSupport.h"

namespace {

// A pane taller than its window, with one control of every kind a wheel
// could change between blocks of text.
struct Pane {
    Pane()
    {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        // Seven labels of at least 300 pixels, one before each of the six controls and one at the
        // end, make the column over 2100 pixels high in a window of 500, so there is always a long
        // way to scroll.
        auto spacer = [layout] {
            auto* text = new QLabel(QStringLiteral("Notes"));
            text->setMinimumHeight(300);
            layout->addWidget(text);
        };
        picker = new QComboBox;
        picker->addItems({QStringLiteral("In Progress"), QStringLiteral("Review"), QStringLiteral("Done")});
        stepper = new QSpinBox;
        stepper->setRange(0, 99);
        // Starting values sit away from the end of the range a turn moves towards, so a turn that
        // does reach a control shows as a change.
        stepper->setValue(5);
        decimal = new QDoubleSpinBox;
        decimal->setValue(2.5);
        day = new QDateEdit(QDate(2027, 3, 8));
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 10);
        slider->setValue(5);
        editablePicker = new QComboBox;
        editablePicker->setEditable(true);
        editablePicker->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        // Safe only here, after all six pointers are set: controls() reads them as they stand.
        for (QWidget* control : controls()) {
            spacer();
            layout->addWidget(control);
        }
        spacer();
        // The scroll area takes ownership of the column and so of everything laid out in it; the
        // plain pointers below stay valid as long as `area` does.
        area.setWidget(column);
        area.setWidgetResizable(true);
        area.resize(400, 500);
        area.show();
        // A widget reports hasFocus() only in the active window, which the focus test depends on.
        QApplication::setActiveWindow(&area);
        QApplication::processEvents();
    }

    // Top to bottom order of the page; tests that pair saved values with controls by index rely on
    // it staying the same between calls.
    std::vector<QWidget*> controls() const { return {picker, stepper, decimal, day, slider, editablePicker}; }

    QScrollArea area;
    QComboBox* picker;
    QSpinBox* stepper;
    QDoubleSpinBox* decimal;
    QDateEdit* day;
    QSlider* slider;
    QComboBox* editablePicker;
};

} // namespace

TEST(WheelRule, TellsValueControlsFromScrollBars)
{
    QScrollArea area;
    QComboBox picker;
    QDateEdit day;
    QSlider slider;
    QLabel label;
    EXPECT_TRUE(wheelEditsValue(&picker));
    EXPECT_TRUE(wheelEditsValue(&day));
    EXPECT_TRUE(wheelEditsValue(&slider));
    // A scroll bar is a QAbstractSlider just as QSlider is, so a check on that shared base class
    // alone would wrongly count it.
    EXPECT_FALSE(wheelEditsValue(area.verticalScrollBar()));
    EXPECT_FALSE(wheelEditsValue(&label));
}

TEST(WheelRule, AnUnfocusedControlPassesTheTurnToThePane)
{
    Pane pane;
    const std::unique_ptr<ModelContainer> store = Persistence::makeContainer(true);
    // The returned count must equal the number of controls, 6, so a control that was passed over
    // fails the test too.
    EXPECT_EQ(expectWheelPassesEveryControl(&pane.area, store->mainContext()), int(pane.controls().size()));
    // A wheel turn never hands out the focus, so the next turn passes too.
    for (QWidget* control : pane.controls())
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << control->metaObject()->className();
}

TEST(WheelRule, ScrollingOnPastControlsNeverStops)
{
    // The pointer rests where pickers and fields pass under it while the page
    // rolls: every notch scrolls, none edits.
    Pane pane;
    QScrollBar* bar = pane.area.verticalScrollBar();
    std::vector<QString> before;
    for (QWidget* control : pane.controls())
        before.push_back(shownValue(control));
    const int step = [&] {
        turnWheel(pane.area.viewport(), -1);
        return bar->value();
    }();
    // Without a first step there is nothing to scroll, and the loop below would end at once or
    // fail at each notch.
    ASSERT_GT(step, 0);
    // Starts at 1 because the first turn is already spent. The bound of 60 keeps a stuck page from
    // looping forever; the check after the loop then tells that the end was not reached.
    for (int notch = 1; notch < 60 && bar->value() < bar->maximum(); ++notch) {
        const int position = bar->value();
        turnWheel(pane.area.viewport(), -1);
        EXPECT_GT(bar->value(), position) << "stopped at notch " << notch;
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(shownValue(pane.controls()[i]), before[i]) << pane.controls()[i]->metaObject()->className();
}

TEST(WheelRule, AControlWithTheFocusKeepsItsWheel)
{
    Pane pane;
    QScrollBar* bar = pane.area.verticalScrollBar();
    for (QWidget* control : pane.controls()) {
        SCOPED_TRACE(control->metaObject()->className());
        pane.area.ensureWidgetVisible(control);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const QString before = shownValue(control);
        // Read after ensureWidgetVisible, which may move the bar itself, so that a difference can
        // only come from the turn.
        const int position = bar->value();
        turnWheel(control, -1);
        EXPECT_NE(shownValue(control), before);
        EXPECT_EQ(bar->value(), position);
    }
}
