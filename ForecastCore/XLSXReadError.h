/*
 * Carries the reason a workbook read failed as an exception that can also be compared by value.
 * Callers build one through the named factories, since the constructor is private, and read the
 * sentence for the user from the description.
 */
#pragma once

#include <QString>

#include <exception>

// Why a workbook could not be read; the description is the sentence shown to
// the user.
class XLSXReadError : public std::exception {
public:
    enum class Kind { unsupported, notAWorkbook, noSheet };

    static XLSXReadError unsupported(QString detail) { return XLSXReadError(Kind::unsupported, std::move(detail)); }
    static XLSXReadError notAWorkbook() { return XLSXReadError(Kind::notAWorkbook); }
    static XLSXReadError noSheet() { return XLSXReadError(Kind::noSheet); }

    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }

    // Only the unsupported kind has a detail to append; the other factories leave it empty.
    QString description() const
    {
        switch (m_kind) {
        case Kind::unsupported:
            return QStringLiteral("This workbook cannot be read: ") + m_detail;
        case Kind::notAWorkbook:
            return QStringLiteral("The file is not an Excel workbook (.xlsx).");
        case Kind::noSheet:
            return QStringLiteral("The workbook has no sheet to read.");
        }
        return {};
    }
    // A fixed literal, because what() must not throw and its pointer must stay valid; the specific
    // reason is in description().
    const char* what() const noexcept override { return "workbook could not be read"; }

    friend bool operator==(const XLSXReadError& a, const XLSXReadError& b)
    {
        return a.m_kind == b.m_kind && a.m_detail == b.m_detail;
    }

private:
    explicit XLSXReadError(Kind kind, QString detail = {}) : m_kind(kind), m_detail(std::move(detail)) {}

    Kind m_kind;
    QString m_detail;
};
