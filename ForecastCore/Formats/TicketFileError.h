#pragma once

#include "Model/UserFacingError.h"

// Why the bytes of a chosen ticket file give no text to read.
class TicketFileError : public UserFacingError {
public:
    enum class Kind { notText, utf16, utf32 };

    static TicketFileError notText();
    // Text saved as UTF-16, which the reader does not take.
    static TicketFileError utf16();
    // Text saved as UTF-32 with its byte-order mark, which the reader does
    // not take either.
    static TicketFileError utf32();

    Kind kind() const { return m_kind; }

    friend bool operator==(const TicketFileError& a, const TicketFileError& b) { return a.m_kind == b.m_kind; }

private:
    TicketFileError(Kind kind, QString sentence);

    Kind m_kind;
};
