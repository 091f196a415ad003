#include "Kit/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// The frame the window manager draws: the window's own once it has been on
// screen, otherwise that of the window it opens over (the window manager
// decorates them alike), otherwise a title bar's worth at the top.
QMargins frameOf(const QWidget& window)
{
    const auto measured = [](const QWidget& shown) {
        const QRect frame = shown.frameGeometry();
        const QRect inner = shown.geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    };
    if (isFramed(window))
        return measured(window);
    const QWidget* host = window.parentWidget() ? window.parentWidget()->window() : QApplication::activeWindow();
    if (host && host != &window && host->isVisible())
        return measured(*host);
    return {};
}

} // namespace

bool isFramed(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    return window.testAttribute(Qt::WA_WState_Created) && frame != window.geometry()
           && frame.contains(window.geometry());
}

QRect fittedGeometry(const QRect& wanted, const QMargins& frame, const QRect& room)
{
    const QRect inner = room.marginsRemoved(frame);
    QRect placed(wanted.topLeft(), wanted.size().boundedTo(inner.size()));
    placed.moveLeft(std::clamp(placed.left(), inner.left(), inner.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), inner.top(), inner.bottom() + 1 - placed.height()));
    return placed;
}

void fitToScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = frameOf(window);
    const QRect room = screen->availableGeometry();
    const QSize most = room.marginsRemoved(frame).size();
    if (window.minimumWidth() > most.width() || window.minimumHeight() > most.height())
        window.setMinimumSize(window.minimumSize().boundedTo(most));
    if (window.maximumWidth() > most.width() || window.maximumHeight() > most.height())
        window.setMaximumSize(window.maximumSize().boundedTo(most).expandedTo(window.minimumSize()));
    // Before the window exists on screen, where it was moved to is where its
    // frame goes.
    QRect wanted = window.geometry();
    const bool onScreen = isFramed(window);
    if (!onScreen)
        wanted.translate(frame.left(), frame.top());
    const QRect fitted = fittedGeometry(wanted, frame, room);
    // Until it shows, a window has not been placed: a sheet centres itself
    // over its window as it shows.
    if (!window.isVisible() || fitted.topLeft() == wanted.topLeft()) {
        if (fitted.size() != window.size())
            window.resize(fitted.size());
    } else if (onScreen) {
        // Framed: a window's position is that of its frame.
        window.resize(fitted.size());
        window.move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
    } else {
        // Not framed yet, the window manager would take a position given as
        // the frame's for the inner area's and put the title bar above the
        // screen: the inner area is placed instead.
        window.setGeometry(fitted);
    }
}

ScreenFit::ScreenFit(QObject* application) : QObject(application) { application->installEventFilter(this); }

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType kind = widget->windowType();
        if (widget->isWindow() && (kind == Qt::Window || kind == Qt::Dialog || kind == Qt::Sheet)) {
            fitToScreen(*widget);
            if (!isFramed(*widget))
                m_unframed.emplace_back(widget);
        }
    } else if (!m_unframed.empty()
               && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Paint
                   || type == QEvent::WindowActivate)) {
        // The frame guessed as the window showed may not be the one it got:
        // once it is known, the window is fitted again (once, so that the
        // user may move it where they like afterwards).
        std::erase_if(m_unframed, [](const QPointer<QWidget>& window) { return !window || !window->isVisible(); });
        const auto it = std::find(m_unframed.begin(), m_unframed.end(), watched);
        if (it != m_unframed.end() && isFramed(**it)) {
            QPointer<QWidget> framed = *it;
            m_unframed.erase(it);
            QTimer::singleShot(0, framed, [framed] {
                if (framed && framed->isVisible())
                    fitToScreen(*framed);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
