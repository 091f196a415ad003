/*
 * Picks a colour from a fixed palette by position and wraps a widget in a titled box.
 */
#include "Kit/ResultParts.h"

#include "Kit/Appearance.h"
#include "Kit/Chance.h"
#include "Kit/ViewHelpers.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace ResultParts {

QColor levelColour(std::size_t position)
{
    static const std::array<NamedColour, 4> colours = {NamedColour::green, NamedColour::yellow, NamedColour::orange,
                                                       NamedColour::red};
    // Positions past the end start over, so the index stays in range: 3 is red, 4 is green again.
    return colourOf(colours[position % colours.size()]);
}

QGroupBox* groupBox(const QString& title, QWidget* content)
{
    auto* box = new QGroupBox(title);
    box->setFont(fontFor(TextStyle::headline));
    // The title's font only: the content keeps the body font.
    content->setFont(fontFor(TextStyle::body));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    // Adding the content makes the box its parent; the box itself has none until the caller places
    // it.
    layout->addWidget(content);
    return box;
}

} // namespace ResultParts
