/*
 * Turns a stored forecast into finished lines of text, then measures and paints them. of() builds
 * the texts once, so height() and paint() need no record. Those two must agree on fonts, spacing
 * and which lines are optional, because the list reserves exactly height() for what paint() draws.
 * An empty chance or note takes no space in either.
 */
#include "Forecast/ForecastLogRow.h"

#include "Forecast/ForecastTexts.h"
#include "Kit/Appearance.h"
#include "Kit/Chance.h"
#include "Kit/DayText.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

namespace {

constexpr int padding = 8;
constexpr int spacing = 3;
constexpr int deleteSize = 22;

const QString separator = QStringLiteral(" · ");
// Matched by position with the stored results, so the order here must be the order in which a
// record keeps its levels.
const std::array<QString, 4> levelLabels = {QStringLiteral("P50"), QStringLiteral("P70"), QStringLiteral("P85"),
                                            QStringLiteral("P95")};

QFont titleFont()
{
    QFont font = fontFor(TextStyle::body);
    font.setBold(true);
    return font;
}

QFont noteFont()
{
    QFont font = fontFor(TextStyle::caption);
    font.setItalic(true);
    return font;
}

int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }

} // namespace

const QString ForecastLogRow::deleteHelp = QStringLiteral("Delete this log entry");

ForecastLogRow ForecastLogRow::of(const ForecastRecord& record)
{
    // The values go in by field order. Five neighbouring fields are strings, so swapping two would
    // still compile and only show up as text on the wrong line.
    return {record.id(),      titleOf(record),   stampOf(record.runAt()),       summaryOf(record),
            chanceOf(record), contextOf(record), Text::shownPart(record.note())};
}

QString ForecastLogRow::titleOf(const ForecastRecord& record)
{
    if (record.kind() != ForecastKind::byDate)
        return QStringLiteral("When done");
    const std::optional<CivilDate> target = record.target();
    return QStringLiteral("How many by ") + (target ? displayText(*target) : QStringLiteral("?"));
}

QString ForecastLogRow::summaryOf(const ForecastRecord& record)
{
    QStringList parts;
    if (record.kind() == ForecastKind::byDate) {
        const QList<qint64>& counts = record.resultCounts();
        // Stops at the shorter of the two lists: a record with two counts shows P50 and P70 only,
        // and counts beyond the fourth are ignored.
        for (qsizetype i = 0; i < std::min<qsizetype>(counts.size(), levelLabels.size()); ++i)
            parts << levelLabels[std::size_t(i)] + QStringLiteral(" ≥") + plainIntegerText(counts[i]);
    } else {
        const std::vector<std::optional<CivilDate>> days = record.resultDates();
        // A missing day is skipped without shifting the labels: with the second of three days
        // missing, the line shows P50 and P85.
        for (std::size_t i = 0; i < std::min(days.size(), levelLabels.size()); ++i)
            if (days[i])
                parts << levelLabels[i] + QLatin1Char(' ') + displayShort(*days[i]);
    }
    return parts.join(separator);
}

// A by-date forecast needs only a confidence, while the other kind needs a commitment day as well.
// Without them the text is empty and the row loses its chance line.
QString ForecastLogRow::chanceOf(const ForecastRecord& record)
{
    const std::optional<double>& confidence = record.confidencePct();
    if (!confidence)
        return {};
    if (record.kind() == ForecastKind::byDate)
        return chanceText(*confidence) + QStringLiteral(" chance all ") + plainIntegerText(record.backlog())
               + QStringLiteral(" remaining are done by then");
    const std::optional<CivilDate> commitment = record.commitment();
    if (!commitment)
        return {};
    return QStringLiteral("Commitment ") + displayText(*commitment) + QStringLiteral(": ") + chanceText(*confidence)
           + QStringLiteral(" chance");
}

QString ForecastLogRow::contextOf(const ForecastRecord& record)
{
    QStringList parts;
    parts << plainIntegerText(record.backlog()) + QStringLiteral(" remaining");
    if (const std::optional<CivilDate> asOf = record.asOf())
        parts << QStringLiteral("as of ") + displayText(*asOf);
    // Counts the entries marked "actual" and sets them against the number of samples: nine such
    // marks and 12 samples read "9/12 weeks real".
    const auto real = std::count(record.provenance().begin(), record.provenance().end(), QStringLiteral("actual"));
    parts << plainIntegerText(real) + QLatin1Char('/') + plainIntegerText(record.samples().size())
                 + QStringLiteral(" weeks real");
    if (record.whatIfPercent() != 0)
        parts << QStringLiteral("what-if ") + ForecastTexts::whatIfPercent(record.whatIfPercent());
    if (record.inconclusive())
        parts << QStringLiteral("inconclusive");
    return parts.join(separator);
}

