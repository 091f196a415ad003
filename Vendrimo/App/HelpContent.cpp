/*
 * Turns the compiled-in topic texts into HelpTopic values and answers lookups and searches over
 * them. build() reads the files and hands each text to parseTopic(), and topics() keeps that
 * result for the life of the process. topic() and search() return pointers into a list rather than
 * copies, so a result is good only while its list lives unchanged.
 */
#include "App/HelpContent.h"

#include "Kit/Resources.h"
#include "Model/Text.h"

#include <QDir>
#include <QFile>

namespace {

// Lines of the form "name: value" at the head of a topic.
QString headerValue(const QStringList& lines, qsizetype index, QLatin1StringView name)
{
    // The space belongs to the prefix: "id: start" gives "start", while "id:start" gives an empty
    // string, as does an index past the last line.
    const QString prefix = name + QLatin1String(": ");
    const QString line = lines.value(index);
    return line.startsWith(prefix) ? line.mid(prefix.size()) : QString();
}

// "N. " at the start of a line, N one or more digits.
qsizetype stepPrefixLength(const QString& line)
{
    // "12. Save" has two digits and gives 4, the length of "12. "; "3.5 litres" gives 0, because
    // no space follows its dot.
    qsizetype digits = 0;
    while (digits < line.size() && line.at(digits).isDigit())
        ++digits;
    if (digits == 0 || !line.mid(digits).startsWith(QLatin1String(". ")))
        return 0;
    return digits + 2;
}

} // namespace

namespace HelpContent {

HelpTopic parseTopic(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    HelpTopic topic;
    // The header is read by position: a missing or misspelt line leaves its field empty and does
    // not move the others up.
    if (!lines.value(0).startsWith(QLatin1String("# ")))
        return topic;
    topic.title = lines.value(0).mid(2);
    topic.id = headerValue(lines, 1, QLatin1String("id"));
    topic.symbol = headerValue(lines, 2, QLatin1String("symbol"));
    topic.summary = headerValue(lines, 3, QLatin1String("summary"));

    HelpSection* section = nullptr;
    // The list block that the next item joins; a blank line or any other
    // block ends it.
    HelpBlock* openList = nullptr;
    // Both pointers lead into lists that may move their elements when they grow. So section is set
    // again after each new section, and openList is replaced or cleared after each new block.
    auto addBlock = [&](HelpBlock block) -> HelpBlock* {
        if (!section) {
            topic.sections.append({QUuid::createUuid(), std::nullopt, {}});
            section = &topic.sections.last();
        }
        section->blocks.append(std::move(block));
        return &section->blocks.last();
    };
    auto addItem = [&](HelpBlock::Kind kind, const QString& item) {
        // A bullet right after a step starts a new list, since the kinds differ.
        if (openList && openList->kind == kind)
            openList->texts.append(item);
        else
            openList = addBlock({kind, {item}});
    };

    for (qsizetype i = 4; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.isEmpty()) {
            openList = nullptr;
        } else if (line.startsWith(QLatin1String("## "))) {
            topic.sections.append({QUuid::createUuid(), line.mid(3), {}});
            section = &topic.sections.last();
            openList = nullptr;
        } else if (line.startsWith(QLatin1String("- "))) {
            addItem(HelpBlock::Kind::bullets, line.mid(2));
        } else if (const qsizetype step = stepPrefixLength(line); step > 0) {
            // The written number is dropped; only the order of the steps is kept.
            addItem(HelpBlock::Kind::steps, line.mid(step));
        } else if (line.startsWith(QLatin1String("> "))) {
            addBlock(HelpBlock::note(line.mid(2)));
            openList = nullptr;
        } else {
            addBlock(HelpBlock::text(line));
            openList = nullptr;
        }
    }
    return topic;
}

QList<HelpTopic> build()
{
    registerResources();
    // The file names' numbers give the reading order.
    const QDir folder(QStringLiteral(":/help"));
    QList<HelpTopic> topics;
    // Names sort as text, so "10-x.md" would come before "2-x.md"; the numbers need equal width.
    for (const QString& name : folder.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            topics.append(parseTopic(QString::fromUtf8(file.readAll())));
    }
    return topics;
}

} // namespace HelpContent

QString HelpTopic::searchText() const
{
    QStringList parts{title, summary};
    for (const HelpSection& section : sections) {
        if (section.heading)
            parts.append(*section.heading);
        // Block texts keep their markup marks, so "**Sa**ve" is not found by "save".
        for (const HelpBlock& block : section.blocks)
            parts.append(block.texts);
    }
    return Text::lowercased(parts.join(u' '));
}

namespace HelpContent {

const QList<HelpTopic>& topics()
{
    static const QList<HelpTopic> all = build();
    return all;
}

const HelpTopic* topic(const QString& id)
{
    for (const HelpTopic& t : topics()) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

QList<const HelpTopic*> search(const QList<HelpTopic>& topics, const QString& query)
{
    // Lower-cased like the search text, or capitals in the query would never match.
    const QStringList words = Text::lowercased(query).split(u' ', Qt::SkipEmptyParts);
    QList<const HelpTopic*> found;
    for (const HelpTopic& t : topics) {
        if (words.isEmpty()) {
            found.append(&t);
            continue;
        }
        const QString haystack = t.searchText();
        const bool all =
            std::all_of(words.begin(), words.end(), [&](const QString& word) { return haystack.contains(word); });
        if (all)
            found.append(&t);
    }
    return found;
}

} // namespace HelpContent
