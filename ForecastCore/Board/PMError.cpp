/*
 * Turns each refusal kind into an error object that carries a finished English sentence for the
 * user. Kinds with constant wording take it from one switch, while the two kinds that quote a name
 * build theirs in their own factories. The factory that accepts a bare kind joins both paths, so
 * callers get a sentence whichever kind they pass. Comparison looks at kind and name and leaves
 * the sentence out.
 */
#include "Board/PMError.h"

#include "Model/Text.h"

namespace {

QString fixedSentence(PMError::Kind kind)
{
    using Kind = PMError::Kind;
    // There is no default label, so a kind added to the enum without a case here falls through to
    // the empty sentence at the end.
    switch (kind) {
    case Kind::duplicateName:
    case Kind::iterationAlreadyActive:
        break; // composed with their name
    case Kind::emptyText:
        return QStringLiteral("A name, title or path cannot be empty.");
    case Kind::linkToSelf:
        return QStringLiteral("A ticket cannot be linked to itself.");
    case Kind::differentProject:
        return QStringLiteral("Tickets can only be linked inside one project.");
    case Kind::duplicateLink:
        return QStringLiteral("These tickets are already linked that way.");
    case Kind::blockingCycle:
        return QStringLiteral("That would make the tickets wait on each other.");
    case Kind::invalidDateRange:
        return QStringLiteral("The due date cannot be before the start date.");
    case Kind::invalidEmail:
        return QStringLiteral("That does not look like an email address.");
    case Kind::sameAddress:
        return QStringLiteral(
            "The internal address cannot be the client's address, or internal reports could reach the client.");
    case Kind::invalidIterationRange:
        return QStringLiteral("The end date cannot be before the start date.");
    case Kind::iterationClosed:
        return QStringLiteral("This iteration is closed. Choose an iteration that is planned or active.");
    case Kind::iterationNotActive:
        return QStringLiteral("Only an active iteration can be closed. Start it first.");
    case Kind::iterationAlreadyStarted:
        return QStringLiteral("This iteration has already been started.");
    case Kind::archivedTicketInIteration:
        return QStringLiteral("An archived ticket cannot be put in an iteration. Restore it first.");
    case Kind::invalidCarryOver:
        return QStringLiteral(
            "Open tickets cannot be carried over to the iteration being closed, or to one from another project.");
    case Kind::epicDependencyOnSelf:
        return QStringLiteral("An epic cannot wait for itself.");
    case Kind::epicDependencyCycle:
        return QStringLiteral("That would make the epics wait on each other in a loop.");
    case Kind::duplicateEpicDependency:
        return QStringLiteral("That epic already waits for the other one.");
    case Kind::epicsInDifferentProjects:
        return QStringLiteral("Epics can only be linked inside one project.");
    }
    return {};
}

} // namespace

// Private, so code outside the class gets its errors from the factories, which keep kind, sentence
// and name in step.
PMError::PMError(Kind kind, QString sentence, QString name)
    : UserFacingError(std::move(sentence)), m_kind(kind), m_name(std::move(name))
{
}

PMError PMError::duplicateName(const QString& name)
{
    // The name goes in twice, quoted in the sentence and bare for name(): Ana gives "Ana" is
    // already in use.
    return {Kind::duplicateName, u'"' + name + QStringLiteral("\" is already in use."), name};
}

PMError PMError::iterationAlreadyActive(const QString& activeIterationName)
{
    return {Kind::iterationAlreadyActive,
            u'"' + activeIterationName
                + QStringLiteral("\" is still active. Close it before starting another iteration."),
            activeIterationName};
}

PMError PMError::of(Kind kind)
{
    // The two composed kinds must branch off before fixedSentence, which returns an empty text for
    // them. With no name to quote, duplicateName reads "" is already in use.
    if (kind == Kind::duplicateName)
        return duplicateName(QString());
    if (kind == Kind::iterationAlreadyActive)
        return iterationAlreadyActive(QString());
    return {kind, fixedSentence(kind)};
}

bool operator==(const PMError& a, const PMError& b)
{
    // The sentence follows from kind and name, so it needs no comparison. Kinds without a name
    // hold an empty one, which leaves the kind to decide.
    return a.m_kind == b.m_kind && Text::canonicallyEqual(a.m_name, b.m_name);
}
