#pragma once

#include <QString>

#include <vector>

class QFont;

// A sentence of our own words around names from the user, kept apart so that
// a view short of room cuts the names and never the words around them.
struct NamedText {
    struct Part {
        QString text;
        bool isName = false;
        friend bool operator==(const Part&, const Part&) = default;
    };
    std::vector<Part> parts;

    NamedText& words(const QString& text)
    {
        parts.push_back({text, false});
        return *this;
    }
    NamedText& name(const QString& text)
    {
        parts.push_back({text, true});
        return *this;
    }
    bool isEmpty() const { return parts.empty(); }
    // The whole sentence, every name as it was given.
    QString text() const
    {
        QString joined;
        for (const Part& part : parts)
            joined += part.text;
        return joined;
    }
};

// The one way a name inside a sentence is cut. The sentence with its names
// cut with an ellipsis as far as they must for it to take at most `maxLines`
// lines of `width` in `font` with the words around them whole and readable;
// however long a name, a few words' worth of it stays. No word of a name is
// wider than a line together with the text joined to it (an opening quote, a
// closing quote and a full stop) when asked to cut it there, so that a line
// never breaks a name mid-letter; otherwise such a word runs on over the lines.
// Line breaks in names become spaces. When the words alone
// overflow, the sentence stops with an ellipsis after what the lines can hold;
// the caller wraps the result (wrappedLines, or a label of that width).
enum class LongNameWord { runsOn, cutAtTheLine };
QString fittedSentence(const NamedText& text, const QFont& font, int width, int maxLines,
                       LongNameWord longWord = LongNameWord::runsOn);

// A sentence of our own with the names it quotes ("…" or “…”) as
// names and everything else, the quotes too, as words.
NamedText quotedNames(const QString& sentence);
