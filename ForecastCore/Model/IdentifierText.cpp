/*
 * Checks the length and each character before QUuid parses, so the parser sees only the hyphenated
 * form.
 */
#include "Model/IdentifierText.h"

std::optional<QUuid> uuidFromCanonicalText(const QString& text)
{
    // The braced form has 38 characters and stops here, as does empty text.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hexDigit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !hexDigit)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}
