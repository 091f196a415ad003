/*
 * Draws the focus ring in two ways, by painter or by style sheet rule, and lays the painted one
 * over controls whose contents would hide it. showFocusRingOver makes an overlay child the first
 * time a control needs one, then shows and hides that same child. The overlay follows the
 * control's size through an event filter.
 */
#include "Kit/FocusRing.h"

#include "Kit/ViewHelpers.h"

#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QWidget>

namespace {

// The ring drawn over a control's edges by a child that lets the mouse
// through, raised over the page that covers them.
class FocusRingOverlay final : public QWidget {
public:
    explicit FocusRingOverlay(QWidget& control) : QWidget(&control)
    {
        // showFocusRingOver finds the overlay by this name; if the two differed, each call to show
        // would add another ring.
        setObjectName(QStringLiteral("paneFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        control.installEventFilter(this);
        follow(control);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the control alone, so `watched` is that control. Its rect already has
        // the new size when the event arrives.
        if (event->type() == QEvent::Resize)
            follow(*static_cast<QWidget*>(watched));
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintFocusRing(painter, rect(), 2);
    }

private:
    void follow(QWidget& control)
    {
        setGeometry(control.rect());
        raise();
    }
};

} // namespace

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius)
{
    constexpr qreal width = 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accentColour(), width));
    // The pen straddles its path, so the path moves in by half the width: in a rect of 100 by 30
    // it measures 98 by 28, and the stroke stays inside the rect.
    const QRectF ring = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.drawRoundedRect(ring, radius, radius);
    painter.restore();
}

QString focusRingRule(const QString& selector)
{
    // `selector` should be a single one: in a list such as "A, B" the :focus would bind to B only,
    // and A would keep the border at all times.
    return selector + QStringLiteral(":focus { border: 1px solid %1; }").arg(accentColour().name());
}

void showFocusRingOver(QWidget& control, bool shown)
{
    QWidget* ring = control.findChild<QWidget*>(QStringLiteral("paneFocusRing"), Qt::FindDirectChildrenOnly);
    if (!shown) {
        if (ring)
            ring->hide();
        return;
    }
    if (!ring)
        ring = new FocusRingOverlay(control);
    ring->show();
    ring->raise();
}
