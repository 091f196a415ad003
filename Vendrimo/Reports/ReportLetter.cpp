/*
 * Makes the texts that go with a report: a greeting, a sign-off and a file name without its
 * extension. The functions keep no state, and the file name's parts have their characters replaced
 * before they are fitted to the length limit.
 */
#include "Reports/ReportLetter.h"

#include "DevPack/SafeFileName.h"

#include <QStringList>

namespace ReportLetter {

QString greeting(const QString& recipientName)
{
    // Skipping empty parts ignores stray spaces: "  Anna Berg" gives "Hello Anna,", and a name of
    // spaces alone gives "Hello,".
    const QStringList words = recipientName.split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QStringLiteral("Hello,") : QStringLiteral("Hello ") + words.first() + u',';
}

QString signOff(const QString& preparedBy)
{
    QString text = QStringLiteral("Kind regards");
    if (!preparedBy.isEmpty())
        text += QStringLiteral(",\n") + preparedBy;
    return text;
}

namespace {

QString withoutUnsafeCharacters(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A complete surrogate pair is copied whole; a lone half falls through and becomes a
        // hyphen.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            safe += c;
            safe += text.at(++i);
            continue;
        }
        const char16_t unit = c.unicode();
        // Each replaced unit becomes one hyphen, so "Q1/Q2: plan" turns into "Q1-Q2- plan".
        const bool unsafe = c == u'/' || c == u':' || unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || c.isSurrogate();
        safe += unsafe ? QChar(u'-') : c;
    }
    return safe;
}

} // namespace

QString fileBaseName(const QString& prefix, const QString& projectName, const QString& suffix)
{
    constexpr qsizetype maximumBytes = 255 - 4; // room for ".pdf"
    return fittedFileName({{withoutUnsafeCharacters(prefix)},
                           {withoutUnsafeCharacters(projectName), true},
                           {withoutUnsafeCharacters(suffix)}},
                          maximumBytes);
}

} // namespace ReportLetter
