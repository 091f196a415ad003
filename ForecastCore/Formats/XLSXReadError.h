#pragma once

#include "Model/UserFacingError.h"

#include <QString>

// Why a workbook could not be read. Equal when the case and the detail are.
class XLSXReadError : public UserFacingError {
public:
    enum class Kind { unsupported, notAWorkbook, noSheet, notUTF8 };

    // "This workbook cannot be read: " and the detail, such as
    // "compression method 12".
    static XLSXReadError unsupported(const QString& detail);
    static XLSXReadError notAWorkbook();
    static XLSXReadError noSheet();
    // A part in an encoding other than UTF-8, the one spreadsheet programs
    // write and the reader counts its bounds in.
    static XLSXReadError notUTF8();

    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }

    friend bool operator==(const XLSXReadError& a, const XLSXReadError& b)
    {
        return a.m_kind == b.m_kind && a.m_detail == b.m_detail;
    }

private:
    XLSXReadError(Kind kind, QString sentence, QString detail = {});

    Kind m_kind;
    QString m_detail;
};
