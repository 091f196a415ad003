/*
 * Builds the refusals that the board services throw and holds the shared checks that throw some of
 * them. A named factory pairs its case with a finished sentence for the user and, where the case
 * needs it, the name, column type or ticket list that the error carries. Data goes one way: a
 * service calls a check or factory, the private constructor stores the parts, and the thrown value
 * is read through its base class or compared by its parts.
 */
#include "Board/BoardError.h"

#include "Model/IntegerText.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <QStringList>

#include <limits>
#include <utility>

BoardError::BoardError(Kind kind, QString sentence, QString name, ColumnType type, TicketList list)
    : UserFacingError(std::move(sentence)), m_kind(kind), m_name(std::move(name)), m_columnType(type), m_list(list)
{
}

BoardError BoardError::duplicateName(const QString& name)
{
    return {Kind::duplicateName, u'"' + name + QStringLiteral("\" is already in use."), name};
}

BoardError BoardError::columnNotEmpty(const QString& columnName)
{
    return {Kind::columnNotEmpty,
            QStringLiteral("Column \"") + columnName
                + QStringLiteral("\" still has tickets. Move or delete them first."),
            columnName};
}

BoardError BoardError::lastColumnOfType(ColumnType type)
{
    // Two words cover the choice: a type other than done reads as Backlog, so callers should raise
    // this for backlog or done alone, as deleteColumn does.
    const QString word = type == ColumnType::done ? QStringLiteral("Done") : QStringLiteral("Backlog");
    return {Kind::lastColumnOfType, QStringLiteral("The board needs at least one ") + word + QStringLiteral(" column."),
            QString(), type};
}

BoardError BoardError::emptyText()
{
    return {Kind::emptyText, QStringLiteral("A name, title or comment cannot be empty.")};
}

BoardError BoardError::invalidWIPLimit()
{
    return {Kind::invalidWIPLimit, QStringLiteral("A WIP limit must be 1 or more, or empty for no limit.")};
}

BoardError BoardError::archivedTicket()
{
    return {Kind::archivedTicket, QStringLiteral("Archived tickets cannot be moved. Restore the ticket first.")};
}

BoardError BoardError::columnNotInProject()
{
    return {Kind::columnNotInProject, QStringLiteral("That column belongs to a different project.")};
}

BoardError BoardError::epicNotInProject()
{
    return {Kind::epicNotInProject, QStringLiteral("That epic belongs to a different project.")};
}

BoardError BoardError::noColumns()
{
    return {Kind::noColumns, QStringLiteral("The board needs at least one Backlog column and one Done column.")};
}

BoardError BoardError::textTooLong()
{
    return {Kind::textTooLong, QStringLiteral("A text cannot be longer than %1 characters. Shorten it and try again.")
                                   .arg(groupedIntegerText(Text::maxReadLength))};
}

BoardError BoardError::ticketListFull(TicketList list)
{
    // Bound and wording are picked together, so the number in the sentence is the constant for
    // that same list.
    const auto [bound, what] = [&]() -> std::pair<qsizetype, QString> {
        switch (list) {
        case TicketList::checklist:
            return {TicketBounds::maxChecklistItems, QStringLiteral("checklist items")};
        case TicketList::tags:
            return {TicketBounds::maxTags, QStringLiteral("tags")};
        case TicketList::links:
            return {TicketBounds::maxLinks, QStringLiteral("links to other tickets")};
        case TicketList::fileLinks:
            return {TicketBounds::maxFileLinks, QStringLiteral("linked files")};
        }
        // Reached only by a value outside the four enumerators; the switch has no default, which
        // lets a compiler warn when a new list lacks a case.
        return {0, QString()};
    }();
    // The empty name and the backlog type repeat the constructor's defaults, since they must be
    // passed to reach the list argument.
    return {Kind::ticketListFull,
            QStringLiteral("A ticket can hold at most %1 %2.").arg(groupedIntegerText(bound), what), QString(),
            ColumnType::backlog, list};
}

BoardError BoardError::noTicketNumberLeft()
{
    return {Kind::noTicketNumberLeft,
            QStringLiteral("This project has used up its ticket numbers, so no more tickets can be added to it.")};
}

bool operator==(const BoardError& a, const BoardError& b)
{
    // The sentence is left out of the comparison. Parts a case does not carry hold the
    // constructor's defaults on both sides, so two emptyText errors are equal.
    return a.m_kind == b.m_kind && Text::canonicallyEqual(a.m_name, b.m_name) && a.m_columnType == b.m_columnType
           && a.m_list == b.m_list;
}

void requireStorableText(const QString& text)
{
    // Counts UTF-16 code units, so a character outside the basic plane, such as many emoji, counts
    // as two. A text of exactly the maximum passes.
    if (text.size() > Text::maxReadLength)
        throw BoardError::textTooLong();
}

void requireStorableChange(const QString& text, const QString& stored)
{
    // Any difference from the stored text brings the bound back, even an edit that shortens an
    // overlong text but leaves it over the maximum.
    if (text.size() > Text::maxReadLength && text != stored)
        throw BoardError::textTooLong();
}

void requireStorableTexts(const QStringList& texts)
{
    for (const QString& text : texts)
        requireStorableText(text);
}

void requireTicketNumbers(const Project& project, qint64 count)
{
    if (!hasTicketNumbers(project, count))
        throw BoardError::noTicketNumberLeft();
}

bool hasTicketNumbers(const Project& project, qint64 count)
{
    // Subtracting from the maximum avoids the overflow that adding to the next number could cause.
    // With a count of 1, a next number of maximum - 1 passes and leaves the maximum as the next; a
    // next number equal to the maximum is refused. Testing for zero or less first keeps a negative
    // count out of the subtraction.
    return count <= 0 || project.nextTicketNumber() <= std::numeric_limits<qint64>::max() - count;
}
