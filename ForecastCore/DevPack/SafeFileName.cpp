/*
 * Makes names fit for a file system: safeFileName replaces characters that would split a path, and
 * fittedFileName joins pieces within a byte limit, using leftWithinBytes for its cuts. Lengths are
 * counted in UTF-8 bytes, not in QChars.
 */
#include "DevPack/SafeFileName.h"

#include "Model/Text.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

QString safeFileName(const QString& text)
{
    QString replaced = text;
    for (QChar& unit : replaced)
        if (unit == u'/' || unit == u'\\' || unit == u':' || unit == QChar(0))
            unit = u'-';
    // Trimming comes before the test, so that " .. " is caught as well.
    const QString trimmed = Text::trimmedHorizontal(replaced);
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        return QStringLiteral("file");
    return trimmed;
}

QString fittedFileName(const QList<FileNamePiece>& pieces, qsizetype bytes)
{
    QStringList texts;
    std::vector<qsizetype> shortenable;
    qsizetype room = bytes;
    for (const FileNamePiece& piece : pieces) {
        texts += piece.text;
        const qsizetype size = piece.text.toUtf8().size();
        if (piece.shortenable)
            shortenable.push_back(size);
        else
            room -= size;
    }
    // The most each shortenable piece may keep: the longest give way first,
    // down to a share of the room that the shorter ones leave.
    std::sort(shortenable.begin(), shortenable.end());
    // With 100 bytes, fixed pieces of 40 and shortenable ones of 10, 30 and 50, the room is 60.
    // The 10 fits its share of 20 and leaves 50 for two; 30 exceeds 25, so the cap is 25 and both
    // longer pieces are cut to it. If everything fits, the cap stays at the maximum.
    qsizetype cap = std::numeric_limits<qsizetype>::max();
    qsizetype left = std::max<qsizetype>(0, room);
    for (size_t i = 0; i < shortenable.size(); ++i) {
        const auto others = qsizetype(shortenable.size() - i);
        if (shortenable[i] * others > left) {
            cap = left / others;
            break;
        }
        left -= shortenable[i];
    }
    const QString ellipsis = QStringLiteral("\u2026");
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (pieces[i].shortenable && texts[i].toUtf8().size() > cap)
            texts[i] = leftWithinBytes(texts[i], cap - ellipsis.toUtf8().size()) + ellipsis;
    // Needed when the fixed pieces alone are too long, or when the cap is smaller than the
    // ellipsis, which is added all the same.
    return leftWithinBytes(texts.join(QString()), bytes);
}

QString leftWithinBytes(const QString& text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QString kept;
    qsizetype used = 0;
    for (const QString& character : Text::graphemes(text)) {
        const qsizetype size = character.toUtf8().size();
        // Stops at the first character that does not fit, even if a later, smaller one would, so
        // the result stays a true start of the text.
        if (used + size > bytes)
            break;
        kept += character;
        used += size;
    }
    return kept;
}
