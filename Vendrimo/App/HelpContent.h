#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The built-in help as data: fifteen topics of sections of blocks, written as
// one text file per topic in resources/help and compiled in. A topic file is
//
//     # Title
//     id: start
//     symbol: sparkles
//     summary: One line under the title.
//
//     A text block: one paragraph on one line.
//
//     ## A section heading
//
//     - a bullet; bullets on consecutive lines make one list
//     1. a step; steps on consecutive lines make one numbered list
//     > a note
//
// Blocks before the first heading form the topic's untitled opening. Block
// texts use a small inline markup: **bold** for names of buttons, menus,
// fields and stressed terms, *italic* for sheet names, `code` for CSV columns
// and date examples.

struct HelpBlock {
    enum class Kind { text, bullets, steps, note };

    Kind kind = Kind::text;
    // One text for text and note blocks; the items, in order, for lists.
    QStringList texts;

    static HelpBlock text(const QString& text) { return {Kind::text, {text}}; }
    static HelpBlock bullets(const QStringList& items) { return {Kind::bullets, items}; }
    static HelpBlock steps(const QStringList& items) { return {Kind::steps, items}; }
    static HelpBlock note(const QString& text) { return {Kind::note, {text}}; }
};

struct HelpSection {
    QUuid id;
    std::optional<QString> heading; // absent for a topic's untitled opening
    QList<HelpBlock> blocks;
};

struct HelpTopic {
    QString id; // short and stable, unique among the topics
    QString title;
    QString symbol; // the icon's symbol name
    QString summary;
    QList<HelpSection> sections;

    // Title, summary, headings and every block text, joined with single spaces
    // and lower-cased; the id and the symbol are not part of it.
    QString searchText() const;
};

namespace HelpContent {

// All topics in reading order, read on first use and then shared.
const QList<HelpTopic>& topics();
QList<HelpTopic> build();

// One topic file; a text without the title line gives an empty topic.
HelpTopic parseTopic(const QString& text);

// The topics, in order, whose search text holds every word of the query.
// Words are the pieces between space characters (only U+0020), lower-cased;
// matching is literal substring search. No words: every topic.
QList<const HelpTopic*> search(const QList<HelpTopic>& topics, const QString& query);

const HelpTopic* topic(const QString& id);

} // namespace HelpContent
