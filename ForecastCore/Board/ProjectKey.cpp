#include "Board/ProjectKey.h"

#include "Model/Text.h"

#include <QChar>

namespace {

// Circled and squared Latin letters are symbols by category but alphabetic by
// the Unicode property, so a key keeps them as letters.
bool isAlphabeticSymbol(char32_t scalar)
{
    return (scalar >= 0x24B6 && scalar <= 0x24E9) || (scalar >= 0x1F130 && scalar <= 0x1F149)
           || (scalar >= 0x1F150 && scalar <= 0x1F169) || (scalar >= 0x1F170 && scalar <= 0x1F189);
}

// A user-perceived character counts by its first scalar, so a letter keeps its
// combining accents and an emoji sequence is dropped as a whole.
bool isLetterOrNumber(const QString& grapheme)
{
    if (grapheme.isEmpty())
        return false;
    char32_t first = grapheme.front().unicode();
    if (QChar::isHighSurrogate(first) && grapheme.size() > 1 && grapheme[1].isLowSurrogate())
        first = QChar::surrogateToUcs4(grapheme[0], grapheme[1]);
    return QChar::isLetterOrNumber(first) || isAlphabeticSymbol(first);
}

} // namespace

QString makeKey(const QString& text)
{
    QString kept;
    for (const QString& grapheme : Text::graphemes(Text::uppercased(text))) {
        if (isLetterOrNumber(grapheme))
            kept += grapheme;
    }
    const QString key = Text::leftGraphemes(kept, 6);
    return key.isEmpty() ? QStringLiteral("TKT") : key;
}
