#pragma once

#include "Model/UserFacingError.h"

#include <QString>

// Why a workbook could not be read. Equal when the case and the detail are.
class XLSXReadError : public UserFacingError {
public:
    enum class Kind { unsupported, notAWorkbook, noSheet, notUTF8, tooLarge };

    // What the user can do about a workbook refused as unsupported.
    enum class Remedy {
        saveAgain,    // a damaged or unusual part: written again, or as CSV, it reads
        splitRows,    // more rows than one import takes
        fewerColumns, // more columns than one import takes
        shorterText,  // a text longer than any the application keeps
    };

    // "This workbook cannot be read: ", the detail (such as "compression
    // method 12"), a full stop and what to do about it.
    static XLSXReadError unsupported(const QString& detail, Remedy remedy = Remedy::saveAgain);
    static XLSXReadError notAWorkbook();
    static XLSXReadError noSheet();
    // A part in an encoding other than UTF-8, the one spreadsheet programs
    // write and the reader counts its bounds in.
    static XLSXReadError notUTF8();
    // What the read would keep of the workbook (its parts, shared texts and
    // cells, and the text the cells become) would pass the read's budget.
    static XLSXReadError tooLarge();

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
