#include "Kit/WrappingLabel.h"

#include "Kit/ViewHelpers.h"
#include "Model/Text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace {

// However long the words, a label keeps a few words' worth of its width, so
// that a narrow room breaks a long word rather than a short one.
constexpr int leastCharacters = 12;
// A word longer than this is given break opportunities, this far apart.
constexpr qsizetype longWordCharacters = 30;
constexpr qsizetype breakEvery = 10;

} // namespace

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(Text::shownPart(text), parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void WrappingLabel::setText(const QString& text)
{
    QLabel::setText(Text::shownPart(text));
    syncToolTip();
}

void WrappingLabel::setMaximumLines(int lines)
{
    // The tool tip set for a cut text goes with the bound.
    if (m_maximumLines > 0 && lines <= 0)
        setToolTip(QString());
    m_maximumLines = std::max(0, lines);
    m_stale = true;
    syncToolTip();
    updateGeometry();
    update();
}

bool WrappingLabel::isCut() const
{
    if (m_maximumLines == 0 || !drawsItself())
        return false;
    return layoutAt(contentsRect().width() - 2 * margin()).lineCount() > m_maximumLines;
}

void WrappingLabel::syncToolTip()
{
    if (m_maximumLines > 0)
        setToolTip(isCut() ? plainToolTip(text()) : QString());
}

QStringList WrappingLabel::linesAt(int room) const
{
    const QTextLayout& layout = layoutAt(room);
    if (m_maximumLines > 0 && layout.lineCount() > m_maximumLines)
        return wrappedLines(m_laidText, font(), std::max(1, room), m_maximumLines, WrapOverflow::restOfText);
    QStringList lines;
    for (int index = 0; index < layout.lineCount(); ++index) {
        const QTextLine line = layout.lineAt(index);
        lines.append(m_laidText.mid(line.textStart(), line.textLength()));
    }
    return lines;
}

void WrappingLabel::keepShownPart() const
{
    const QString whole = text();
    if (!Text::isCut(whole))
        return;
    const QString shown = Text::shownPart(whole);
    // Also from the size hints, which are const: they are where QLabel would
    // lay the whole text out, and what it holds after this is what is shown.
    if (shown != whole)
        const_cast<WrappingLabel*>(this)->QLabel::setText(shown);
}

bool WrappingLabel::drawsItself() const
{
    const Qt::TextInteractionFlags selecting =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return wordWrap() && textFormat() == Qt::PlainText && !(textInteractionFlags() & selecting) && !buddy();
}

QSize WrappingLabel::extra() const
{
    const QSize around = size() - contentsRect().size();
    return around + QSize(2 * margin(), 2 * margin());
}

void WrappingLabel::syncText() const
{
    keepShownPart();
    const QString shown = text();
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if (!m_stale && shown == m_laidText && font() == m_laidFont && horizontal == m_laidAlignment)
        return;
    m_stale = false;
    m_laidText = shown;
    m_laidFont = font();
    m_laidAlignment = horizontal;
    m_laidRoom = -2;
    m_longestWord = -1;
    m_sizes.clear();
    // A line break of the text is a line separator to the layout.
    m_layout.setText(QString(shown).replace(QLatin1Char('\n'), QChar::LineSeparator));
    m_layout.setFont(font());
    QTextOption option(horizontal);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
}

const QTextLayout& WrappingLabel::layoutAt(int room) const
{
    syncText();
    room = room < 0 ? QWIDGETSIZE_MAX : std::max(1, room);
    if (room == m_laidRoom)
        return m_layout;
    m_layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(room);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout.endLayout();
    m_laidRoom = room;
    return m_layout;
}

QSize WrappingLabel::textSizeAt(int room) const
{
    syncText();
    room = room < 0 ? QWIDGETSIZE_MAX : std::max(1, room);
    if (const auto known = m_sizes.constFind(room); known != m_sizes.cend())
        return *known;
    const QTextLayout& layout = layoutAt(room);
    qreal width = 0;
    qreal height = 0;
    const int shown = m_maximumLines > 0 ? std::min(m_maximumLines, layout.lineCount()) : layout.lineCount();
    for (int index = 0; index < shown; ++index) {
        const QTextLine line = layout.lineAt(index);
        width = std::max(width, line.naturalTextWidth());
        height = line.y() + line.height();
    }
    if (layout.lineCount() == 0)
        height = QFontMetrics(font()).height();
    const QSize size(int(std::ceil(width)), int(std::ceil(height)));
    // A window dragged wider and narrower asks for many widths.
    if (m_sizes.size() >= 64)
        m_sizes.clear();
    m_sizes.insert(room, size);
    return size;
}

int WrappingLabel::longestWordWidth() const
{
    syncText();
    if (m_longestWord >= 0)
        return m_longestWord;
    const QFontMetrics metrics(font());
    const int least = leastCharacters * metrics.averageCharWidth();
    int longest = 0;
    qsizetype start = 0;
    for (qsizetype index = 0; index <= m_laidText.size() && longest < least; ++index) {
        if (index < m_laidText.size() && !m_laidText.at(index).isSpace())
            continue;
        // No word's width past the least is needed: a word is measured in its
        // first few words' worth of characters at most.
        const qsizetype length = std::min(index - start, qsizetype(4 * leastCharacters));
        if (length > 0)
            longest = std::max(longest, metrics.horizontalAdvance(m_laidText.mid(start, length)));
        start = index + 1;
    }
    m_longestWord = std::min(longest, least);
    return m_longestWord;
}

QSize WrappingLabel::sizeHint() const
{
    keepShownPart();
    if (!drawsItself()) {
        // QLabel lays out a text that can be selected with its words whole:
        // a long one is cut at the label's edge rather than widening it.
        QSize hint = QLabel::sizeHint();
        if (wordWrap())
            hint.setWidth(std::min(hint.width(), QFontMetrics(font()).averageCharWidth() * 80 + extra().width()));
        return hint;
    }
    ensurePolished();
    // As QLabel: about eighty characters, or less for a short text, which is
    // then given a squarer shape.
    const QSize around = extra();
    if (m_prefersOneLine)
        return (textSizeAt(-1) + around).expandedTo(minimumSize());
    int room = std::min(QFontMetrics(font()).averageCharWidth() * 80, maximumWidth()) - around.width();
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    QSize text = textSizeAt(room);
    if (text.height() < 4 * lineHeight && text.width() > room / 2)
        text = textSizeAt(room / 2);
    if (text.height() < 2 * lineHeight && text.width() > room / 4)
        text = textSizeAt(room / 4);
    return (text + around).expandedTo(minimumSize());
}

QSize WrappingLabel::minimumSizeHint() const
{
    keepShownPart();
    if (!drawsItself()) {
        QSize hint = QLabel::minimumSizeHint();
        if (wordWrap())
            hint.setWidth(std::min(hint.width(), longestWordWidth() + extra().width()));
        return hint;
    }
    ensurePolished();
    const QSize around = extra();
    const int oneLine = textSizeAt(-1).height();
    return QSize(longestWordWidth(), oneLine) + around;
}

int WrappingLabel::heightForWidth(int width) const
{
    keepShownPart();
    if (!drawsItself())
        return QLabel::heightForWidth(width);
    const QSize around = extra();
    return textSizeAt(width - around.width()).height() + around.height();
}

void WrappingLabel::setPrefersOneLine(bool prefers)
{
    m_prefersOneLine = prefers;
    updateGeometry();
}

QStringList WrappingLabel::shownLines() const { return linesAt(contentsRect().width() - 2 * margin()); }

bool WrappingLabel::event(QEvent* event)
{
    // A selectable text is laid out by QLabel for a click or a key as well.
    keepShownPart();
    return QLabel::event(event);
}

void WrappingLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_stale = true;
    QLabel::changeEvent(event);
}

