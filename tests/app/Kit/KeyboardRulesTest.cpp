/*
 * Sends key events to shown widgets and checks what they act on: the focused button, the default
 * button of a sheet, a button's menu, or the next stop for Tab. The tests build their widgets,
 * show them through showActive, move the focus and then compare signal counts or the widget that
 * holds the focus. That order matters, because Qt gives the keyboard focus to a widget of the
 * active window. Two tests also look at how the focus is drawn, once by finding the ring widget
 * and once by reading a pixel.
 */
#include "Kit/KeyboardRules.h"

#include "Kit/FormParts.h"
#include "Kit/Sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <optional>

#include "ScreenshotSupport.h"

namespace {

// A window the application treats as active, as a user's would be.
void showActive(QWidget& window)
{
    // Showing and activating a window leaves events waiting. They are handled before this returns,
    // so the caller can set the focus and send keys straight away.
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
}

// Whether `press` opens `menu`, which is closed again at once.
bool opens(QMenu* menu, const std::function<void()>& press)
{
    // The spy has to exist before the press, since the menu may open and close again before
    // press() returns.
    QSignalSpy shown(menu, &QMenu::aboutToShow);
    // The menu runs its own loop until it closes.
    QTimer::singleShot(0, menu, [menu] { menu->close(); });
    // If the press opens the menu, the timer queued above fires inside the menu's loop and ends
    // it, which lets press() return. If nothing opens, the timer fires in processEvents below and
    // closes a menu that is already hidden.
    press();
    QApplication::processEvents();
    return shown.count() == 1;
}

} // namespace

TEST(KeyboardRules, ReturnAndEnterActOnTheFocusedButtonAsSpaceDoes)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tool = new QToolButton;
    tool->setText("Tool");
    auto* segment = new QToolButton;
    segment->setText("Segment");
    segment->setCheckable(true);
    // Outside a dialog Qt gives a push button nothing on Return.
    auto* push = new QPushButton("Push");
    auto* box = new QCheckBox("Box");
    // A tool button takes the focus by Tab alone by default, so all four get the same policy and
    // differ in nothing but their kind.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{tool, segment, push, box}) {
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(button);
    }
    showActive(window);

    // The expected clicks are one for a plain Return or Enter, and the keypad modifier does not
    // count against it. Control or Shift makes it none, and so does a check box.
    struct Case {
        QAbstractButton* button;
        int key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    };
    const std::vector<Case> cases{
        {tool, Qt::Key_Return, Qt::NoModifier, 1},    {tool, Qt::Key_Enter, Qt::KeypadModifier, 1},
        {segment, Qt::Key_Return, Qt::NoModifier, 1}, {push, Qt::Key_Return, Qt::NoModifier, 1},
        {push, Qt::Key_Enter, Qt::NoModifier, 1},     {push, Qt::Key_Return, Qt::ControlModifier, 0},
        {box, Qt::Key_Return, Qt::NoModifier, 0},     {tool, Qt::Key_Return, Qt::ShiftModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString() + " key " + std::to_string(c.key));
        c.button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.button->hasFocus());
        const bool wasChecked = c.button->isChecked();
        // A new spy for each row starts at zero, so the repeated rows for one button do not add
        // up.
        QSignalSpy clicked(c.button, &QAbstractButton::clicked);
        QTest::keyClick(c.button, static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(clicked.count(), c.clicks);
        // The click has to go through the button's normal path: a checkable button that gave the
        // signal without toggling would fail here.
        if (c.button == segment) {
            EXPECT_NE(c.button->isChecked(), wasChecked);
        }
    }
}

