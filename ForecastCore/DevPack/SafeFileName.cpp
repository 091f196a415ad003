#include "DevPack/SafeFileName.h"

#include "Model/Text.h"

QString safeFileName(const QString& text)
{
    QString replaced;
    replaced.reserve(text.size());
    for (const QString& character : Text::graphemes(text)) {
        const bool separator = character.size() == 1
            && (character[0] == u'/' || character[0] == u'\\' || character[0] == u':' || character[0] == QChar(0));
        replaced += separator ? QStringLiteral("-") : character;
    }
    const QString trimmed = Text::trimmedHorizontal(replaced);
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        return QStringLiteral("file");
    return trimmed;
}
