#include "Reports/ReportLetter.h"

#include <QStringList>

namespace ReportLetter {

QString greeting(const QString& recipientName)
{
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

QString fileBaseName(const QString& text)
{
    constexpr qsizetype maximumBytes = 255 - 4; // room for ".pdf"
    QString name;
    name.reserve(text.size());
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        QString piece = c;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            piece += text.at(++i);
        else if (c == u'/' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            piece = QStringLiteral("-");
        bytes += piece.toUtf8().size();
        if (bytes > maximumBytes)
            break;
        name += piece;
    }
    return name;
}

} // namespace ReportLetter
