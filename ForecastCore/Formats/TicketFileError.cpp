#include "Formats/TicketFileError.h"

TicketFileError::TicketFileError(Kind kind, QString sentence) : UserFacingError(std::move(sentence)), m_kind(kind) {}

TicketFileError TicketFileError::notText()
{
    return {Kind::notText, QStringLiteral("The file could not be read as text.")};
}
