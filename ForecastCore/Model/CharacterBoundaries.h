#pragma once

#include <QStringView>

struct UBreakIterator;

// Where a text's user-perceived characters (extended grapheme clusters) start
// and end, by Unicode's rules and no tailoring of them, as ICU finds them: a
// letter with its marks, a Hangul syllable of jamo, a sign prepended to what
// follows it, a flag, an emoji sequence joined by ZWJ and CR LF are each one
// character; a control stands alone. The one way the system finds them.
//
// Asked an offset at a time. The answer is the whole text's wherever the
// offset lies, yet costs only the reading of the characters around it (ICU
// backs up to where its rules start afresh, reads forward from there and
// keeps a few boundaries near the last it found), so a long text costs
// neither memory nor a walk from its start. The text is read where it lies,
// never copied: it must stay as it is while the boundaries are asked. ICU
// takes at most 2^31 - 1 UTF-16 units; a longer text throws std::bad_alloc,
// as one too large to hold would.
class CharacterBoundaries {
public:
    explicit CharacterBoundaries(QStringView text);
    ~CharacterBoundaries();
    CharacterBoundaries(const CharacterBoundaries&) = delete;
    CharacterBoundaries& operator=(const CharacterBoundaries&) = delete;

    // Whether a character starts or ends at `at`: always at 0 and at the
    // text's size, never inside a surrogate pair or outside the text.
    bool isBoundary(qsizetype at);
    // The first boundary after `at`; the text's size when there is none.
    qsizetype following(qsizetype at);
    // The last boundary before `at`; 0 when there is none.
    qsizetype preceding(qsizetype at);

private:
    QStringView m_text;
    UBreakIterator* m_iterator = nullptr;
};
