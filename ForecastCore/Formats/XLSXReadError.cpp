/*
 * Builds the reader's errors, each a kind paired with a complete sentence for the user. The named
 * factories go through the one private constructor, and only the unsupported case adds a detail
 * and a remedy chosen by its caller.
 */
#include "Formats/XLSXReadError.h"

namespace {

QString remedyText(XLSXReadError::Remedy remedy)
{
    switch (remedy) {
    case XLSXReadError::Remedy::splitRows:
        return QStringLiteral("Split its rows into smaller workbooks and import them one by one.");
    case XLSXReadError::Remedy::fewerColumns:
        return QStringLiteral("Delete the columns the import does not need, and import it again.");
    case XLSXReadError::Remedy::shorterText:
        return QStringLiteral("Shorten the text to 1,000,000 characters or fewer, and import it again.");
    // Leaves the switch for the last return, which also gives any value outside the enumeration a
    // sentence.
    case XLSXReadError::Remedy::saveAgain:
        break;
    }
    return QStringLiteral("Save it again from a spreadsheet program, or save its sheet as CSV, and import that file.");
}

} // namespace

// The sentence goes to the base alone and equality ignores it, so two unsupported errors with one
// detail but different remedies compare equal.
XLSXReadError::XLSXReadError(Kind kind, QString sentence, QString detail)
    : UserFacingError(std::move(sentence)), m_kind(kind), m_detail(std::move(detail))
{
}

XLSXReadError XLSXReadError::unsupported(const QString& detail, Remedy remedy)
{
    // The detail comes without a full stop, since one is added: "compression method 12" gives
    // "This workbook cannot be read: compression method 12. Save it again ...".
    return {Kind::unsupported,
            QStringLiteral("This workbook cannot be read: ") + detail + QStringLiteral(". ") + remedyText(remedy),
            detail};
}

XLSXReadError XLSXReadError::notAWorkbook()
{
    return {Kind::notAWorkbook, QStringLiteral("The file is not an Excel workbook (.xlsx).")};
}

XLSXReadError XLSXReadError::noSheet() { return {Kind::noSheet, QStringLiteral("The workbook has no sheet to read.")}; }

XLSXReadError XLSXReadError::notUTF8()
{
    // Spells out the saveAgain advice itself, so rewording remedyText leaves this sentence as it
    // is.
    return {Kind::notUTF8, QStringLiteral("This workbook cannot be read: its text is not in UTF-8. Save it again "
                                          "from a spreadsheet program, or save its sheet as CSV, and import that "
                                          "file.")};
}

XLSXReadError XLSXReadError::tooLarge()
{
    return {Kind::tooLarge, QStringLiteral("The workbook holds too many values to read at once. Split its rows into "
                                           "smaller workbooks and import them one by one.")};
}
