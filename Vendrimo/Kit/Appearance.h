#pragma once

class QApplication;
class QFont;

// One calm light look for every window, independent of the desktop's theme:
// the Fusion style with our own palette and fonts.
void applyAppearance(QApplication& app);

// Type sizes of headers and secondary texts, relative to the body font.
enum class TextStyle { largeTitle, title2, title3, headline, subheadline, body, callout, caption, caption2 };
QFont fontFor(TextStyle style);
