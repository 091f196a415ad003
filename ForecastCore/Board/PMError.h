#pragma once

#include "Model/UserFacingError.h"

// Refusals of the planning operations: people, checklists, ticket and file
// links, iterations, recipients, epic edits, epic dependencies and milestones.
// Equal when the case and, for the two cases that carry one, the name are equal.
class PMError : public UserFacingError {
public:
    enum class Kind {
        duplicateName,
        iterationAlreadyActive,
        emptyText,
        linkToSelf,
        differentProject,
        duplicateLink,
        blockingCycle,
        invalidDateRange,
        invalidEmail,
        sameAddress,
        invalidIterationRange,
        iterationClosed,
        iterationNotActive,
        iterationAlreadyStarted,
        archivedTicketInIteration,
        invalidCarryOver,
        epicDependencyOnSelf,
        epicDependencyCycle,
        duplicateEpicDependency,
        epicsInDifferentProjects,
    };
    static constexpr int kindCount = 20;

    // The trimmed name that clashes with another person, epic or iteration.
    static PMError duplicateName(const QString& name);
    // The name of the iteration that is already active, not of the one to start.
    static PMError iterationAlreadyActive(const QString& activeIterationName);
    // The case of `kind`; the two cases above get an empty name this way.
    static PMError of(Kind kind);

    static PMError emptyText() { return of(Kind::emptyText); }
    static PMError linkToSelf() { return of(Kind::linkToSelf); }
    static PMError differentProject() { return of(Kind::differentProject); }
    static PMError duplicateLink() { return of(Kind::duplicateLink); }
    static PMError blockingCycle() { return of(Kind::blockingCycle); }
    static PMError invalidDateRange() { return of(Kind::invalidDateRange); }
    static PMError invalidEmail() { return of(Kind::invalidEmail); }
    static PMError sameAddress() { return of(Kind::sameAddress); }
    static PMError invalidIterationRange() { return of(Kind::invalidIterationRange); }
    static PMError iterationClosed() { return of(Kind::iterationClosed); }
    static PMError iterationNotActive() { return of(Kind::iterationNotActive); }
    static PMError iterationAlreadyStarted() { return of(Kind::iterationAlreadyStarted); }
    static PMError archivedTicketInIteration() { return of(Kind::archivedTicketInIteration); }
    static PMError invalidCarryOver() { return of(Kind::invalidCarryOver); }
    static PMError epicDependencyOnSelf() { return of(Kind::epicDependencyOnSelf); }
    static PMError epicDependencyCycle() { return of(Kind::epicDependencyCycle); }
    static PMError duplicateEpicDependency() { return of(Kind::duplicateEpicDependency); }
    static PMError epicsInDifferentProjects() { return of(Kind::epicsInDifferentProjects); }

    Kind kind() const { return m_kind; }
    // The carried name of duplicateName and iterationAlreadyActive; empty otherwise.
    const QString& name() const { return m_name; }

    // Names spelled with the same letters in composed or decomposed form are equal.
    friend bool operator==(const PMError& a, const PMError& b);

private:
    PMError(Kind kind, QString sentence, QString name = {});

    Kind m_kind;
    QString m_name;
};
