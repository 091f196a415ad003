#pragma once

#include "Import/ImportView.h"
#include "Kit/ElidedNamesLabel.h"
#include "Model/ReadControl.h"

#include <QBackingStore>
#include <QColor>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTimer>

#include <cmath>
#include <memory>
#include <optional>

// What the import sheet shows of its reads, recorded as the sheet paints it
// rather than looked at now and then, which a busy machine can make miss any
// figure: each figure its line paints, and after each paint the share of the
// bar drawn in the window beside it. The window's backing store is read, what
// the window was last painted with, as a fresh paint of the bar would draw its
// value whether or not it was ever drawn in the window.
class ShownReading : public QObject {
public:
    explicit ShownReading(ImportView* view) : m_view(view) { view->readingLabel()->installEventFilter(this); }

    // The figures the line painted, each once, in the order shown.
    const QList<int>& figures() const { return m_figures; }
    // The last figure painted, or -1.
    int last() const { return m_figures.isEmpty() ? -1 : m_figures.back(); }
    // How many painted figures were compared with the bar as drawn.
    int compared() const { return int(m_comparedFigures.size()); }
    // Whether the bar as drawn was compared with `figure` painted beside it.
    bool comparedAt(int figure) const { return m_comparedFigures.contains(figure); }
    // Each time the bar was drawn at another figure than its line's.
    const QStringList& disagreements() const { return m_disagreements; }

    // The columns of a horizontal bar's middle row that are nearer the fill's
    // colour than the groove's: how much of it is drawn as filled.
    static int filledColumns(const QImage& bar, const QColor& fill, const QColor& groove)
    {
        const auto distance = [](QRgb a, const QColor& b) {
            return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
        };
        const int row = bar.height() / 2;
        int filled = 0;
        for (int x = 0; x < bar.width(); ++x) {
            const QRgb pixel = bar.pixel(x, row);
            if (distance(pixel, fill) < distance(pixel, groove))
                ++filled;
        }
        return filled;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_view && m_view->isReading()) {
            const std::optional<int> figure = figureOf(m_view->readingLabel()->text());
            if (figure && (m_figures.isEmpty() || m_figures.back() != *figure)) {
                m_figures.append(*figure);
                // The bar's part of the same update is painted after the
                // line's; the picture is whole once the loop turns.
                QTimer::singleShot(0, this, [this, shown = *figure] { compare(shown); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The columns a bar's frame and rounded ends take from its fill.
    static constexpr double measureSlack = 4;

    static std::optional<int> figureOf(const QString& line)
    {
        static const QRegularExpression percent(QStringLiteral("(\\d+)%$"));
        const QRegularExpressionMatch match = percent.match(line);
        if (!match.hasMatch())
            return std::nullopt;
        return match.captured(1).toInt();
    }

    // The part of the window's backing store that `widget` covers: what was
    // painted there last, and what the window shows once it is flushed (a
    // picture of the screen may still hold another window that has just
    // closed over it).
    std::optional<QImage> heldPicture(const QWidget* widget) const
    {
        QBackingStore* store = m_view->backingStore();
        QPaintDevice* device = store ? store->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return std::nullopt;
        const auto* image = static_cast<const QImage*>(device);
        const qreal ratio = image->devicePixelRatio();
        const QRect area(widget->mapTo(m_view, QPoint()) * ratio, widget->size() * ratio);
        if (!image->rect().contains(area))
            return std::nullopt;
        return image->copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // Compares the bar as the window holds it with the bar drawn afresh at
    // `figure`, unless the line has moved on since (its next paint compares).
    void compare(int figure)
    {
        if (!m_view || !m_view->isReading() || figureOf(m_view->readingLabel()->text()) != figure)
            return;
        QProgressBar* bar = m_view->readingBar();
        const std::optional<QImage> drawn = heldPicture(bar);
        if (!drawn) {
            m_disagreements << QStringLiteral("the window's picture could not be read");
            return;
        }

        QStyleOptionProgressBar option;
        option.initFrom(bar);
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.progress = figure;
        option.textVisible = false;
        option.state |= QStyle::State_Horizontal;
        option.invertedAppearance = bar->invertedAppearance();
        QImage fresh = *drawn;
        {
            QPainter painter(&fresh);
            painter.scale(drawn->width() / double(bar->width()), drawn->height() / double(bar->height()));
            bar->style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, bar);
        }

        const QColor fill = option.palette.color(QPalette::Highlight);
        const QColor groove = option.palette.color(QPalette::Base);
        const double scale = drawn->width() / double(bar->width());
        const double drawnColumns = filledColumns(*drawn, fill, groove) / scale;
        const double freshColumns = filledColumns(fresh, fill, groove) / scale;
        m_comparedFigures.append(figure);
        if (std::abs(drawnColumns - freshColumns) > 1.0)
            m_disagreements << QStringLiteral("the line says %1%, the bar is drawn %2 px filled where %1% fills %3 px")
                                   .arg(figure)
                                   .arg(drawnColumns)
                                   .arg(freshColumns);
        // The measure itself follows the figure, or every bar would agree.
        if (std::abs(freshColumns - figure * bar->width() / 100.0) > measureSlack)
            m_disagreements << QStringLiteral("%1% of a %2 px bar is measured as %3 px filled")
                                   .arg(figure)
                                   .arg(bar->width())
                                   .arg(freshColumns);
    }

    QPointer<ImportView> m_view;
    QList<int> m_figures;
    QList<int> m_comparedFigures;
    QStringList m_disagreements;
};
