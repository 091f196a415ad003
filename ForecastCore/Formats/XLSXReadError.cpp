#include "Formats/XLSXReadError.h"

XLSXReadError::XLSXReadError(Kind kind, QString sentence, QString detail)
    : UserFacingError(std::move(sentence)), m_kind(kind), m_detail(std::move(detail))
{
}

XLSXReadError XLSXReadError::unsupported(const QString& detail)
{
    return {Kind::unsupported, QStringLiteral("This workbook cannot be read: ") + detail, detail};
}

XLSXReadError XLSXReadError::notAWorkbook()
{
    return {Kind::notAWorkbook, QStringLiteral("The file is not an Excel workbook (.xlsx).")};
}

XLSXReadError XLSXReadError::noSheet() { return {Kind::noSheet, QStringLiteral("The workbook has no sheet to read.")}; }

XLSXReadError XLSXReadError::notUTF8()
{
    return {Kind::notUTF8, QStringLiteral("This workbook cannot be read: its text is not in UTF-8. Save it again "
                                          "from a spreadsheet program, or save its sheet as CSV, and import that "
                                          "file.")};
}
