#pragma once

class QScrollArea;
class QWidget;

// Keeping what the user looks at in place while a scroll area's content
// changes under it: a row added above the pointer, a list rebuilt.

// Lays the area's content out as it now stands, without waiting for the
// event loop, and sizes the area's range to it: a scroll position set before
// then would be clamped to the old height or undone by the layout.
void layOutNow(QScrollArea& area);

// How far from the top of the area's viewport `widget`, inside its content, stands now.
int viewportTop(const QScrollArea& area, const QWidget& widget);

// Scrolls so that `widget` stands `top` from the viewport's top again, as far
// as the content reaches.
void scrollToViewportTop(QScrollArea& area, const QWidget& widget, int top);
