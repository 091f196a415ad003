#pragma once

#include "Kit/ElidedLabel.h"
#include "Kit/ElidedNamesLabel.h"
#include "Kit/WrappingLabel.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTextDocument>
#include <QWidget>

#include "PartRects.h"

// The labels shown in `top` (a window, or a part of one) with a text; a
// sheet or alert that is a child of the window is a window of its own.
inline QList<QLabel*> shownLabels(QWidget* top)
{
    QList<QLabel*> shown;
    for (QLabel* label : top->findChildren<QLabel*>())
        if (label->window() == top->window() && label->isVisibleTo(top) && label->isVisible()
            && !label->text().isEmpty() && label->width() > 0)
            shown << label;
    return shown;
}

// Whether the label shows where its text goes on: its last line ends in an ellipsis.
inline bool endsInEllipsis(const QLabel* label)
{
    const QChar ellipsis(0x2026);
    if (const auto* elided = qobject_cast<const ElidedLabel*>(label))
        return elided->shownText().endsWith(ellipsis);
    if (const auto* wrapping = qobject_cast<const WrappingLabel*>(label))
        if (const QStringList lines = wrapping->shownLines(); !lines.isEmpty())
            return lines.constLast().endsWith(ellipsis);
    return label->text().endsWith(ellipsis);
}

// The height the label's text takes at its width: its lines when it wraps,
// one line when it does not.
inline int textHeight(const QLabel* label)
{
    if (label->wordWrap() || label->hasHeightForWidth())
        return label->heightForWidth(label->width());
    return label->fontMetrics().height() + label->height() - label->contentsRect().height();
}

// The widest run of the text that a label drawn by QLabel sets on one line:
// each word when it wraps, the whole text when it does not. QLabel keeps a
// word whole and cuts it at its edge. The kit's labels break or cut their
// texts themselves.
inline int widestUncut(const QLabel* label)
{
    const bool richText = label->textFormat() == Qt::RichText
                          || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (qobject_cast<const ElidedLabel*>(label) || richText || !label->pixmap().isNull())
        return 0;
    // A text that can be selected is laid out by QLabel, its words whole, and
    // selected and copied whole.
    if (label->textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))
        return 0;
    if (const auto* wrapping = qobject_cast<const WrappingLabel*>(label); wrapping && !label->buddy()) {
        const QStringList lines = wrapping->shownLines();
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line.trimmed()));
        return widest;
    }
    // A label that names a field draws its mnemonic as an underline.
    QString text = label->text();
    if (label->buddy())
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    if (!label->wordWrap())
        return label->fontMetrics().horizontalAdvance(text);
    int widest = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+"))))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(word));
    return widest;
}

// The part of `widget` in sight in `top`: its rectangle there, clipped by
// every widget around it, so that what a scroll area holds past its
// viewport's edge is out of sight. Empty when none of it shows.
inline QRect seenRect(const QWidget* widget, QWidget* top)
{
    QRect seen(widget->mapTo(top, QPoint(0, 0)), widget->size());
    for (const QWidget* up = widget->parentWidget(); up && up != top; up = up->parentWidget())
        seen &= QRect(up->mapTo(top, QPoint(0, 0)), up->size());
    return seen & top->rect();
}

// What of the labels shown in `top` lies over another, or is shorter than its
// text without ending in an ellipsis: only the parts in sight are compared,
// and a label scrolled wholly out of sight is left out.
inline QStringList labelFaults(QWidget* top)
{
    const QList<QLabel*> labels = shownLabels(top);
    const auto name = [](const QLabel* label) {
        return QStringLiteral("\"%1\"").arg(label->text().left(24))
               + (label->objectName().isEmpty() ? QString() : u' ' + label->objectName());
    };
    std::vector<NamedRect> rects;
    QStringList found;
    for (QLabel* label : labels) {
        const QRect seen = seenRect(label, top);
        if (seen.isEmpty())
            continue;
        rects.push_back({name(label), seen});
        if (const int needed = textHeight(label); label->height() < needed && !endsInEllipsis(label))
            found << QStringLiteral("%1 is %2 high, its text %3").arg(name(label)).arg(label->height()).arg(needed);
        if (const int wide = widestUncut(label); wide > label->contentsRect().width())
            found << QStringLiteral("%1 is %2 wide, a part of its text %3")
                         .arg(name(label))
                         .arg(label->contentsRect().width())
                         .arg(wide);
    }
    // A sentence with names is no QLabel: it cuts its names itself, and takes
    // its place beside the labels all the same.
    for (ElidedNamesLabel* label : top->findChildren<ElidedNamesLabel*>()) {
        if (label->window() != top->window() || !label->isVisibleTo(top) || !label->isVisible()
            || label->text().isEmpty())
            continue;
        const QRect seen = seenRect(label, top);
        if (seen.isEmpty())
            continue;
        const QString labelName = QStringLiteral("\"%1\"").arg(label->text().left(24));
        rects.push_back({labelName, seen});
        const QStringList lines = label->shownLines();
        if (const int needed = label->heightForWidth(label->width());
            label->height() < needed && !(lines.isEmpty() || lines.constLast().endsWith(QChar(0x2026))))
            found << QStringLiteral("%1 is %2 high, its text %3").arg(labelName).arg(label->height()).arg(needed);
    }
    return found + overlaps(rects);
}
