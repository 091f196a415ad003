/*
 * Gives the application its light look and derives the sizes of its texts. The look is set on the
 * QApplication in layers: style, font, palette, then a style sheet for push buttons and line
 * edits. Text styles are computed from the application font at the time of the call, so a font
 * asked for before the look is applied is scaled from whatever font was set then.
 */
#include "Kit/Appearance.h"

#include "Kit/ViewHelpers.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

// The style sheet's %1 becomes the accent as a hex name. A focused default button keeps its size:
// a 3px border with 2px and 12px padding takes 5px and 15px a side, as does the plain 1px border
// with 4px and 14px.
void applyAppearance(QApplication& app)
{
    // The application takes ownership of the style.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    app.setFont(font);

    QPalette palette;
    const QColor text(0x1F, 0x23, 0x28);
    palette.setColor(QPalette::Window, QColor(0xF6, 0xF7, 0xF9));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF3, 0xF4, 0xF6));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0xFB, 0xFB, 0xFC));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, accentColour());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accentColour());
    palette.setColor(QPalette::PlaceholderText, QColor(0x9C, 0xA3, 0xAF));
    palette.setColor(QPalette::ToolTipBase, QColor(0x1F, 0x23, 0x28));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Mid, separatorColour());
    // Setting a role without a group writes it for all groups, so the disabled colours must come
    // after the general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9C, 0xA3, 0xAF));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9C, 0xA3, 0xAF));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9C, 0xA3, 0xAF));
    app.setPalette(palette);

    // Rounded, quiet controls with the accent on focus and on the default button.
    app.setStyleSheet(QStringLiteral(R"(
        QPushButton {
            background: white; color: #1F2328; border: 1px solid #CDD1D6; border-radius: 6px;
            padding: 4px 14px; min-height: 20px;
        }
        QPushButton:hover { background: #F3F4F6; }
        QPushButton:pressed { background: #E5E7EB; }
        QPushButton:focus { border-color: %1; }
        QPushButton:default { background: %1; color: white; border-color: %1; }
        QPushButton:default:hover { background: #1D4ED8; }
        QPushButton:default:focus {
            border: 3px double %1; background-clip: padding; padding: 2px 12px;
        }
        QPushButton:disabled { color: #9CA3AF; background: #F9FAFB; }
        QLineEdit {
            background: white; border: 1px solid #CDD1D6; border-radius: 6px; padding: 3px 7px;
            selection-background-color: %1;
        }
        QLineEdit:focus { border: 1px solid %1; }
    )")
                          .arg(accentColour().name()));
}

QFont fontFor(TextStyle style)
{
    QFont font = QApplication::font();
    // A font sized in pixels reports -1 points; 10 then stands in as the base.
    const qreal body = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    // Each factor applies to the body size: at 10 points largeTitle is 20, caption 8.5 and
    // caption2 7.8. Styles that set no size keep the application font's own.
    switch (style) {
    case TextStyle::largeTitle:
        font.setPointSizeF(body * 2.0);
        font.setBold(true);
        break;
    case TextStyle::title2:
        font.setPointSizeF(body * 1.4);
        font.setBold(true);
        break;
    case TextStyle::title3:
        font.setPointSizeF(body * 1.2);
        break;
    case TextStyle::headline:
        font.setBold(true);
        break;
    case TextStyle::subheadline:
        font.setPointSizeF(body * 0.95);
        break;
    case TextStyle::body:
        break;
    case TextStyle::callout:
        font.setPointSizeF(body * 0.95);
        break;
    case TextStyle::caption:
        font.setPointSizeF(body * 0.85);
        break;
    case TextStyle::caption2:
        font.setPointSizeF(body * 0.78);
        break;
    }
    return font;
}
