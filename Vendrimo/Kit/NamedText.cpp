#include "Kit/NamedText.h"

#include "Kit/ViewHelpers.h"
#include "Model/Text.h"

#include <QFontMetrics>

#include <algorithm>
#include <optional>

namespace {

struct FittedPart {
    QString text;
    bool isName = false;
    int width = 0;
};

// The text of a part of words that stands on the line of the name beside it,
// as no space parts them: before a name, what follows the words' last space;
// after it, what comes before their first.
QString joinedBefore(const FittedPart* words)
{
    if (!words || words->isName)
        return {};
    qsizetype start = words->text.size();
    while (start > 0 && !words->text.at(start - 1).isSpace())
        --start;
    return words->text.mid(start);
}

QString joinedAfter(const NamedText::Part* words)
{
    if (!words || words->isName)
        return {};
    qsizetype end = 0;
    while (end < words->text.size() && !words->text.at(end).isSpace())
        ++end;
    return words->text.left(end);
}

// The name up to its first word that does not fit a line with what is joined
// to it, that word cut with an ellipsis to the line.
QString withLongWordCut(const QString& name, const QFontMetrics& metrics, int width, int before, int after)
{
    qsizetype wordStart = 0;
    for (qsizetype index = 0; index <= name.size(); ++index) {
        if (index < name.size() && !name.at(index).isSpace())
            continue;
        const QString word = name.mid(wordStart, index - wordStart);
        const int beside = (wordStart == 0 ? before : 0) + after;
        if (metrics.horizontalAdvance(word) + (wordStart == 0 ? before : 0) + (index == name.size() ? after : 0)
            > width)
            return name.left(wordStart) + metrics.elidedText(word, Qt::ElideRight, std::max(0, width - beside));
        wordStart = index + 1;
    }
    return name;
}

} // namespace

QString fittedSentence(const NamedText& text, const QFont& font, int width, int maxLines, LongNameWord longWord)
{
    width = std::max(1, width);
    maxLines = std::max(1, maxLines);
    const QFontMetrics metrics(font);
    const int room = width * maxLines;
    // However long a name, a few words' worth of it stays.
    const int leastName = std::min(width / 2, 10 * metrics.averageCharWidth());

    // No part shows wider than all the lines together; parts past where the
    // sentence overflows them even with its names at their least are never
    // shown, so never read.
    std::vector<FittedPart> parts;
    bool overflows = false;
    int least = 0;
    for (std::size_t index = 0; index < text.parts.size() && !overflows; ++index) {
        const NamedText::Part& part = text.parts[index];
        QString shown = singleLine(Text::shownPart(part.text, room));
        if (part.isName && longWord == LongNameWord::cutAtTheLine) {
            const FittedPart* previous = parts.empty() ? nullptr : &parts.back();
            const NamedText::Part* next = index + 1 < text.parts.size() ? &text.parts[index + 1] : nullptr;
            shown = withLongWordCut(shown, metrics, width, metrics.horizontalAdvance(joinedBefore(previous)),
                                    metrics.horizontalAdvance(joinedAfter(next)));
        }
        if (part.isName)
            shown = metrics.elidedText(shown, Qt::ElideRight, room);
        const int shownWidth = metrics.horizontalAdvance(shown);
        parts.push_back({shown, part.isName, shownWidth});
        least += part.isName ? std::min(leastName, shownWidth) : shownWidth;
        overflows = least > room + width;
    }
    const auto withNamesAt = [&](int nameWidth) {
        QString sentence;
        for (const FittedPart& part : parts)
            sentence += part.isName && part.width > nameWidth ? metrics.elidedText(part.text, Qt::ElideRight, nameWidth)
                                                              : part.text;
        return sentence;
    };
    // Laid out on one line more than it may take, to tell whether it fits.
    const auto fits = [&](int nameWidth) {
        return wrappedLines(withNamesAt(nameWidth), font, width, maxLines + 1, WrapOverflow::restOfText).size()
               <= maxLines;
    };

    if (overflows)
        return withNamesAt(leastName) + QChar(0x2026);
    if (fits(room))
        return withNamesAt(room);
    if (!fits(leastName))
        return withNamesAt(leastName);
    // The widest names that still fit.
    int fitting = leastName;
    int failing = room;
    while (failing - fitting > 1) {
        const int middle = fitting + (failing - fitting) / 2;
        (fits(middle) ? fitting : failing) = middle;
    }
    return withNamesAt(fitting);
}

NamedText quotedNames(const QString& sentence)
{
    NamedText text;
    qsizetype done = 0;
    // Past a name, its closing quote starts the words that follow.
    qsizetype searched = 0;
    while (done < sentence.size()) {
        const qsizetype straight = sentence.indexOf(u'"', searched);
        const qsizetype curly = sentence.indexOf(QChar(0x201C), searched);
        const qsizetype open = straight < 0 ? curly : curly < 0 ? straight : std::min(straight, curly);
        const QChar closing = open >= 0 && sentence.at(open) == u'"' ? QChar(u'"') : QChar(0x201D);
        const qsizetype close = open < 0 ? -1 : sentence.indexOf(closing, open + 1);
        if (close < 0)
            break;
        text.words(sentence.mid(done, open + 1 - done));
        text.name(sentence.mid(open + 1, close - open - 1));
        done = close;
        searched = close + 1;
    }
    if (done < sentence.size())
        text.words(sentence.mid(done));
    return text;
}
