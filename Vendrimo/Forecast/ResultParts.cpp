/*
 * Builds small styled widgets and picks level colours for forecast results. Each function stands
 * alone and hands back a new widget or a colour, and the caller places the widget in a layout.
 */
#include "Forecast/ResultParts.h"

#include <QLabel>
#include <QPushButton>

#include "Kit/Appearance.h"
#include "Kit/Chance.h"
#include "Kit/ViewHelpers.h"

namespace ResultParts {

QColor levelColour(std::size_t position)
{
    static const std::array<NamedColour, 4> colours = { NamedColour::green, NamedColour::yellow, NamedColour::orange,
                                                        NamedColour::red };
    // Positions past the fourth wrap round, so position 4 is green again and no index runs off the
    // array.
    return colourOf(colours[position % colours.size()]);
}

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(fontFor(TextStyle::caption));
    // The label's own palette is copied and only its text colour changed, which leaves the other
    // colour roles as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColour());
    label->setPalette(palette);
    return label;
}

QLabel* headingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = fontFor(TextStyle::subheadline);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    return label;
}

QPushButton* segment(const QString& text, SegmentSide side)
{
    auto* button = new QPushButton(text);
    button->setCheckable(true);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // a segment instead of the dialog's default button.
    button->setAutoDefault(false);
    // Only the outer corners of the row are rounded. Each segment but the first moves one pixel
    // left, so adjoining edges overlap instead of doubling.
    const QString corners = side == SegmentSide::first
        ? QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;")
        : side == SegmentSide::last
        ? QStringLiteral("border-top-right-radius: 6px; border-bottom-right-radius: 6px; margin-left: -1px;")
        : QStringLiteral("margin-left: -1px;");
    // The corner rules come after border-radius: 0 because later declarations win; placed before
    // it, they would be reset to square.
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 14px; min-height: 16px; border-radius: 0; %1 }"
                                         "QPushButton:checked { background: #E5E7EB; font-weight: bold; }")
                              .arg(corners));
    return button;
}

} // namespace ResultParts
