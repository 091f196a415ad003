#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Who prepares the reports: shown in every report footer, the reports window,
// the weekly pack and the development pack. There is one record for the whole
// application; BrandingStore keeps it.
struct ReportBranding {
    QString preparedBy;   // a person's name, exactly as typed
    QString organisation; // the business name, exactly as typed
    QString contact;      // a free contact line, exactly as typed
    std::optional<QByteArray> logoPNG;

    // The largest logo stored: a PNG of 600 by 600 pixels of 16 bits a channel,
    // colour and alpha, takes 2.9 MB at worst (pixels that do not compress);
    // the rest is room for the colour profile it carries.
    static constexpr qsizetype maxLogoBytes = 4 * 1024 * 1024;

    // "Prepared by " and the trimmed name and business joined with ", ";
    // absent when both are blank.
    std::optional<QString> preparedByLine() const;

    // Every report carries this, whoever prepared it.
    static const QString creditLine;

    // Compact JSON with the keys "preparedBy", "organisation", "contact" and,
    // only when there is a logo, "logoPNG" as Base64 text.
    QByteArray toJson() const;

    // Absent when a text key is missing or not a string, when the text is no
    // JSON object, or when "logoPNG" is neither null nor valid Base64 text.
    static std::optional<ReportBranding> fromJson(const QByteArray& json);

    // Texts compare as the user reads them: canonically equivalent spellings
    // (a precomposed or a combined accent) are the same text.
    friend bool operator==(const ReportBranding& a, const ReportBranding& b);
};
