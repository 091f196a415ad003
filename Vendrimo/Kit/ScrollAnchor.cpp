#include "Kit/ScrollAnchor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

void layOutNow(QScrollArea& area)
{
    QWidget* content = area.widget();
    if (!content)
        return;
    // A widget just put into the content is shown on the next turn of the
    // event loop, and until then its layout passes it over.
    for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
    if (QLayout* layout = content->layout())
        layout->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(&area, &request);
}

int viewportTop(const QScrollArea& area, const QWidget& widget)
{
    return widget.mapTo(area.viewport(), QPoint(0, 0)).y();
}

void scrollToViewportTop(QScrollArea& area, const QWidget& widget, int top)
{
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(bar->value() + viewportTop(area, widget) - top);
}