TEST(KeyboardRules, InASheetReturnPressesTheFocusedButtonAndFromAFieldOrBoxTheDefault)
{
    // Made on the heap: a sheet deletes itself when it closes.
    auto* sheet = new Sheet(nullptr, Qt::NonModal);
    auto* layout = new QVBoxLayout(sheet);
    auto* field = new QLineEdit;
    // Plain push buttons, which Qt would make the default while they have the focus.
    auto* post = new QPushButton("Post");
    auto* cancel = new QPushButton("Cancel");
    auto* tool = new QToolButton;
    tool->setText("Template");
    auto* box = new QCheckBox("Keep history");
    QPushButton* save = defaultButton("Save");
    for (QWidget* widget : std::initializer_list<QWidget*>{field, post, cancel, tool, box, save}) {
        widget->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(widget);
    }
    showActive(*sheet);
    // With autoDefault on, a focused push button takes over as the dialog's default, and Return in
    // a field would then press the wrong one.
    EXPECT_FALSE(post->autoDefault());

    struct Case {
        QWidget* focused;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool saveEnabled;
        int saveClicks;
        // Compared for buttons other than Save. The field has no clicks to count, and Save's are
        // already covered by saveClicks, so the value in those rows is not read.
        int focusedClicks;
    };
    const std::vector<Case> cases{
        {post, Qt::Key_Return, Qt::NoModifier, true, 0, 1},
        {post, Qt::Key_Enter, Qt::KeypadModifier, true, 0, 1},
        {cancel, Qt::Key_Return, Qt::NoModifier, true, 0, 1},
        {tool, Qt::Key_Return, Qt::NoModifier, true, 0, 1},
        {post, Qt::Key_Space, Qt::NoModifier, true, 0, 1},
        {save, Qt::Key_Return, Qt::NoModifier, true, 1, 1},
        {box, Qt::Key_Return, Qt::NoModifier, true, 1, 0},
        {field, Qt::Key_Return, Qt::NoModifier, true, 1, 0},
        {field, Qt::Key_Enter, Qt::KeypadModifier, true, 1, 0},
        {post, Qt::Key_Return, Qt::ControlModifier, true, 0, 0},
        // A default that cannot act takes nothing from the field, and nothing from the button.
        {post, Qt::Key_Return, Qt::NoModifier, false, 0, 1},
        {field, Qt::Key_Return, Qt::NoModifier, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto* named = qobject_cast<QAbstractButton*>(c.focused);
        SCOPED_TRACE((named ? named->text() : QString("field")).toStdString() + " key " + std::to_string(c.key)
                     + (c.saveEnabled ? "" : ", Save disabled"));
        // Set on every row, because the rows share one sheet and a row that disables Save would
        // otherwise affect those after it.
        save->setEnabled(c.saveEnabled);
        c.focused->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.focused->hasFocus());
        EXPECT_TRUE(save->isDefault()) << "the focus took the default";
        QSignalSpy saved(save, &QAbstractButton::clicked);
        // A spy needs an object that has the signal. The field is no button, so named is null and
        // the optional stays empty.
        std::optional<QSignalSpy> pressed;
        if (named)
            pressed.emplace(named, &QAbstractButton::clicked);
        QTest::keyClick(c.focused, c.key, c.modifiers);
        EXPECT_EQ(saved.count(), c.saveClicks);
        if (pressed && named != save) {
            EXPECT_EQ(pressed->count(), c.focusedClicks);
        }
    }
    // Nothing in the test closes the sheet, so it has not deleted itself and is deleted here,
    // along with the widgets in its layout.
    delete sheet;
}

TEST(KeyboardRules, ReturnOpensTheMenuOfAFocusedMenuButton)
{
    // The layout makes the button a child of the local window, which destroys it and its menu on
    // return. A button can therefore be passed in once, and neither pointer may be used
    // afterwards.
    const auto opensOnReturn = [](QAbstractButton* button, QMenu* menu) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(button);
        showActive(window);
        button->setFocus(Qt::TabFocusReason);
        return opens(menu, [&] { QTest::keyClick(button, Qt::Key_Return); });
    };
    auto* tool = new QToolButton;
    tool->setText("New");
    // With this mode a press on the button opens the menu at once, with no default action and no
    // delay first.
    tool->setPopupMode(QToolButton::InstantPopup);
    auto* toolMenu = new QMenu(tool);
    toolMenu->addAction("New project");
    tool->setMenu(toolMenu);
    EXPECT_TRUE(opensOnReturn(tool, toolMenu));

    auto* push = new QPushButton("More");
    auto* pushMenu = new QMenu(push);
    pushMenu->addAction("Blocked");
    push->setMenu(pushMenu);
    EXPECT_TRUE(opensOnReturn(push, pushMenu));
}

