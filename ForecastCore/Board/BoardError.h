#pragma once

#include "Model/ColumnType.h"
#include "Model/UserFacingError.h"

#include <QString>

class Project;

// Refusals of the board's structural operations: projects, columns, tickets,
// moves and epics; and, for every operation of the services, a text or a
// ticket's list past its bound. Equal when the case and the carried values
// are equal.
class BoardError : public UserFacingError {
public:
    enum class Kind {
        duplicateName,
        columnNotEmpty,
        lastColumnOfType,
        emptyText,
        invalidWIPLimit,
        archivedTicket,
        columnNotInProject,
        epicNotInProject,
        noColumns,
        textTooLong,
        ticketListFull,
        noTicketNumberLeft,
    };

    // The lists of a ticket that hold a bounded number of items (TicketBounds.h).
    enum class TicketList { checklist, tags, links, fileLinks };

    // The trimmed name that clashes with an existing one.
    static BoardError duplicateName(const QString& name);
    // The name of the column that still holds tickets.
    static BoardError columnNotEmpty(const QString& columnName);
    // Raised for backlog or done: the board would lose its last column of that type.
    static BoardError lastColumnOfType(ColumnType type);
    static BoardError emptyText();
    static BoardError invalidWIPLimit();
    static BoardError archivedTicket();
    static BoardError columnNotInProject();
    static BoardError epicNotInProject();
    static BoardError noColumns();
    // A text longer than any stored text may be (Text::maxReadLength).
    static BoardError textTooLong();
    // The ticket already holds as many items of the list as it may.
    static BoardError ticketListFull(TicketList list);
    // The project has given out every ticket number it can (requireTicketNumbers).
    static BoardError noTicketNumberLeft();

    Kind kind() const { return m_kind; }
    // The carried name of duplicateName and columnNotEmpty; empty otherwise.
    const QString& name() const { return m_name; }

    // Names spelled with the same letters in composed or decomposed form are equal.
    friend bool operator==(const BoardError& a, const BoardError& b);

private:
    BoardError(Kind kind, QString sentence, QString name = {}, ColumnType type = ColumnType::backlog,
               TicketList list = TicketList::checklist);

    Kind m_kind;
    QString m_name;
    ColumnType m_columnType;
    TicketList m_list;
};

// Throws BoardError::textTooLong when `text` is longer than a stored text may
// be; every text an operation stores passes here first.
void requireStorableText(const QString& text);
// The same for each text of a list, tags for one.
void requireStorableTexts(const QStringList& texts);
// The same for a text that replaces `stored`, checked only when it changes
// it: a form hands back a stored text too long to show whole as it stands
// (one left by an older version), and saving the form's other fields must not
// be refused for it.
void requireStorableChange(const QString& text, const QString& stored);
// Throws BoardError::noTicketNumberLeft when `count` new tickets, numbered on
// from the project's next number, would take the largest 64-bit number: every
// number given must leave a next one, so the project's next number never
// passes the largest and every ticket's number stays below it.
void requireTicketNumbers(const Project& project, qint64 count);
// Whether the project has numbers left for `count` new tickets, as
// requireTicketNumbers asks, for a view that says so before it is asked.
bool hasTicketNumbers(const Project& project, qint64 count);
