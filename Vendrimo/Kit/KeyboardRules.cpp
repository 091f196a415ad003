#include "Kit/KeyboardRules.h"

#include "Kit/FocusRing.h"
#include "Kit/Sheet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Whether Return pressed on `button` should act on it: Qt already lets a
// dialog's default button take it, and leaves check boxes to the dialog.
bool takesReturn(const QAbstractButton* button)
{
    if (const auto* push = qobject_cast<const QPushButton*>(button))
        return !push->autoDefault() && !push->isDefault();
    return qobject_cast<const QToolButton*>(button) != nullptr;
}

// Qt makes a dialog's push button its default while it holds the focus, so
// that Return presses whatever was tabbed to, and makes the first one the
// default as the dialog shows when none was set while its buttons were in
// it. A sheet keeps the default it was given, the one filled with the
// accent: its push buttons take Return through the rule below instead.
void keepSheetDefault(QObject* watched, QEvent::Type type)
{
    // A sheet as it shows, before the dialog picks a default: its hidden
    // buttons are not polished yet.
    if (type == QEvent::Show) {
        if (auto* sheet = qobject_cast<Sheet*>(watched)) {
            const QList<QPushButton*> buttons = sheet->findChildren<QPushButton*>();
            for (QPushButton* button : buttons)
                keepSheetDefault(button, QEvent::Polish);
        }
        return;
    }
    auto* push = qobject_cast<QPushButton*>(watched);
    if (push && push->autoDefault() && qobject_cast<const Sheet*>(push->window()))
        push->setAutoDefault(false);
}

// Whether a control on the page of `area` takes the focus by Tab.
bool pageHasTabStop(const QScrollArea& area)
{
    const QWidget* page = area.widget();
    if (!page)
        return false;
    const QList<QWidget*> children = page->findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(), [](const QWidget* child) {
        return (child->focusPolicy() & Qt::TabFocus) && child->isVisible() && child->isEnabled();
    });
}

bool canScroll(const QScrollArea& area)
{
    return area.verticalScrollBar()->maximum() > 0 || area.horizontalScrollBar()->maximum() > 0;
}

class KeyboardRules final : public QObject {
public:
    using QObject::QObject;

private:
    // Tab stops on a pane only when the keys are its only way to be read: a
    // page of text longer than the pane. A page of controls passes Tab on to
    // them, and a page that does not scroll has nothing to show the focus.
    // Whether the focus went on from the pane.
    bool passOnFromPane(QScrollArea& area, Qt::FocusReason reason)
    {
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        if (!pageHasTabStop(area) && canScroll(area))
            return false;
        // A window of nothing but such panes must not pass the focus round forever.
        if (m_passing > 8)
            return false;
        ++m_passing;
        QKeyEvent tab(QEvent::KeyPress, reason == Qt::TabFocusReason ? Qt::Key_Tab : Qt::Key_Backtab,
                      reason == Qt::TabFocusReason ? Qt::NoModifier : Qt::ShiftModifier);
        QApplication::sendEvent(&area, &tab);
        --m_passing;
        return true;
    }

    int m_passing = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Before the dialog picks a default among its buttons as it shows,
        // and before a button given the focus takes it.
        if (event->type() == QEvent::Polish || event->type() == QEvent::FocusIn || event->type() == QEvent::Show)
            keepSheetDefault(watched, event->type());
        if (event->type() == QEvent::FocusIn) {
            if (auto* area = qobject_cast<QScrollArea*>(watched)) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (!passOnFromPane(*area, reason))
                    showFocusRingOver(*area, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
            }
            return false;
        }
        if (event->type() == QEvent::FocusOut) {
            if (auto* area = qobject_cast<QScrollArea*>(watched))
                showFocusRingOver(*area, false);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || !takesReturn(button))
            return false;
        if (key->isAutoRepeat())
            return true;
        // Space's own press and release: a menu opens on the press, the click
        // follows the release, as for a button pressed by the mouse.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        const QPointer<QAbstractButton> alive(button);
        QApplication::sendEvent(button, &press);
        if (alive)
            QApplication::sendEvent(button, &release);
        return true;
    }
};

} // namespace

void installKeyboardRules(QApplication& app)
{
    // Owned by the application: the rules last as long as its windows.
    app.installEventFilter(new KeyboardRules(&app));
}

void setEnabledReturningFocus(QWidget& button, QWidget& field, bool enabled)
{
    if (!enabled && button.window()->focusWidget() == &button)
        field.setFocus(Qt::OtherFocusReason);
    button.setEnabled(enabled);
}

void returnKeyboardTo(QWidget& field)
{
    if (field.isEnabled() && field.isVisible())
        field.setFocus(Qt::OtherFocusReason);
}

void setEnabledKeepingFocus(QWidget& control, bool enabled)
{
    static const char* const focusWaits = "focusWaitsOnParent";
    QWidget* parent = control.parentWidget();
    // The window's focus widget, not the application's: a run may start or
    // end while another window is active.
    if (!enabled && parent && control.window()->focusWidget() == &control) {
        parent->setFocus(Qt::OtherFocusReason);
        control.setProperty(focusWaits, true);
    }
    control.setEnabled(enabled);
    if (enabled && control.property(focusWaits).toBool()) {
        control.setProperty(focusWaits, QVariant());
        if (parent && control.window()->focusWidget() == parent)
            control.setFocus(Qt::OtherFocusReason);
    }
}
