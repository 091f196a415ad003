#pragma once

#include "Model/ModelContext.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Turns the mouse wheel with the pointer resting on the middle of `widget`:
// each notch goes, as the window system sends it, to whatever lies under the
// pointer at that moment and is offered to its parents until one takes it.
// Positive notches roll away from the user (up the page).
inline void turnWheel(QWidget* widget, int notches)
{
    QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, widget->rect().center());
    for (int i = 0; i < std::abs(notches); ++i) {
        QWidget* target = window->childAt(inWindow);
        if (!target)
            target = window;
        const QPointF local = target->mapFrom(window, inWindow);
        QWheelEvent event(local, window->mapToGlobal(QPointF(inWindow)), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // As from the window system: only such a turn goes on to the parents
        // (sendEvent would make it a synthesized one again).
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
        QApplication::processEvents();
    }
}

// The controls a wheel turn could change, visible in `root`'s window.
inline std::vector<QWidget*> wheelValueControls(QWidget* root)
{
    std::vector<QWidget*> controls;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        const bool slider = qobject_cast<QAbstractSlider*>(child) && !qobject_cast<QScrollBar*>(child);
        if ((qobject_cast<QComboBox*>(child) || qobject_cast<QAbstractSpinBox*>(child) || slider) && child->isVisible()
            && child->isEnabled())
            controls.push_back(child);
    }
    return controls;
}

// What the control shows, to compare before and after a turn.
inline QString shownValue(const QWidget* control)
{
    if (auto* picker = qobject_cast<const QComboBox*>(control))
        return QString::number(picker->currentIndex()) + u' ' + picker->currentText();
    if (auto* field = qobject_cast<const QAbstractSpinBox*>(control))
        return field->text();
    if (auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return QString::number(slider->value());
    return {};
}

inline QAbstractScrollArea* scrollAreaAround(QWidget* widget)
{
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent))
            return area;
    return nullptr;
}

// Rests the pointer on each visible picker, date field and stepper of `root`
// (none of them focused) and turns the wheel: no control changes, nothing is
// stored, and where the pane around a control can scroll, it scrolls. Returns
// how many controls were tried, so that a test sees it met the ones it meant.
inline int expectWheelPassesEveryControl(QWidget* root, ModelContext& context)
{
    QSignalSpy stored(&context, &ModelContext::changed);
    int tried = 0;
    for (QWidget* control : wheelValueControls(root)) {
        SCOPED_TRACE(control->objectName().isEmpty() ? std::string(control->metaObject()->className())
                                                     : control->objectName().toStdString());
        control->clearFocus();
        QAbstractScrollArea* area = scrollAreaAround(control);
        if (auto* scroll = qobject_cast<QScrollArea*>(area))
            scroll->ensureWidgetVisible(control);
        QApplication::processEvents();
        QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
        const bool canScroll = bar && bar->maximum() > bar->minimum();
        // Roll down the page unless it is at its end already.
        const int notches = bar && bar->value() == bar->maximum() ? 1 : -1;
        const int position = bar ? bar->value() : 0;
        const QString before = shownValue(control);

        turnWheel(control, notches);

        ++tried;
        EXPECT_EQ(shownValue(control), before);
        EXPECT_FALSE(control->hasFocus());
        EXPECT_FALSE(context.hasChanges());
        EXPECT_EQ(stored.count(), 0);
        if (canScroll) {
            EXPECT_NE(bar->value(), position) << "the pane did not scroll";
        }
    }
    return tried;
}
