#include "Kit/ElidedNamesLabel.h"

#include "Kit/ViewHelpers.h"
#include "Model/Text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace {

struct FittedPart {
    QString text;
    bool isName = false;
    int width = 0;
};

} // namespace

ElidedNamesLabel::ElidedNamesLabel(int maxLines, QWidget* parent) : QWidget(parent), m_maxLines(std::max(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedNamesLabel::setText(NamedText text)
{
    // A view refreshed by every change sets the same text again: it keeps its lines.
    if (text.parts == m_text.parts)
        return;
    m_text = std::move(text);
    textChanged();
}

void ElidedNamesLabel::setName(const QString& name) { setText(NamedText().name(name)); }

void ElidedNamesLabel::textChanged()
{
    m_linesWidth = -1;
    setAccessibleName(Text::shownPart(m_text.text()));
    updateGeometry();
    update();
}

QStringList ElidedNamesLabel::fittedLines(const NamedText& text, const QFont& font, int width, int maxLines)
{
    width = std::max(1, width);
    maxLines = std::max(1, maxLines);
    const QFontMetrics metrics(font);
    const int room = width * maxLines;
    // However long a name, a few words' worth of it stays.
    const int leastName = std::min(width / 2, 10 * metrics.averageCharWidth());

    // No part shows wider than all the lines together; parts past where the
    // sentence overflows them even with its names at their least are never
    // shown, so never read.
    std::vector<FittedPart> parts;
    bool overflows = false;
    int least = 0;
    for (const NamedText::Part& part : text.parts) {
        QString shown = singleLine(Text::shownPart(part.text, room));
        if (part.isName)
            shown = metrics.elidedText(shown, Qt::ElideRight, room);
        const int shownWidth = metrics.horizontalAdvance(shown);
        parts.push_back({shown, part.isName, shownWidth});
        least += part.isName ? std::min(leastName, shownWidth) : shownWidth;
        if (least > room + width) {
            overflows = true;
            break;
        }
    }
    const auto withNamesAt = [&](int nameWidth) {
        QString sentence;
        for (const FittedPart& part : parts)
            sentence += part.isName && part.width > nameWidth ? metrics.elidedText(part.text, Qt::ElideRight, nameWidth)
                                                              : part.text;
        return sentence;
    };
    // Laid out on one line more than it may take, to tell whether it fits.
    const auto fitting = [&](int nameWidth) -> std::optional<QStringList> {
        QStringList lines = wrappedLines(withNamesAt(nameWidth), font, width, maxLines + 1, WrapOverflow::restOfText);
        if (lines.size() > maxLines)
            return std::nullopt;
        return lines;
    };

    if (!overflows) {
        if (std::optional<QStringList> whole = fitting(room))
            return *whole;
        if (std::optional<QStringList> best = fitting(leastName)) {
            // The widest names that still fit.
            int fits = leastName;
            int fails = room;
            while (fails - fits > 1) {
                const int middle = fits + (fails - fits) / 2;
                if (std::optional<QStringList> lines = fitting(middle)) {
                    fits = middle;
                    best = std::move(lines);
                } else {
                    fails = middle;
                }
            }
            return *best;
        }
    }
    return wrappedLines(withNamesAt(leastName), font, width, maxLines, WrapOverflow::restOfText);
}

const QStringList& ElidedNamesLabel::linesAt(int contentWidth) const
{
    if (contentWidth != m_linesWidth) {
        m_lines = fittedLines(m_text, font(), contentWidth, m_maxLines);
        m_linesWidth = contentWidth;
    }
    return m_lines;
}

QStringList ElidedNamesLabel::shownLines() const { return linesAt(contentsRect().width()); }

int ElidedNamesLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int lines = std::max<int>(1, int(linesAt(width - margins.left() - margins.right()).size()));
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize ElidedNamesLabel::sizeHint() const
{
    // On one line, as wide as the sentence with its names cut to a line each.
    const QMargins margins = contentsMargins();
    const int line = screen() ? screen()->availableGeometry().width() : 1920;
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    for (const NamedText::Part& part : m_text.parts)
        width += std::min(line, metrics.horizontalAdvance(singleLine(Text::shownPart(part.text, line))));
    width = std::min(width, line) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize ElidedNamesLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

void ElidedNamesLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_linesWidth = -1;
        updateGeometry();
    }
}

void ElidedNamesLabel::paintEvent(QPaintEvent*)
{
    const QRect area = contentsRect();
    const QStringList& lines = linesAt(area.width());
    const QFontMetrics metrics = fontMetrics();
    const int height = int(lines.size()) * metrics.lineSpacing();
    int baseline = area.top() + std::max(0, (area.height() - height) / 2) + metrics.ascent();
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    for (const QString& line : lines) {
        painter.drawText(QPoint(area.left(), baseline), line);
        baseline += metrics.lineSpacing();
    }
}