void WrappingLabel::paintEvent(QPaintEvent* event)
{
    if (!drawsItself()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QTextLayout& layout = layoutAt(room.width());
    const int textHeight = textSizeAt(room.width()).height();
    int top = room.top();
    if (alignment() & Qt::AlignBottom)
        top = room.bottom() + 1 - textHeight;
    else if (!(alignment() & Qt::AlignTop))
        top = room.top() + (room.height() - textHeight) / 2;
    painter.setPen(palette().color(isEnabled() ? palette().currentColorGroup() : QPalette::Disabled, foregroundRole()));
    painter.setClipRect(room);
    if (m_maximumLines > 0 && layout.lineCount() > m_maximumLines) {
        // The lines before the last are the layout's; the last is cut.
        for (int index = 0; index < m_maximumLines - 1; ++index)
            layout.lineAt(index).draw(&painter, QPointF(room.left(), top));
        const QString last = linesAt(room.width()).constLast();
        const QTextLine line = layout.lineAt(m_maximumLines - 1);
        const int lastWidth = QFontMetrics(font()).horizontalAdvance(last);
        int left = room.left();
        if (alignment() & Qt::AlignRight)
            left = room.right() + 1 - lastWidth;
        else if (alignment() & Qt::AlignHCenter)
            left = room.left() + (room.width() - lastWidth) / 2;
        painter.drawText(QPointF(left, top + line.y() + line.ascent()), last);
        return;
    }
    // Only the lines that show are drawn.
    for (int index = 0; index < layout.lineCount(); ++index) {
        const QTextLine line = layout.lineAt(index);
        const qreal y = top + line.y();
        if (y + line.height() < room.top())
            continue;
        if (y > room.bottom())
            break;
        line.draw(&painter, QPointF(room.left(), top));
    }
}

void WrappingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    syncToolTip();
}

QString withBreakOpportunities(const QString& text)
{
    const QChar zeroWidthSpace(0x200B);
    QString broken;
    qsizetype wordStart = 0;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        if (index < text.size() && !text.at(index).isSpace())
            continue;
        const qsizetype length = index - wordStart;
        if (length <= longWordCharacters) {
            broken += QStringView(text).mid(wordStart, length);
        } else {
            qsizetype piece = 0;
            while (piece < length) {
                // A surrogate pair stays whole.
                qsizetype end = std::min(piece + breakEvery, length);
                if (end < length && text.at(wordStart + end).isLowSurrogate())
                    ++end;
                broken += QStringView(text).mid(wordStart + piece, end - piece);
                if (end < length)
                    broken += zeroWidthSpace;
                piece = end;
            }
        }
        if (index < text.size())
            broken += text.at(index);
        wordStart = index + 1;
    }
    return broken;
}
