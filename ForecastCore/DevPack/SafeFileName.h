#pragma once

#include <QList>
#include <QString>

// Any text as a name that stays one file in one folder: every "/", "\", ":"
// and NUL becomes "-" (one that a combining mark follows too, since the file
// system sees the separator and not the character it is part of; the mark
// stays), horizontal white space goes from both ends, and what is left empty,
// "." or ".." becomes "file". Nothing else changes, length included.
QString safeFileName(const QString& text);

// One piece of a file name. A shortenable piece (a project's or a person's
// name) gives way before the fixed ones: the title and date that tell one
// file from another.
struct FileNamePiece {
    QString text;
    bool shortenable = false;
};

// The pieces joined in at most `bytes` bytes of UTF-8. When they do not fit,
// the shortenable pieces are cut to whole characters ending in "…", the
// longest first, until each keeps at most an even share of the room the fixed
// pieces leave; only when the fixed pieces alone are too long is the end of
// the whole cut too.
QString fittedFileName(const QList<FileNamePiece>& pieces, qsizetype bytes);

// The longest start of the text, of whole characters, within `bytes` bytes of UTF-8.
QString leftWithinBytes(const QString& text, qsizetype bytes);
