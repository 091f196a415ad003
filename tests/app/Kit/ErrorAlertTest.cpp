#include "Kit/ErrorAlert.h"

#include "Board/BoardError.h"
#include "Board/PMError.h"
#include "Kit/Sheet.h"
#include "Model/FileWrite.h"
#include "Model/ResourceError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

QLabel* messageLabel(QMessageBox* box) { return box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")); }

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    ShowCounter(QWidget* widget, int& count) : m_count(count) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int& m_count;
};

} // namespace

TEST(ErrorAlert, ShowsTheSentenceAndOkClearsIt)
{
    QWidget host;
    host.show();
    ErrorAlert alert(&host);
    EXPECT_FALSE(alert.pending());
    EXPECT_EQ(alert.alert(), nullptr);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        alert.show("The column still holds tickets.");
        QMessageBox* box = alert.alert();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), "Something went wrong");
        EXPECT_EQ(box->informativeText(), "The column still holds tickets.");
        ASSERT_EQ(box->buttons().size(), 1);
        QAbstractButton* ok = box->buttons().first();
        EXPECT_EQ(ok->text().remove('&'), "OK");

        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alert.pending() && alert.alert() == nullptr; }));
        EXPECT_EQ(alert.alert(), nullptr);
    }
}

TEST(ErrorAlert, AFailureToAllocateIsShownLikeARefusal)
{
    QWidget host;
    host.show();
    ErrorAlert alert(&host);
    EXPECT_FALSE(alert.attempt([] { throw std::bad_alloc(); }));
    ASSERT_NE(alert.alert(), nullptr);
    EXPECT_EQ(alert.alert()->informativeText(),
              "There was not enough memory to finish. Nothing was changed; close other programs and try again.");
    // Only an action that reads a file the user chose asks for a smaller one.
    EXPECT_FALSE(alert.attempt([] { throw std::bad_alloc(); }, ResourceError::outOfMemoryReadingFile()));
    EXPECT_EQ(alert.alert()->informativeText(),
              "There was not enough memory to finish. Nothing was changed; close other programs or choose a smaller "
              "file and try again.");
    // Any other failure is a fault, not a refusal, and is not hidden.
    EXPECT_THROW(refusalOf([] { throw std::logic_error("fault"); }), std::logic_error);
}

TEST(ErrorAlert, EscapeDismissesLikeOk)
{
    QWidget host;
    host.show();
    ErrorAlert alert(&host);
    alert.show("x");
    ASSERT_NE(alert.alert(), nullptr);
    QTest::keyClick(alert.alert(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alert.pending(); }));
}

TEST(ErrorAlert, SentencesAreShownCharacterForCharacter)
{
    const QString sentences[] = {
        "<b>Not bold</b> & <a href=\"x\">no link</a>",
        "%1 %@ %d \\n NSFileReadCorruptFileError",
        "",
    };
    for (const QString& sentence : sentences) {
        SCOPED_TRACE(sentence.toStdString());
        QWidget host;
        host.show();
        ErrorAlert alert(&host);
        alert.show(sentence);
        ASSERT_NE(alert.alert(), nullptr);
        EXPECT_TRUE(alert.alert()->isVisible());
        EXPECT_EQ(alert.pending(), sentence);
        QLabel* label = messageLabel(alert.alert());
        if (sentence.isEmpty()) {
            EXPECT_TRUE(!label || label->text().isEmpty());
        } else {
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), sentence);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
}

TEST(ErrorAlert, ANewSentenceReplacesTheShownOne)
{
    QWidget host;
    host.show();
    ErrorAlert alert(&host);
    alert.show("first");
    QMessageBox* box = alert.alert();
    alert.show("second");
    EXPECT_EQ(alert.alert(), box);
    EXPECT_EQ(box->informativeText(), "second");
    EXPECT_EQ(alert.pending(), "second");
}

