/*
 * Lays out and paints a sentence with names in it over a limited number of lines. heightForWidth,
 * shownLines and paintEvent all take their lines from linesAt, which keeps the result for the last
 * content width. Whatever else changes the lines, such as a new text or font, has to reset
 * m_linesWidth to −1.
 */
#include "Kit/ElidedNamesLabel.h"

#include "Kit/ViewHelpers.h"
#include "Model/Text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>

#include <algorithm>

ElidedNamesLabel::ElidedNamesLabel(int maxLines, QWidget* parent) : QWidget(parent), m_maxLines(std::max(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedNamesLabel::setText(NamedText text)
{
    // A view refreshes on every change of its project: the same sentence again
    // is neither measured nor laid out again.
    if (text.parts == m_text.parts)
        return;
    m_text = std::move(text);
    textChanged();
}

void ElidedNamesLabel::setName(const QString& name) { setText(NamedText().name(name)); }

void ElidedNamesLabel::textChanged()
{
    // The width may well be the same as before, in which case linesAt would go on returning the
    // old text's lines.
    m_linesWidth = -1;
    setAccessibleName(Text::shownPart(m_text.text()));
    updateGeometry();
    update();
}

QStringList ElidedNamesLabel::fittedLines(const NamedText& text, const QFont& font, int width, int maxLines)
{
    // The names are cut first, then the result is broken into lines. Width and line count are
    // raised to at least 1 for the wrapping, as a label not yet laid out may have no room.
    return wrappedLines(fittedSentence(text, font, width, maxLines), font, std::max(1, width), std::max(1, maxLines),
                        WrapOverflow::restOfText);
}

const QStringList& ElidedNamesLabel::linesAt(int contentWidth) const
{
    if (contentWidth != m_linesWidth) {
        m_lines = fittedLines(m_text, font(), contentWidth, m_maxLines);
        m_linesWidth = contentWidth;
    }
    // This refers to the cache itself: a call with another width replaces the lines, so don't hold
    // the reference across one.
    return m_lines;
}

QStringList ElidedNamesLabel::shownLines() const { return linesAt(contentsRect().width()); }

int ElidedNamesLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // An empty text still takes the height of one line.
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
    // The line width serves twice, as the most characters read from a part and as the most pixels
    // it counts for. On a 1,920-pixel screen, parts of 100 and 5,000 pixels add up to 2,020, which
    // is then cut to 1,920.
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
        // updateGeometry alone would not do: the height would be worked out from lines measured in
        // the old font.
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
    // Text drawn at a point stands on its baseline, hence the ascent. Two lines of 16 pixels in a
    // height of 50 start 9 pixels down; lines taller than the area start at its top, so the first
    // one stays in view.
    int baseline = area.top() + std::max(0, (area.height() - height) / 2) + metrics.ascent();
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    for (const QString& line : lines) {
        painter.drawText(QPoint(area.left(), baseline), line);
        baseline += metrics.lineSpacing();
    }
}
