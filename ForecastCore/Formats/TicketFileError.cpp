/*
 * Words the refusal of bytes that give no text, one fixed sentence for each kind.
 */
#include "Formats/TicketFileError.h"

TicketFileError::TicketFileError(Kind kind, QString sentence) : UserFacingError(std::move(sentence)), m_kind(kind) {}

// Bytes that are not valid UTF-8 end here if, say, they hold 0x81, which Windows-1252 leaves
// undefined.
TicketFileError TicketFileError::notText()
{
    return {Kind::notText, QStringLiteral("The file could not be read as text.")};
}

TicketFileError TicketFileError::utf16()
{
    return {Kind::utf16, QStringLiteral("The file is saved as UTF-16 text, which cannot be imported. Save it again "
                                        "as CSV in UTF-8 and import that file.")};
}

// The mark FF FE 00 00 begins with UTF-16's FF FE, so UTF-32 is checked first.
TicketFileError TicketFileError::utf32()
{
    return {Kind::utf32, QStringLiteral("The file is saved as UTF-32 text, which cannot be imported. Save it again "
                                        "as CSV in UTF-8 and import that file.")};
}
