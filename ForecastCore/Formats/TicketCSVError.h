#pragma once

#include "Model/UserFacingError.h"

// Why a ticket file cannot be imported at all.
class TicketCSVError : public UserFacingError {
public:
    enum class Kind { empty, missingTitleColumn, tooLarge };

    static TicketCSVError empty();
    static TicketCSVError missingTitleColumn();
    // Its rows would take more memory than a file of its size may.
    static TicketCSVError tooLarge();

    Kind kind() const { return m_kind; }

    friend bool operator==(const TicketCSVError& a, const TicketCSVError& b) { return a.m_kind == b.m_kind; }

private:
    TicketCSVError(Kind kind, QString sentence);

    Kind m_kind;
};
