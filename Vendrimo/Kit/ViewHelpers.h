#pragma once

#include "Model/Instant.h"
#include "Model/UserCalendar.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <array>
#include <optional>

#include "CivilDate.h"

class Epic;
class Person;
class QFrame;
class QMimeData;
class QWidget;

// Colours and small values that many views share.

// The application's accent: selection, step numbers, an epic's last resort.
QColor accentColour();
// Quieter text beside primary text: summaries, hints, placeholders.
QColor secondaryTextColour();
// Hairlines around previews and between sections.
QColor separatorColour();
// Problems shown inline in a form.
QColor problemColour();
// Warnings: something was used with a fallback, nothing was lost.
QColor warningColour();

// The colour seen where `top`, with its alpha, lies over the opaque `under`.
QColor composited(const QColor& top, const QColor& under);
// The contrast of two opaque colours as the accessibility guidelines measure
// it, from their relative luminance: 1 for equal colours, 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);
// `colour` made darker (on a light background) or lighter (on a dark one),
// its hue kept, just as far as it takes to stand out from `background` by
// `minimum` : 1; the colour itself when it already does. Body text needs 4.5.
QColor readableOn(const QColor& colour, const QColor& background, double minimum = 4.5);

// Six hexadecimal digits, upper or lower case, with any number of "#" at
// either end; anything else gives no colour. Stricter than QColor's own
// parser, which also takes names, three digits and an alpha channel.
std::optional<QColor> colorFromHex(QStringView text);

// A named colour of the fixed epic palette; its hex is six digits, no "#".
struct EpicColour {
    QString name;
    QString hex;
};

namespace EpicPalette {
// Blue, Teal, Green, Amber, Orange, Red, Pink, Purple, Grey: the order is part
// of the stored data, since an epic without a colour of its own is given the
// entry its name hashes to.
const std::array<EpicColour, 9>& colours();
} // namespace EpicPalette

// The colour of an epic from its stored values: its own colour text when that
// parses, otherwise the palette entry picked by the sum of the name's Unicode
// scalar values modulo 9.
QColor epicSwatch(const std::optional<QString>& colorHex, const QString& name);

// The colour an epic is drawn in everywhere: cards, roadmap bars, reports.
QColor swatch(const Epic& epic);

// The badge colour of a person from the stored name: the sum of its Unicode
// scalar values modulo 7 picks blue, purple, teal, orange, pink, green or
// indigo. The person's own stored colour is deliberately not consulted.
QColor personBadgeColour(const QString& name);
QColor badgeColour(const Person& person);

// Buttons, checkboxes and menu entries read '&' as a shortcut mark; a text the
// user typed is shown as it was typed.
QString literalButtonText(QString text);

// The text's shown part (Text::shownPart) with every line break turned into a
// space, for a label of one line.
QString singleLine(QString text);

// What the last line shown holds when a text goes on past it: the rest of its
// own paragraph, or the rest of the whole text on one line.
enum class WrapOverflow { restOfParagraph, restOfText };
// The text's shown part broken into at most `maxLines` lines of `width` in
// `font`, breaking long words where they must, its own line breaks kept and
// trailing spaces dropped; when it goes on, the last line ends in an
// ellipsis, cut to the width.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines, WrapOverflow overflow);

// The application's own icon, for its windows and the desktop.
QIcon applicationIcon();

// Day texts of the views are displayShort ("5 Mar") and displayText
// ("5 Mar 2026") of CivilDateConversions.h, shared with the reports; a day
// the user picked is civilDateLocal of its instant. A day placed back on the
// calendar sits at noon, so that no time zone moves it to a neighbouring day;
// a day the calendar cannot form sits at noon UTC.
Instant localNoon(CivilDate day, const UserCalendar& calendar = UserCalendar::current());

// A text from the user or a file as a tool tip (its shown part), the one way
// such a text becomes one: escaped, as a tool tip that looks like markup would
// be drawn as markup, and wrapped within the screen, a long word broken too;
// a text longer than the screen holds shows its first lines and an ellipsis.
QString plainToolTip(const QString& text);

// A hairline across a window, in the separator colour, between a bar and what it heads.
QFrame* horizontalDivider();

// One of the line icons in resources/icons, named by its symbol name and
// drawn in the given colour (each size and colour rendered once, then
// reused). A name without an icon gives an empty icon.
QIcon symbolIcon(const QString& symbol, const QColor& colour, int size = 24);
QPixmap symbolPixmap(const QString& symbol, const QColor& colour, int size, qreal devicePixelRatio);

// Windows of their own (help, settings): first shown centred over `anchor`'s
// window and wholly inside its screen's free area, never partly off screen.
void placeOver(QWidget& window, const QWidget& anchor);
// Escape and Ctrl+W close the window, as they close a sheet.
void closeOnEscapeAndCtrlW(QWidget& window);

// The drag payload of a board card: JSON {"id": "<UPPER-CASE UUID>"} under a
// MIME type of our own, so that drops from other programs are never taken for
// a ticket.
struct TicketDragItem {
    QUuid id;

    static const QString mimeType;

    QByteArray toJson() const;
    // Needs "id" holding a UUID in its 36-character form; other keys are ignored.
    static std::optional<TicketDragItem> fromJson(const QByteArray& json);

    QMimeData* toMimeData() const;
    static std::optional<TicketDragItem> fromMimeData(const QMimeData* mime);

    friend bool operator==(const TicketDragItem&, const TicketDragItem&) = default;
};
