#include "Board/ClientEmail.h"

#include "Model/Text.h"

#include <QChar>

namespace ClientEmail {

bool isValid(const QString& address)
{
    const QString trimmed = Text::trimmed(address);
    for (char32_t scalar : trimmed.toUcs4()) {
        if (QChar::isSpace(scalar) || QChar::category(scalar) == QChar::Other_Control)
            return false;
    }
    const qsizetype at = trimmed.indexOf(u'@');
    if (at <= 0)
        return false;
    const QStringView domain = QStringView(trimmed).mid(at + 1);
    return !domain.contains(u'@') && domain.contains(u'.') && !domain.startsWith(u'.') && !domain.endsWith(u'.');
}

bool same(const QString& a, const QString& b)
{
    const QString first = Text::trimmed(a);
    if (first.isEmpty())
        return false;
    return Text::equalIgnoringCase(first, Text::trimmed(b));
}

} // namespace ClientEmail
