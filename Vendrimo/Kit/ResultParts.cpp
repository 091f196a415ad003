#include "Kit/ResultParts.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Kit/Appearance.h"
#include "Kit/Chance.h"
#include "Kit/ViewHelpers.h"

namespace ResultParts {

QColor levelColour(std::size_t position)
{
    static const std::array<NamedColour, 4> colours = { NamedColour::green, NamedColour::yellow, NamedColour::orange,
                                                        NamedColour::red };
    return colourOf(colours[position % colours.size()]);
}

QLabel* secondaryLabel(const QString& text, TextStyle style)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(fontFor(style));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColour());
    label->setPalette(palette);
    return label;
}

QGroupBox* groupBox(const QString& title, QWidget* content)
{
    auto* box = new QGroupBox(title);
    box->setFont(fontFor(TextStyle::headline));
    // The title's font only: the content keeps the body font.
    content->setFont(fontFor(TextStyle::body));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(content);
    return box;
}

QLabel* captionLabel(const QString& text, QWidget* parent)
{
    QLabel* label = secondaryLabel(text, TextStyle::caption);
    label->setParent(parent);
    label->setWordWrap(true);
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
    button->setAutoDefault(false);
    const QString corners = side == SegmentSide::first
        ? QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;")
        : side == SegmentSide::last
        ? QStringLiteral("border-top-right-radius: 6px; border-bottom-right-radius: 6px; margin-left: -1px;")
        : QStringLiteral("margin-left: -1px;");
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 14px; min-height: 16px; border-radius: 0; %1 }"
                                         "QPushButton:checked { background: #E5E7EB; font-weight: bold; }")
                              .arg(corners));
    // Wide enough for the text in bold, which it turns to when checked.
    QFont bold = button->font();
    bold.setBold(true);
    button->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(text) + 2 * 14 + 4);
    return button;
}

} // namespace ResultParts
