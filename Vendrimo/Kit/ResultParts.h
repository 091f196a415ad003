#pragma once

#include <QColor>
#include <QString>

#include <array>

#include "Kit/Appearance.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// What the two result views build alike.
namespace ResultParts {

inline constexpr std::array<int64_t, 4> levels = { 50, 70, 85, 95 };
// Green, yellow, orange, red: the card of each level, by position.
QColor levelColour(std::size_t position);

// A caption in the secondary colour, plain text, wrapping.
QLabel* captionLabel(const QString& text, QWidget* parent = nullptr);
// Plain text in the secondary colour, in the style's font.
QLabel* secondaryLabel(const QString& text, TextStyle style = TextStyle::body);
// A card of a tab: `content`, padded, under its title in the headline font.
QGroupBox* groupBox(const QString& title, QWidget* content);
// The "subheadline, medium" heading of a block.
QLabel* headingLabel(const QString& text, QWidget* parent = nullptr);

// One checkable button of a row that reads as one segmented control.
enum class SegmentSide { first, middle, last };
QPushButton* segment(const QString& text, SegmentSide side);

} // namespace ResultParts
