/*
 * Ties each reason for refusing a whole ticket file to its fixed sentence for the user, through
 * factories over a private constructor.
 */
#include "Formats/TicketCSVError.h"

TicketCSVError::TicketCSVError(Kind kind, QString sentence) : UserFacingError(std::move(sentence)), m_kind(kind) {}

TicketCSVError TicketCSVError::empty() { return {Kind::empty, QStringLiteral("The file is empty.")}; }

TicketCSVError TicketCSVError::missingTitleColumn()
{
    return {Kind::missingTitleColumn, QStringLiteral("The first row must contain a \"title\" column.")};
}

// Also thrown while decoding, before any row exists, once the guard's budget is passed.
TicketCSVError TicketCSVError::tooLarge()
{
    return {Kind::tooLarge, QStringLiteral("The file holds too many values (fields and tags) to read at once. Split "
                                           "it into smaller files and import them one by one.")};
}
