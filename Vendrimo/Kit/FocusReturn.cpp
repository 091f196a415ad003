#include "Kit/FocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

namespace {

// Whether `widget` can hold the keyboard of `window` now.
bool canHoldKeyboard(const QWidget* widget, const QWidget& window)
{
    return widget && widget->window() == &window && widget->isVisible() && widget->isEnabled();
}

bool isTabStop(const QWidget& widget)
{
    return (widget.focusPolicy() & Qt::TabFocus) && !widget.focusProxy() && widget.isVisible() && widget.isEnabled();
}

void placeKeyboard(QWidget& window, const QPointer<QWidget>& before, const std::vector<QPointer<QWidget>>& way,
                   bool fromOpener)
{
    QWidget* now = window.focusWidget();
    // Qt gave back what the window had, or the change moved the keyboard on
    // on purpose (a new project's board): that stands. Qt's own fallback,
    // the window's first control, does not.
    if (canHoldKeyboard(now, window) && (canHoldKeyboard(before, window) || now != firstTabStop(window)))
        return;
    for (std::size_t i = 0; i < way.size(); ++i) {
        QWidget* part = way[i];
        if (!part || !part->isVisible())
            continue;
        if (i == 0 && fromOpener && canHoldKeyboard(part, window)) {
            part->setFocus(Qt::OtherFocusReason);
            return;
        }
        // As a Tab would reach it, so that a pane of controls passes it on to them.
        if (QWidget* stop = firstTabStop(*part)) {
            stop->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void giveKeyboardBack(QWidget& window, const QPointer<QWidget>& before, const std::vector<QPointer<QWidget>>& way,
                      bool fromOpener)
{
    placeKeyboard(window, before, way, fromOpener);
    // Wherever it landed, the user sees it: the change that closed the dialog
    // may have moved it out of sight (a column added before "Add column").
    if (QWidget* now = window.focusWidget(); canHoldKeyboard(now, window))
        scrollIntoView(*now);
}

} // namespace

QWidget* firstTabStop(QWidget& part)
{
    if (isTabStop(part))
        return &part;
    for (QWidget* next = part.nextInFocusChain(); next && next != &part; next = next->nextInFocusChain())
        if (part.isAncestorOf(next) && isTabStop(*next))
            return next;
    return nullptr;
}

void scrollIntoView(QWidget& widget)
{
    // Where a layout still has a change to make, the widget is scrolled to
    // where it will stand, not to where it stood.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* part = widget.parentWidget(); part; part = part->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(part);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(&widget))
            continue;
        const QRect shown(widget.mapTo(area->viewport(), QPoint()), widget.size());
        if (!area->viewport()->rect().contains(shown))
            area->ensureWidgetVisible(&widget);
    }
}

FocusReturn::FocusReturn(QDialog& dialog) : QObject(&dialog), m_dialog(&dialog)
{
    dialog.installEventFilter(this);
    connect(&dialog, &QObject::destroyed, this, [this] {
        if (!m_awaitingWindow)
            deleteLater();
    });
}

void returnFocusOnClose(QDialog& dialog) { new FocusReturn(dialog); }

bool FocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialog && event->type() == QEvent::Show) {
        rememberOpener();
    } else if (watched == m_dialog && event->type() == QEvent::Hide && m_window) {
        // The dialog may be deleted as it closes; the window under it is
        // where the keyboard comes back.
        setParent(m_window);
        if (!m_awaitingWindow)
            return false;
        if (m_window->isActiveWindow()) {
            windowReturned();
        } else {
            // A window manager gives the keyboard to the window under a closed
            // dialog, but none when that one closes too (a confirmation and
            // the editor it deleted from): nothing would have it.
            QTimer::singleShot(0, this, [this] {
                const QWidget* active = QApplication::activeWindow();
                if (m_awaitingWindow && m_window && m_window->isVisible() && (!active || !active->isVisible()))
                    m_window->activateWindow();
            });
        }
    } else if (watched == m_window && event->type() == QEvent::WindowActivate && m_awaitingWindow
               && (!m_dialog || m_dialog->isHidden())) {
        windowReturned();
    }
    return false;
}

void FocusReturn::rememberOpener()
{
    QWidget* parent = m_dialog->parentWidget();
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = parent ? parent->window() : nullptr;
    m_way.clear();
    m_fromOpener = false;
    m_awaitingWindow = false;
    if (!m_window)
        return;
    QWidget* opener = m_window->focusWidget();
    m_fromOpener = opener != nullptr;
    for (QWidget* part = opener ? opener : parent; part && part != m_window; part = part->parentWidget())
        m_way.emplace_back(part);
    m_awaitingWindow = true;
    m_window->installEventFilter(this);
}

void FocusReturn::windowReturned()
{
    m_awaitingWindow = false;
    m_window->removeEventFilter(this);
    QTimer::singleShot(0, m_window.data(),
                       [window = m_window, before = QPointer<QWidget>(m_window->focusWidget()), way = m_way,
                        fromOpener = m_fromOpener] {
                           if (window)
                               giveKeyboardBack(*window, before, way, fromOpener);
                       });
    if (!m_dialog)
        deleteLater();
}
