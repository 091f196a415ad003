#include "Kit/KeyboardRules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

// Whether Return pressed on `button` should act on it: Qt already lets a
// dialog's buttons take it, and leaves check boxes to the dialog.
bool takesReturn(const QAbstractButton* button)
{
    if (const auto* push = qobject_cast<const QPushButton*>(button))
        return !push->autoDefault() && !push->isDefault();
    return qobject_cast<const QToolButton*>(button) != nullptr;
}

class KeyboardRules final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* area = qobject_cast<QScrollArea*>(watched); area && (area->focusPolicy() & Qt::TabFocus))
                area->setFocusPolicy(Qt::ClickFocus);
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
