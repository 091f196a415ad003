/*
 * Compares branding records, forms the "Prepared by" line and carries a record to JSON and back.
 * toJson and fromJson must agree on the four keys and on Base64 for the logo. Reading is all or
 * nothing: one bad value rejects the whole record, so a caller does not get a half-filled one.
 */
#include "Reports/ReportBranding.h"

#include "Model/Text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

const QString ReportBranding::creditLine = QStringLiteral("Created with Vendrimo");

// Only the texts are compared by canonical equivalence; logos must match byte for byte, and an
// absent logo differs from one that is present but empty.
bool operator==(const ReportBranding& a, const ReportBranding& b)
{
    return Text::canonicallyEqual(a.preparedBy, b.preparedBy) && Text::canonicallyEqual(a.organisation, b.organisation)
           && Text::canonicallyEqual(a.contact, b.contact) && a.logoPNG == b.logoPNG;
}

// Blank parts are left out before joining, so a business without a name gives no stray comma.
// Trimming affects this line alone; the stored fields stay as typed.
std::optional<QString> ReportBranding::preparedByLine() const
{
    QStringList parts;
    for (const QString& part : {Text::trimmed(preparedBy), Text::trimmed(organisation)}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return QStringLiteral("Prepared by ") + parts.join(QStringLiteral(", "));
}

QByteArray ReportBranding::toJson() const
{
    QJsonObject object{
        {QStringLiteral("preparedBy"), preparedBy},
        {QStringLiteral("organisation"), organisation},
        {QStringLiteral("contact"), contact},
    };
    if (logoPNG)
        object.insert(QStringLiteral("logoPNG"), QString::fromLatin1(logoPNG->toBase64()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

namespace {

// Strict Base64: the standard alphabet, padded to a multiple of four, nothing
// else (no white space, no line breaks). Qt's lenient decoder skips what it
// does not know, which would let a damaged logo through as different bytes.
std::optional<QByteArray> decodeStrictBase64(const QString& text)
{
    // Checked apart from the decoding, to insist on full padding: a text of 6 characters stops
    // here, one of 8 goes on to the alphabet check.
    if (text.size() % 4 != 0)
        return std::nullopt;
    const auto options = QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors;
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), options);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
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
        {QStringLiteral("preparedBy"), &branding.preparedBy},
        {QStringLiteral("organisation"), &branding.organisation},
        {QStringLiteral("contact"), &branding.contact},
    };
    // A missing key yields an undefined value, which fails the same test as a number or null
    // would. An empty string passes, so a blank field survives the round trip.
    for (const auto& [key, field] : texts) {
        const QJsonValue value = object.value(key);
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }

    // Unlike the texts, the logo may be missing or null; both leave it absent.
    const QJsonValue logo = object.value(QStringLiteral("logoPNG"));
    if (logo.isString()) {
        branding.logoPNG = decodeStrictBase64(logo.toString());
        if (!branding.logoPNG)
            return std::nullopt;
    } else if (!logo.isUndefined() && !logo.isNull()) {
        return std::nullopt;
    }
    return branding;
}
