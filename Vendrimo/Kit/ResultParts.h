#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>

class QGroupBox;
class QWidget;

// What the two result views build alike.
namespace ResultParts {

inline constexpr std::array<int64_t, 4> levels = {50, 70, 85, 95};
// Green, yellow, orange, red: the card of each level, by position.
QColor levelColour(std::size_t position);

// A card of a tab: `content`, padded, under its title in the headline font.
QGroupBox* groupBox(const QString& title, QWidget* content);

} // namespace ResultParts
