#pragma once

#include <QString>

class QPainter;
class QRectF;
class QWidget;

// The keyboard focus as every control shows it: a ring in the accent colour
// around the control, or around the row that has the focus.

// Two pixels wide, just inside `rect`, with the corners of the control.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius);

// The style sheet rule that rings `selector` while it has the focus, for
// controls styled by a sheet of their own (whose rules outrank the
// application's). The border keeps its width, so the control does not move.
QString focusRingRule(const QString& selector);

// Shows or hides the ring over the edges of `control`, a pane or a page of
// text, whose page covers whatever the control itself would paint there.
void showFocusRingOver(QWidget& control, bool shown);
