#include "Kit/WheelRule.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

class WheelRule final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Polish:
            // Qt hands the focus to a wheel-focus widget under the pointer
            // before any filter sees the turn, which would make every passing
            // turn a focused one.
            if (wheelEditsValue(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        case QEvent::Wheel:
            if (wheelEditsValue(widget) && !widget->hasFocus()) {
                // Ignored and filtered: Qt offers the turn to the parents, up
                // to the scroll area's viewport.
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

} // namespace

bool wheelEditsValue(const QWidget* widget)
{
    if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

void installWheelRule(QApplication& app)
{
    // Owned by the application: the rule lasts as long as its windows.
    app.installEventFilter(new WheelRule(&app));
}
