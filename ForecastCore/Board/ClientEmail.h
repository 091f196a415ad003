#pragma once

#include <QString>

// The e-mail address rule of the whole system: recipients of reports, people,
// developers who receive packs.
namespace ClientEmail {

// After trimming white space at both ends: something before the first "@", and
// after it a domain with a dot, not starting or ending with one, and no second
// "@". No white space or control character anywhere: an address goes into a
// mail draft, where a line break would start a new header.
bool isValid(const QString& address);

// The same address ignoring surrounding white space and letter case; an empty
// first address is never the same as anything.
bool same(const QString& a, const QString& b);

} // namespace ClientEmail