TEST(KeyboardRules, TabPassesScrollAreasByToTheControlsOnTheirPages)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit;
    // An empty list of rows, then one holding a field.
    auto* empty = new QScrollArea;
    // The pane needs a page to count as an empty list: a bare widget with no control that could
    // take the focus.
    empty->setWidget(new QWidget);
    empty->setWidgetResizable(true);
    auto* filled = new QScrollArea;
    auto* page = new QWidget;
    auto* inner = new QLineEdit(page);
    filled->setWidget(page);
    auto* last = new QLineEdit;
    for (QWidget* widget : std::initializer_list<QWidget*>{first, empty, filled, last})
        layout->addWidget(widget);
    showActive(window);

    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), inner);
    QTest::keyClick(inner, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), last);
    // Going backwards must skip the panes too: from the last field the step lands on the field
    // inside the page, not on the scroll area round it.
    QTest::keyClick(last, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), inner);
    // A click on the pane still takes the focus there, for the keys that scroll it.
    EXPECT_TRUE(empty->focusPolicy() & Qt::ClickFocus);
}

TEST(KeyboardRules, TabStopsOnAPageOfTextLongerThanItsPaneSoTheKeysScrollIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit;
    auto* text = new QScrollArea;
    // Sixty lines cannot fit in the 120 pixels set below, so the pane has something to scroll
    // whatever the font. A label takes no focus by Tab, which leaves the pane itself as the stop.
    auto* label = new QLabel(QStringList(60, QStringLiteral("A line of help.")).join(QLatin1Char('\n')));
    text->setWidget(label);
    text->setFixedHeight(120);
    auto* last = new QLineEdit;
    for (QWidget* widget : std::initializer_list<QWidget*>{first, text, last})
        layout->addWidget(widget);
    showActive(window);

    // The ring is looked up by object name on each call, so a ring that has not been made yet
    // counts as not shown. As a child of the pane it has to match the pane's own rectangle to
    // surround it all.
    const auto ringShown = [text] {
        const QWidget* ring = text->findChild<QWidget*>("paneFocusRing");
        return ring && ring->isVisible() && ring->geometry() == text->rect();
    };
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), text);
    EXPECT_TRUE(ringShown());
    QTest::keyClick(text, Qt::Key_PageDown);
    EXPECT_GT(text->verticalScrollBar()->value(), 0);
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), last);
    EXPECT_FALSE(ringShown());
}

TEST(KeyboardRules, AButtonThatDisablesItselfKeepsTheFocusFromTheButtonsAfterIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* run = new QPushButton("Run");
    auto* remove = new QPushButton("Delete…");
    run->setFocusPolicy(Qt::StrongFocus);
    remove->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(field);
    layout->addWidget(run);
    layout->addWidget(remove);
    // Qt moves the focus on to the next widget when the focused one is disabled. Here that would
    // be Delete…, and a second Space would press it.
    QObject::connect(run, &QPushButton::clicked, run, [run] { setEnabledKeepingFocus(*run, false); });
    QSignalSpy removed(remove, &QPushButton::clicked);
    showActive(window);

    run->setFocus(Qt::TabFocusReason);
    QTest::keyClick(run, Qt::Key_Space);
    ASSERT_FALSE(run->isEnabled());
    EXPECT_NE(QApplication::focusWidget(), remove);
    // The focus may be on nothing at this point, so the window stands in as the receiver of the
    // key.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Space);
    EXPECT_EQ(removed.count(), 0) << "Space while it runs pressed nothing";
    // Enabling the button again returns the focus to it, as long as the focus has not been moved
    // in between; the second half of the test covers that case.
    setEnabledKeepingFocus(*run, true);
    EXPECT_EQ(QApplication::focusWidget(), run);

    // Moved elsewhere meanwhile, the focus stays where the user put it.
    QTest::keyClick(run, Qt::Key_Space);
    field->setFocus(Qt::MouseFocusReason);
    setEnabledKeepingFocus(*run, true);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST(KeyboardRules, TheFilledAccentButtonShowsTheAccentRingWithTheFocus)
{
    AppliedAppearance appearance;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QPushButton("Other");
    auto* accent = new QPushButton("Run forecast");
    accent->setDefault(true);
    layout->addWidget(other);
    layout->addWidget(accent);
    showActive(window);
    // A ring round the fill leaves a light gap between them, one pixel in from the edge.
    const auto gapIsLight = [accent] {
        const QImage image = accent->grab().toImage();
        const int y = image.height() / 2;
        return qGray(image.pixel(int(1 * image.devicePixelRatio()), y)) > 200;
    };
    other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(gapIsLight());
    // Taken before the accent button gets the focus, to show that the ring is drawn within the
    // size it already had.
    const QSize unfocused = accent->sizeHint();
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(accent->hasFocus());
    EXPECT_TRUE(gapIsLight());
    EXPECT_EQ(accent->sizeHint(), unfocused) << "the ring moves nothing";
}
