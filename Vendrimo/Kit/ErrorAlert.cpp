#include "Kit/ErrorAlert.h"

#include "Kit/FocusReturn.h"
#include "Kit/NamedText.h"
#include "Kit/ViewHelpers.h"
#include "Model/UserFacingError.h"

#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <new>

namespace {

// The least width of the sentence's lines; the alert is never narrower.
constexpr int sentenceWidth = 300;
// What the alert's window takes beside its sentence: the symbol, the gap and
// the margins.
constexpr int besideSentence = 120;

// The widest a quoted name may be: the room the message box gives its lines
// before it breaks words anywhere (the screen on a small one, else the screen
// less 480 pixels, at most 1,000), less what stands beside the sentence. A
// name of several words wraps within it; a longer word widens the alert up
// to it, so the user reads which file or item is meant.
int nameWidth(const QWidget& box)
{
    const QScreen* screen = box.screen();
    if (!screen)
        return sentenceWidth;
    const int screenWidth = screen->availableGeometry().width();
    const int room = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    return std::max(sentenceWidth, room - besideSentence);
}

// Past this many lines the names the sentence quotes give way.
constexpr int sentenceLines = 6;

// QMessageBox reads its informative text as rich text whenever it looks like
// markup, whatever the main text's format; a sentence from a service or a
// file name must show character for character.
void setMessage(QMessageBox* box, const QString& sentence)
{
    // The label is made by the first informative text.
    box->setInformativeText(sentence);
    int lineWidth = sentenceWidth;
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        const QString shown = fittedSentence(quotedNames(sentence), label->font(), nameWidth(*box), sentenceLines,
                                             LongNameWord::cutAtTheLine);
        box->setInformativeText(shown);
        label->setTextFormat(Qt::PlainText);
        // The box wraps its sentence at the label's least width: a word
        // longer than that widens it, rather than being broken off.
        const QFontMetrics metrics(label->font());
        for (const QString& word : shown.split(u' '))
            lineWidth = std::max(lineWidth, metrics.horizontalAdvance(word) + 1);
    }
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"
                                      "QLabel#qt_msgbox_informativelabel { min-width: %1px; }")
                           .arg(lineWidth));
}

} // namespace

std::optional<QString> refusalOf(const std::function<void()>& action, const ResourceError& whenOutOfMemory)
{
    try {
        action();
    } catch (const UserFacingError& error) {
        return error.sentence();
    } catch (const std::bad_alloc&) {
        // Whatever the action held is freed by now, and every write of the model
        // is an operation, whose undo has put the store and the context back in
        // their saved state (or ended the process): nothing was changed. A
        // sentence fits in what is left.
        return whenOutOfMemory.sentence();
    }
    return std::nullopt;
}

const QString ErrorAlert::title = QStringLiteral("Something went wrong");

ErrorAlert::ErrorAlert(QWidget* host) : QObject(host), m_host(host) {}

void ErrorAlert::show(const QString& sentence)
{
    m_pending = sentence;
    if (!m_alert) {
        auto* box = new QMessageBox(m_host);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        returnFocusOnClose(*box);
        // The sentence comes from a service or a file name; it must never be
        // read as markup.
        box->setTextFormat(Qt::PlainText);
        box->setText(title);
        box->setIconPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle"), QColor(0xF5, 0x9E, 0x0B), 48,
                                        box->devicePixelRatioF()));
        QPushButton* ok = box->addButton(QMessageBox::Ok);
        ok->setIcon(QIcon());
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
        connect(box, &QMessageBox::finished, this, [this] {
            // The box is deleted later: a sentence that comes meanwhile gets
            // a box of its own.
            m_alert = nullptr;
            m_pending.reset();
            emit dismissed();
        });
        m_alert = box;
    }
    setMessage(m_alert, sentence);
    if (!m_alert->isVisible())
        openOverHost();
}

void ErrorAlert::openOverHost()
{
    if (m_host->window()->isVisible())
        m_alert->open();
    else
        m_host->installEventFilter(this);
}

bool ErrorAlert::eventFilter(QObject* watched, QEvent* event)
{
    // The host's own show event, not its window's: a view raises its alert
    // while it is built, before it is put into the sheet or window that shows
    // it, and whatever that window is, the host is shown with it.
    if (watched == m_host && event->type() == QEvent::Show) {
        m_host->removeEventFilter(this);
        // The host is shown before its window is: the alert follows the window.
        if (m_alert)
            QTimer::singleShot(0, m_alert, [alert = m_alert] {
                if (!alert->isVisible())
                    alert->open();
            });
    }
    return QObject::eventFilter(watched, event);
}

bool ErrorAlert::attempt(const std::function<void()>& action, const ResourceError& whenOutOfMemory)
{
    const std::optional<QString> refusal = refusalOf(action, whenOutOfMemory);
    if (refusal)
        show(*refusal);
    return !refusal;
}
