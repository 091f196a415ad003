#include "Kit/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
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
    if (window.testAttribute(Qt::WA_WState_Created) && window.frameGeometry() != window.geometry())
        return measured(window);
    const QWidget* host = window.parentWidget() ? window.parentWidget()->window() : QApplication::activeWindow();
    if (host && host != &window && host->isVisible())
        return measured(*host);
    return {};
}

} // namespace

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
    const bool onScreen = window.testAttribute(Qt::WA_WState_Created) && window.frameGeometry() != wanted;
    if (!onScreen)
        wanted.translate(frame.left(), frame.top());
    const QRect fitted = fittedGeometry(wanted, frame, room);
    if (fitted.size() != window.size())
        window.resize(fitted.size());
    // Until it shows, a window has not been placed: a sheet centres itself
    // over its window as it shows. A window's position is that of its frame.
    if (window.isVisible() && fitted.topLeft() != wanted.topLeft())
        window.move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
}

ScreenFit::ScreenFit(QObject* application)
    : QObject(application)
{
    application->installEventFilter(this);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet))
            fitToScreen(*widget);
    }
    return QObject::eventFilter(watched, event);
}
