#pragma once

#include <QString>

class Project;

// Who a project's reports go to: client reports to the client, internal reports
// to the internal recipient. The stored texts are read as they are; the board
// service trims them when it writes them.
namespace ProjectRecipients {

// A client name, company or address is set.
bool hasClient(const Project& project);
// The client's name and company, those that are set, joined by ", "; the address
// is not part of it.
QString clientLine(const Project& project);
// An internal name or address is set.
bool hasInternalRecipient(const Project& project);

} // namespace ProjectRecipients
