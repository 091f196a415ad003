#include "Kit/FocusReturn.h"

#include "Kit/Sheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

// A sheet over a window with a sidebar button first in its Tab order and a
// view of two panels; what the sheet changed happens while it is open, and the
// window is given the keyboard back after it closed, as a window manager does.
namespace {

struct Shown {
    QWidget window;
    QToolButton* sidebar = new QToolButton;
    QWidget* view = new QWidget;
    QWidget* panel = new QWidget(view);
    QPushButton* opener = new QPushButton("Settings", panel);
    QLineEdit* field = new QLineEdit(panel);
    QWidget* other = new QWidget(view);
    QPushButton* otherButton = new QPushButton("Other", other);

    Shown()
    {
        sidebar->setText("New project");
        sidebar->setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(sidebar);
        layout->addWidget(view);
        auto* panels = new QVBoxLayout(view);
        panels->addWidget(other);
        panels->addWidget(panel);
        (new QVBoxLayout(panel))->addWidget(field);
        panel->layout()->addWidget(opener);
        (new QVBoxLayout(other))->addWidget(otherButton);
        window.resize(400, 300);
        window.show();
        giveKeyboardTo(window);
    }

    static void giveKeyboardTo(QWidget& target)
    {
        target.activateWindow();
        QApplication::setActiveWindow(&target);
        QApplication::processEvents();
    }
};

} // namespace

TEST(FocusReturn, AfterASheetTheKeyboardIsWhereTheUserWasOrInTheViewThatOpenedIt)
{
    struct Case {
        const char* name;
        // What the sheet changes while it is open.
        std::function<void(Shown&)> change;
        // Where the keyboard is after.
        std::function<QWidget*(Shown&)> expected;
        // The keyboard is on the opener as the sheet opens.
        bool openerFocused = true;
    };
    const std::vector<Case> cases{
        {"nothing changed: the opener", [](Shown&) {}, [](Shown& s) -> QWidget* { return s.opener; }},
        {"the opener deleted: the first control of its panel", [](Shown& s) { delete s.opener; },
         [](Shown& s) -> QWidget* { return s.field; }},
        {"the opener hidden: the first control of its panel", [](Shown& s) { s.opener->hide(); },
         [](Shown& s) -> QWidget* { return s.field; }},
        {"the opener's panel deleted: the first control of the view", [](Shown& s) { delete s.panel; },
         [](Shown& s) -> QWidget* { return s.otherButton; }},
        {"the keyboard moved on on purpose: where it was moved",
         [](Shown& s) {
             delete s.opener;
             s.otherButton->setFocus();
         },
         [](Shown& s) -> QWidget* { return s.otherButton; }},
        {"nothing had the keyboard: the first control of the sheet's parent", [](Shown&) {},
         [](Shown& s) -> QWidget* { return s.opener; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown s;
        if (c.openerFocused)
            s.opener->setFocus(Qt::TabFocusReason);
        else if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QPointer<Sheet> sheet = new Sheet(s.view);
        sheet->open();
        Shown::giveKeyboardTo(*sheet);
        c.change(s);
        sheet->reject();
        Shown::giveKeyboardTo(s.window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet; }));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.expected(s))
            << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

// A confirmation over a sheet gives the keyboard back within the sheet.
TEST(FocusReturn, AConfirmationOverASheetGivesItBackInTheSheet)
{
    Shown s;
    s.opener->setFocus(Qt::TabFocusReason);
    QPointer<Sheet> sheet = new Sheet(s.view);
    auto* ask = new QPushButton("Delete…", sheet);
    auto* stay = new QPushButton("Cancel", sheet);
    (new QVBoxLayout(sheet))->addWidget(stay);
    sheet->layout()->addWidget(ask);
    sheet->open();
    Shown::giveKeyboardTo(*sheet);
    ask->setFocus(Qt::TabFocusReason);

    auto* confirmation = new QDialog(sheet);
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    returnFocusOnClose(*confirmation);
    confirmation->open();
    Shown::giveKeyboardTo(*confirmation);
    delete ask;
    confirmation->reject();
    Shown::giveKeyboardTo(*sheet);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), stay);

    sheet->reject();
    Shown::giveKeyboardTo(s.window);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), s.opener);
}

// What the sheet changed may have pushed the control the keyboard comes back
// to out of sight (rows added before "Add"): the scroll area around it shows
// it again, where the layout puts it once redone.
TEST(FocusReturn, TheControlGivenTheKeyboardBackIsScrolledIntoSight)
{
    QWidget window;
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    auto* add = new QPushButton("Add");
    column->addWidget(add);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(rows);
    (new QVBoxLayout(&window))->addWidget(area);
    window.resize(300, 200);
    window.show();
    Shown::giveKeyboardTo(window);
    add->setFocus(Qt::TabFocusReason);

    QPointer<Sheet> sheet = new Sheet(&window);
    sheet->open();
    Shown::giveKeyboardTo(*sheet);
    for (int i = 0; i < 30; ++i)
        column->insertWidget(i, new QPushButton(QStringLiteral("Row %1").arg(i)));
    sheet->accept();
    Shown::giveKeyboardTo(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet; }));
    QApplication::processEvents();

    ASSERT_EQ(QApplication::focusWidget(), add);
    const QRect shown(add->mapTo(area->viewport(), QPoint()), add->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown))
        << "Add is at " << shown.y() << " of a viewport " << area->viewport()->height() << " high";
}
