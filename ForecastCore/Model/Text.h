#pragma once

#include <QCollatorSortKey>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <limits>

// The text rules the whole system shares. Every place that trims a name,
// compares names, sorts them or searches in them goes through here, so that
// one rule gives one answer everywhere.
namespace Text {

// --- Trimming and splitting -------------------------------------------------

// Removes white space and line breaks at both ends: every character with the
// Unicode White_Space property (spaces, tabs, no-break space, line feed,
// carriage return, next line, line and paragraph separators, vertical tab,
// form feed). Inner white space stays.
QString trimmed(const QString& text);

// Removes only horizontal white space at both ends: the tab and every Unicode
// space separator (ordinary and no-break space among them). Line breaks stay.
QString trimmedHorizontal(const QString& text);

// Splits at every White_Space character; runs of white space and white space
// at either end give no empty words.
QStringList words(const QString& text);

// --- Tags -------------------------------------------------------------------

// A ticket's tags as one line, the way the ticket editor's field shows them
// and the ticket sheet writes them: joined by a comma and a space.
QString joinedTags(const QStringList& tags);
// A piece of a tags line as a tag: spaces and tabs trimmed at both ends (every
// Unicode space separator among them), line breaks kept. The one trim of a
// tag, in the editor and in the import alike, so that a tag comes back from
// either export as it was kept.
QStringView trimmedTag(QStringView piece);
// The tags such a line stands for, wherever it was typed or read: split at
// every comma, each piece a trimmedTag, empty pieces dropped; case, inner
// spaces and repeats stay. At most `limit` are made, so that a line of many
// commas never becomes more pieces than a ticket keeps; `cut`, when given,
// says whether the line names more.
QStringList splitTags(QStringView line, qsizetype limit = std::numeric_limits<qsizetype>::max(), bool* cut = nullptr);
// How many tags splitTags finds in the line, counted without making them.
qsizetype tagCount(QStringView line);
// The tags a tags field of a ticket file stands for: split at every vertical
// bar (the CSV export's joint) and every comma (the workbook export's, as the
// field above joins them), each piece a trimmedTag, empty pieces dropped, at
// most `limit` made as splitTags makes them. No tag comes back holding its
// neighbour, through either export, nor holding a comma; a tag that held a
// bar or a comma comes back in pieces.
QStringList splitFileTags(QStringView field, qsizetype limit = std::numeric_limits<qsizetype>::max(),
                          bool* cut = nullptr);

// --- Case -------------------------------------------------------------------

// The full Unicode case mappings, independent of the user's locale: one
// character may become several ("ß" upper-cases to "SS").
QString lowercased(const QString& text);
QString uppercased(const QString& text);

// The key under which names that must be unique ignoring case are compared
// and looked up: canonical composition, then lower case (and composed again,
// since lower-casing can leave a decomposed sequence behind). Two texts are
// equal ignoring case exactly when their keys are equal.
QString caselessKey(const QString& text);
bool equalIgnoringCase(const QString& a, const QString& b);

// Equality under which canonically equivalent texts are equal ("é" precomposed
// and "e" + combining acute are the same text). Case still counts.
bool canonicallyEqual(const QString& a, const QString& b);

// --- Ordering ---------------------------------------------------------------

// Plain text order: Unicode scalar values of the canonically composed texts,
// case-sensitive, no locale. All capitals A-Z come before all small letters,
// "Sprint 10" before "Sprint 2", and a character beyond the Basic Multilingual
// Plane after U+FFFD (which comparing UTF-16 code units would get wrong).
std::strong_ordering scalarCompare(const QString& a, const QString& b);
bool scalarLess(const QString& a, const QString& b);
// The key under which scalarCompare orders a text: two keys compared as
// QStrings (by their UTF-16 units) give the same answer as comparing their
// texts, so a long list normalises each text once instead of on every
// comparison of a sort. Canonically equivalent texts have equal keys.
QString scalarSortKey(const QString& text);

// Locale-aware order of the user's locale (QLocale()), ignoring case:
// negative when a sorts before b, zero when they compare equal, positive after.
int localizedCompare(const QString& a, const QString& b);
// The same with runs of digits compared by their numeric value, the order of
// file lists ("Item 2" before "Item 10"); the empty text sorts first.
int localizedStandardCompare(const QString& a, const QString& b);
// The two orders for a given locale, for callers and tests that need one.
int localizedCompare(const QString& a, const QString& b, const QLocale& locale);
int localizedStandardCompare(const QString& a, const QString& b, const QLocale& locale);
// The key under which localizedStandardCompare orders a text: comparing two
// keys gives the same answer as comparing their texts, so a long list makes
// each key once instead of collating on every comparison of a sort.
QCollatorSortKey localizedStandardSortKey(const QString& text);

// --- Search -----------------------------------------------------------------

// Whether `needle` occurs in `haystack` as a substring when case and
// diacritics are ignored, without locale or word boundaries: "café", "CAFE"
// and "cafe" all find one another, and so do "Straße" and "STRASSE". Every
// text contains the empty text.
bool containsIgnoringCaseAndAccents(const QString& haystack, const QString& needle);
// The folded form that search compares; fold a text that is searched many
// times once and use QString::contains on the folded forms.
QString foldedForSearch(const QString& text);

// --- User-perceived characters ------------------------------------------------

// The extended grapheme clusters of the text by Unicode's rules
// (CharacterBoundaries), in order: a letter with its combining marks, a flag,
// an emoji sequence joined by ZWJ and CR LF each count as one character.
QStringList graphemes(const QString& text);
qsizetype graphemeCount(const QString& text);
// The first `count` user-perceived characters (the whole text when it has fewer).
QString leftGraphemes(const QString& text, qsizetype count);

// --- Shown parts -------------------------------------------------------------

// No way in stores a text longer than `maxReadLength`: the readers of chosen
// files (a CSV field, a workbook cell) and the services refuse longer ones,
// and a backup's reader cuts them to that length. A store written by an older
// version, or by hand, may still hold a text of any length, and laying out,
// folding or copying a text costs in proportion to its length. So nothing that
// shows, prints or searches a text takes more than its first part: a line,
// cell, label, menu entry or tool tip at most `maxShownLength` characters, far
// more than a screen or page can show in one run (a comment's row in the editor
// too); a text read whole (a description in the editor, a text in a printed
// pack or the search) at most `maxReadLength`, so that only such an old or
// hand-written text is ever cut there.
constexpr qsizetype maxShownLength = 10'000;
constexpr qsizetype maxReadLength = 1'000'000;

// The text itself when it has at most `limit` UTF-16 code units; otherwise
// its first part, cut at the last user-perceived character boundary at or
// before `limit` (at least never inside a surrogate pair), followed by an
// ellipsis, so that the reader sees that it goes on.
QString shownPart(const QString& text, qsizetype limit = maxShownLength);
// The same first part without the ellipsis, for what is searched rather than
// read: a search for "…" never finds it in a text that was only cut.
QString leadingPart(const QString& text, qsizetype limit = maxShownLength);
// Whether `shownPart` cuts the text.
inline bool isCut(const QString& text, qsizetype limit = maxShownLength) { return text.size() > limit; }
// The text to store from a field that was given `stored`'s shown part: the
// stored text itself while the field still holds that part unchanged, so that
// saving a form never cuts a text the user did not edit; otherwise the field's.
QString storedFromShown(const QString& field, const QString& stored, qsizetype limit = maxShownLength);

// The sum of the text's Unicode scalar values (not of its UTF-16 code units).
std::uint64_t scalarSum(const QString& text);

// The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other
// character; a byte is taken as the character of its value.
constexpr int hexDigitValue(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return int(c - U'0');
    if (c >= U'a' && c <= U'f')
        return int(c - U'a' + 10);
    if (c >= U'A' && c <= U'F')
        return int(c - U'A' + 10);
    return -1;
}

} // namespace Text