TEST(ErrorAlert, ALongQuotedNameIsCutBeforeItsClosingQuoteAndTheSentenceGoesOn)
{
    QWidget host;
    host.show();
    ErrorAlert alert(&host);
    const QString name(300, u'n');
    const QString folder = QStringLiteral("/home/robin/") + QString(300, u'f');
    struct Case {
        QString sentence;
        QString after; // what follows the cut name, whole
    };
    for (const Case& c :
         {Case{BoardError::duplicateName(name).sentence(), QStringLiteral("\u2026\" is already in use.")},
          Case{PMError::iterationAlreadyActive(name).sentence(),
               QStringLiteral("\u2026\" is still active. Close it before starting another iteration.")},
          Case{saveFailure(folder + u'/' + QString(300, u'b') + QStringLiteral(".json"),
                           QStringLiteral("Permission denied")),
               QStringLiteral("\u2026\u201D. Permission denied.")}}) {
        alert.show(c.sentence);
        QMessageBox* box = alert.alert();
        ASSERT_NE(box, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(*alert.pending(), c.sentence);
        const QString shown = box->informativeText();
        EXPECT_TRUE(shown.endsWith(c.after)) << shown.toStdString();
        // Every word fits the line: none is broken off at the alert's edge.
        QLabel* label = messageLabel(box);
        for (const QString& word : shown.split(u' '))
            EXPECT_LE(label->fontMetrics().horizontalAdvance(word), label->contentsRect().width())
                << word.toStdString();
    }
    // A name that fits is left whole.
    const QString fits = BoardError::duplicateName(QStringLiteral("Review")).sentence();
    alert.show(fits);
    EXPECT_EQ(alert.alert()->informativeText(), fits);
    alert.alert()->done(0);
}

// The files a step saved before it failed are named whole where the alert has
// room: a name of several words wraps at its spaces, and a long word widens
// the alert, never broken off at its edge.
TEST(ErrorAlert, NamesTheAlertHasRoomForStayWhole)
{
    QWidget host;
    host.show();
    ErrorAlert alert(&host);
    const QString sentence =
        saveFailure(QStringLiteral("/home/robin/Reports/INTERNAL - Web-Site - weekly internal pack 2026-12-13.pdf"),
                    QStringLiteral("No space left on device"))
        + savedBefore({QStringLiteral("Web-Site - weekly client pack 2026-12-13.pdf"),
                       QString(60, u'w') + QStringLiteral(".pdf")});
    alert.show(sentence);
    QMessageBox* box = alert.alert();
    ASSERT_NE(box, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(box->informativeText(), sentence);
    QLabel* label = messageLabel(box);
    for (const QString& word : sentence.split(u' '))
        EXPECT_LE(label->fontMetrics().horizontalAdvance(word), label->contentsRect().width()) << word.toStdString();
    EXPECT_LE(box->frameGeometry().width(), box->screen()->availableGeometry().width());
    box->done(0);
}

// A view raises its alert while it is built, before it is placed: the alert
// opens over whichever window shows the view, once it is shown, however deep
// the view sits and wherever it was placed meanwhile; a second sentence before
// then is the one shown.
TEST(ErrorAlert, ASentenceOfAViewNotShownYetOpensOnceItIsShownWhereverItIsPlaced)
{
    enum class Placing { inAWindowShownLater, intoAShownWindow, movedIntoAnotherWindow };
    for (const Placing placing :
         {Placing::inAWindowShownLater, Placing::intoAShownWindow, Placing::movedIntoAnotherWindow}) {
        SCOPED_TRACE(int(placing));
        QWidget first;
        QWidget second;
        auto* view = new QWidget;
        ErrorAlert alert(view);
        alert.show("The settings file was set aside.");
        alert.show("The settings file was left unread.");
        auto* box = new QWidget(&first);
        auto* boxLayout = new QVBoxLayout(box);
        QWidget* shownIn = &first;
        if (placing == Placing::intoAShownWindow) {
            first.show();
            boxLayout->addWidget(view);
        } else {
            boxLayout->addWidget(view);
            if (placing == Placing::movedIntoAnotherWindow) {
                auto* outer = new QWidget(&second);
                (new QVBoxLayout(outer))->addWidget(box);
                shownIn = &second;
            }
            QApplication::processEvents();
            EXPECT_FALSE(alert.alert()->isVisible()) << "opened before its view is shown";
            shownIn->show();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert.alert() && alert.alert()->isVisible(); }));
        EXPECT_EQ(alert.alert()->parentWidget()->window(), shownIn);
        EXPECT_EQ(alert.alert()->informativeText(), "The settings file was left unread.");
        alert.alert()->accept();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alert.pending() && alert.alert() == nullptr; }));
        first.hide();
        second.hide();
    }
}

// A view that raises its alert while it is built inside a page of its sheet
// (so its window is, for now, that page): the page is put into a sheet that
// is shown only later, and the alert opens over the sheet once, when the
// sheet comes up.
TEST(ErrorAlert, ASentenceOfAViewInsideAPageOpensOnceItsSheetIsShown)
{
    QWidget window;
    window.show();
    auto* page = new QWidget;
    auto* view = new QWidget(page);
    (new QVBoxLayout(page))->addWidget(view);
    ErrorAlert alert(view);
    alert.show("The logo file could not be read.");
    QPointer<QMessageBox> box = alert.alert();
    ASSERT_NE(box, nullptr);

    QPointer<Sheet> sheet = new Sheet(&window);
    (new QVBoxLayout(sheet))->addWidget(page);
    QApplication::processEvents();
    EXPECT_FALSE(box->isVisible()) << "opened before its sheet is shown";

    int opened = 0;
    ShowCounter counter(box, opened);
    sheet->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box && box->isVisible(); }));
    EXPECT_EQ(box->parentWidget()->window(), sheet.data());
    EXPECT_EQ(box->informativeText(), "The logo file could not be read.");
    // Whatever else the sheet's showing brings, the alert is not opened again.
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(alert.alert(), box.data());
    box->accept();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alert.pending() && alert.alert() == nullptr; }));
    sheet->close();
}

// A sentence that comes just after the user dismissed the alert, while its
// box is still waiting to be deleted, is shown in a new box that stays open.
TEST(ErrorAlert, ASentenceJustAfterADismissalOpensANewAlert)
{
    QWidget host;
    host.show();
    ErrorAlert alert(&host);
    alert.show("The first file could not be read.");
    QPointer<QMessageBox> dismissed = alert.alert();
    ASSERT_NE(dismissed, nullptr);
    // Another sentence as soon as the dismissal is heard, and another just
    // after, both before the dismissed box is gone.
    bool heard = false;
    QObject::connect(&alert, &ErrorAlert::dismissed, &host, [&] {
        if (!std::exchange(heard, true))
            alert.show("The second file could not be read.");
    });
    QTest::mouseClick(dismissed->buttons().first(), Qt::LeftButton);
    ASSERT_TRUE(heard);
    ASSERT_TRUE(dismissed) << "the dismissed box is deleted later, not at once";
    alert.show("The third file could not be read.");

    ASSERT_TRUE(QTest::qWaitFor([&] { return !dismissed; }));
    QApplication::processEvents();
    QMessageBox* box = alert.alert();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->informativeText(), "The third file could not be read.");
    EXPECT_EQ(alert.pending(), "The third file could not be read.");
    box->accept();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alert.pending() && alert.alert() == nullptr; }));
}
