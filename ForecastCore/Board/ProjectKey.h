#pragma once

#include <QString>

// The prefix of a project's ticket references, derived from a text (the key the
// user typed, or the project's name): upper case, only letters and numbers of
// any script, at most six user-perceived characters; "TKT" when nothing is left.
QString makeKey(const QString& text);
