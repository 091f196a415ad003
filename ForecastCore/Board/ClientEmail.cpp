/*
 * Checks the form of an e-mail address and compares two addresses, both on trimmed text. Validity
 * is a matter of form only: nothing is looked up.
 */
#include "Board/ClientEmail.h"

#include "Model/Text.h"

#include <QChar>

namespace ClientEmail {

bool isValid(const QString& address)
{
    const QString trimmed = Text::trimmed(address);
    // Walked in place: toUcs4's copy writes into whatever memory it was given, also none.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        char32_t scalar = trimmed[i].unicode();
        // A surrogate pair is judged as one character and its second half skipped; an unpaired
        // half is judged by itself.
        if (QChar::isHighSurrogate(scalar) && i + 1 < trimmed.size() && trimmed[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(trimmed[i], trimmed[i + 1]);
            ++i;
        }
        if (QChar::isSpace(scalar) || QChar::category(scalar) == QChar::Other_Control)
            return false;
    }
    const qsizetype at = trimmed.indexOf(u'@');
    // Covers both a missing "@" (-1) and one with nothing before it (0).
    if (at <= 0)
        return false;
    const QStringView domain = QStringView(trimmed).mid(at + 1);
    return !domain.contains(u'@') && domain.contains(u'.') && !domain.startsWith(u'.') && !domain.endsWith(u'.');
}

bool same(const QString& a, const QString& b)
{
    const QString first = Text::trimmed(a);
    // Two contacts that are both left empty therefore do not clash in updateSetup.
    if (first.isEmpty())
        return false;
    return Text::equalIgnoringCase(first, Text::trimmed(b));
}

} // namespace ClientEmail