QString ForecastLogRow::stampOf(Instant runAt) { return abbreviatedDateTimeText(runAt); }

// With line heights of 17, 16 and 14 for title, summary and caption, a row without chance and note
// is 8 + 17 + 3 + 16 + 3 + 14 + 8 = 69 high. A chance line adds 3 + 14. A line added to paint()
// must be added here too, or it would run into the next row.
int ForecastLogRow::height() const
{
    const int caption = lineHeight(fontFor(TextStyle::caption));
    int h = padding + lineHeight(titleFont()) + spacing + lineHeight(fontFor(TextStyle::callout)) + spacing + caption;
    if (!chance.isEmpty())
        h += spacing + caption;
    if (!note.isEmpty())
        h += spacing + lineHeight(noteFont());
    return h + padding;
}

QRect ForecastLogRow::deleteRect(const QRect& row) const
{
    // QRect::right() is the last column inside, hence the + 1: in a row from 0 with width 400 it
    // is 399, and the mark covers 378 to 399.
    return QRect(row.right() - deleteSize + 1, row.top() + padding, deleteSize, deleteSize);
}

void ForecastLogRow::paint(QPainter& painter, const QRect& row, bool deleteHovered) const
{
    const QColor primary(0x1F, 0x23, 0x28);
    const QRect trash = deleteRect(row);
    // Text ends 12 short of the delete mark, so the two do not touch however long the text is.
    const int textRight = trash.left() - 12;
    int y = row.top() + padding;
    // Draws one line at the current y, which it reads by reference, so the caller moves y between
    // calls. Text that does not fit is elided.
    const auto line = [&](const QString& text, const QFont& font, const QColor& colour, int left) {
        const QFontMetrics metrics(font);
        painter.setFont(font);
        painter.setPen(colour);
        const QRect rect(left, y, std::max(0, textRight - left), metrics.height());
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(text, Qt::ElideRight, rect.width()));
        // The width of the whole text, not of the elided one, so a caller placing something after
        // it must limit it.
        return metrics.horizontalAdvance(text);
    };
    // Title and stamp share the first line, centred on one another.
    const QFont bold = titleFont();
    const QFont caption = fontFor(TextStyle::caption);
    const int titleHeight = lineHeight(bold);
    // Limited to the room the title had. In a row of width 400, a title 500 wide counts as 366;
    // the stamp would then start at 374, past the text's edge, and its width becomes 0.
    const int titleWidth = std::min(line(title, bold, primary, row.left()), std::max(0, textRight - row.left()));
    {
        const QFontMetrics metrics(caption);
        painter.setFont(caption);
        painter.setPen(secondaryTextColour());
        const int left = row.left() + titleWidth + 8;
        // Takes the title's height, not the caption's, so that vertical centring lines the smaller
        // stamp up with the title.
        const QRect rect(left, y, std::max(0, textRight - left), titleHeight);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(stamp, Qt::ElideRight, rect.width()));
    }
    y += titleHeight + spacing;
    line(summary, fontFor(TextStyle::callout), primary, row.left());
    y += lineHeight(fontFor(TextStyle::callout)) + spacing;
    if (!chance.isEmpty()) {
        line(chance, caption, secondaryTextColour(), row.left());
        y += lineHeight(caption) + spacing;
    }
    line(context, caption, secondaryTextColour(), row.left());
    y += lineHeight(caption) + spacing;
    if (!note.isEmpty())
        line(note, noteFont(), primary, row.left());

    // Painted before the icon, which has to lie on top of it.
    if (deleteHovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFE, 0xE2, 0xE2));
        painter.drawRoundedRect(trash, 5, 5);
        painter.setBrush(Qt::NoBrush);
    }
    const int icon = 16;
    painter.drawPixmap(
        QRect(trash.center().x() - icon / 2 + 1, trash.center().y() - icon / 2 + 1, icon, icon),
        symbolPixmap(QStringLiteral("trash"), problemColour(), icon, painter.device()->devicePixelRatioF()));
}
