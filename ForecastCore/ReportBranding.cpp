/*
 * Compares report branding, words its "Prepared by" line and converts it to and from JSON. toJson
 * writes the texts as they stand and the logo as Base64; fromJson reads the same keys back and
 * refuses the whole record rather than return part of it. Blanks are trimmed only for the worded
 * line, so stored texts keep their spaces.
 */
#include "ReportBranding.h"

#include "Text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

const QString ReportBranding::creditLine = QStringLiteral("Created with Vendrimo");

// Logos are compared byte by byte, and no logo differs from a present but empty one.
bool operator==(const ReportBranding& a, const ReportBranding& b)
{
    return Text::canonicallyEqual(a.preparedBy, b.preparedBy) && Text::canonicallyEqual(a.organisation, b.organisation)
        && Text::canonicallyEqual(a.contact, b.contact) && a.logoPNG == b.logoPNG;
}

std::optional<QString> ReportBranding::preparedByLine() const
{
    QStringList parts;
    // Blank parts drop out before joining, so "Ann" with a blank organisation gives "Prepared by
    // Ann" without a stray comma.
    for (const QString& part : { Text::trimmed(preparedBy), Text::trimmed(organisation) }) {
        if (!part.isEmpty())
            parts.append(part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return QStringLiteral("Prepared by ") + parts.join(QStringLiteral(", "));
}

QByteArray ReportBranding::toJson() const
{
    QJsonObject object {
        { QStringLiteral("preparedBy"), preparedBy },
        { QStringLiteral("organisation"), organisation },
        { QStringLiteral("contact"), contact },
    };
    // Without a logo the key is left out; an empty logo is written as "" and reads back as
    // present.
    if (logoPNG)
        object.insert(QStringLiteral("logoPNG"), QString::fromLatin1(logoPNG->toBase64()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

namespace {

// Strict Base64: the standard alphabet, padded to a multiple of four, nothing
// else (no white space, no line breaks). Qt's own decoder skips what it does
// not know, which would let a damaged logo through as different bytes.
std::optional<QByteArray> decodeStrictBase64(const QString& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'=') {
            ++padding;
            continue;
        }
        const bool inAlphabet = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
            || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
        // Once a "=" has been seen only more "=" may follow: "QQ==" passes, "Q=Q=" fails at the
        // second "Q".
        if (!inAlphabet || padding > 0)
            return std::nullopt;
    }
    // A group of four needs at least two data characters, so "Q===" is refused.
    if (padding > 2)
        return std::nullopt;
    // Only ASCII gets this far, so toLatin1 loses nothing.
    return QByteArray::fromBase64(text.toLatin1());
}

} // namespace

std::optional<ReportBranding> ReportBranding::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    ReportBranding branding;
    const std::pair<QString, QString*> texts[] = {
        { QStringLiteral("preparedBy"), &branding.preparedBy },
        { QStringLiteral("organisation"), &branding.organisation },
        { QStringLiteral("contact"), &branding.contact },
    };
    for (const auto& [key, field] : texts) {
        const QJsonValue value = object.value(key);
        // A missing key yields an undefined value, which is no string, so all three texts must be
        // present, though they may be empty.
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }

    const QJsonValue logo = object.value(QStringLiteral("logoPNG"));
    // A missing or null logo means none; a damaged one or another type refuses the record.
    if (logo.isString()) {
        branding.logoPNG = decodeStrictBase64(logo.toString());
        if (!branding.logoPNG)
            return std::nullopt;
    } else if (!logo.isUndefined() && !logo.isNull()) {
        return std::nullopt;
    }
    return branding;
}
