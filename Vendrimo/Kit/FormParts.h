#pragma once

#include "Kit/Appearance.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"

#include <QString>

#include <initializer_list>

class ElidedLabel;
class QAbstractButton;
class QColor;
class QFormLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The pieces the forms and sheets are built of, so that every sheet groups
// its fields the same way. Texts are shown as plain text, each its shown part
// (Text::shownPart).

// The font of a style in bold.
QFont boldFontFor(TextStyle style);
// Text in the given style, wrapping; a word longer than a line breaks. A
// text set later goes through the WrappingLabel's setText.
WrappingLabel* textLabel(const QString& text, TextStyle style = TextStyle::body);
// Quieter text in the given style, wrapping: hints, captions, summaries.
WrappingLabel* secondaryLabel(const QString& text, TextStyle style = TextStyle::body);
// Quieter text on one line, never wrapping: a figure's unit, a column's header.
WrappingLabel* secondaryLine(const QString& text, TextStyle style = TextStyle::body);
// A caption in the secondary colour, plain text, wrapping.
WrappingLabel* captionLabel(const QString& text, QWidget* parent = nullptr);
// The title on top of a sheet, or of a pane without a header row: bold
// title 2 on one line.
QLabel* pageTitle(const QString& text = QString());
// The "subheadline, medium" heading of a block.
WrappingLabel* headingLabel(const QString& text, QWidget* parent = nullptr);
// Gives a widget's text (its WindowText) a colour of its own.
void setTextColour(QWidget* widget, const QColor& colour);
// Gives a widget's text the quieter colour of secondary text.
void setSecondaryColour(QWidget* widget);
// A button whose action deletes for good: its text in the problem colour.
void styleAsDestructive(QAbstractButton* button);
// One checkable button of a row that reads as one segmented control.
enum class SegmentSide { first, middle, last };
QPushButton* segment(const QString& text, SegmentSide side);
// The bold caption above a group of fields.
WrappingLabel* sectionHeader(const QString& text);
// The white rounded card that holds one group of fields; the caller gives it a layout.
QFrame* formCard();
// The label-and-field layout inside a card, with the card's insets.
QFormLayout* formLayoutIn(QFrame* card);
// The row on top of a sheet, added to `outer` with a hairline below it: the
// title in the headline font on the left, taking the room the buttons leave,
// then Cancel and the sheet's default action.
struct SheetHeader {
    ElidedLabel* title; // a long title is cut with an ellipsis, whole in its tool tip
    QPushButton* cancel;
    QPushButton* action;
};
SheetHeader addSheetHeader(QVBoxLayout* outer, const QString& title, const QString& action);
// The layout of a form sheet: the header row over `body`, a column with the
// sheet's insets that takes the room below, for the caller's cards. A body
// whose fields grow with what they hold (a page of text, the captions of
// their bounds) scrolls, so that a sheet of a fixed size never lays its
// fields over one another.
struct HeadedSheet {
    SheetHeader header;
    QVBoxLayout* body;
};
enum class SheetBody { fixed, scrolls };
HeadedSheet layOutHeadedSheet(QWidget* sheet, const QString& title, const QString& action,
                              SheetBody kind = SheetBody::fixed);
// The sheet's default action, the one Return presses from its fields.
QPushButton* defaultButton(const QString& text);
// The row of buttons at the foot of a sheet: `leading` on the left (a
// progress indicator, a destructive action), room, then `trailing` on the
// right with the default action last; eight points apart.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> leading, std::initializer_list<QWidget*> trailing);
// A one-pixel hairline standing upright, between a sidebar and its detail
// (horizontalDivider in ViewHelpers.h lies across).
QFrame* verticalDivider();
