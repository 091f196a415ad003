/*
 * Answers who a project reports to, and stores those client and internal contacts. Every field may
 * be empty, and the query functions read emptiness as absence. updateSetup is the one place here
 * that checks and writes the contacts; updateClient passes through it with the internal side
 * unchanged, so the rule that compares both addresses applies there too.
 */
#include "Board/BoardError.h"
#include "Board/BoardService.h"
#include "Board/ClientEmail.h"
#include "Board/PMError.h"
#include "Board/ProjectRecipients.h"
#include "Model/Text.h"

#include <QStringList>

namespace ProjectRecipients {

// One filled field is enough. A project with only a client address has a client, although
// clientLine is empty for it.
bool hasClient(const Project& project)
{
    return !project.clientName().isEmpty() || !project.clientCompany().isEmpty() || !project.clientEmail().isEmpty();
}

// The separator appears only between two filled parts: a name alone or a company alone stands
// without a comma.
QString clientLine(const Project& project)
{
    QStringList parts;
    if (!project.clientName().isEmpty())
        parts << project.clientName();
    if (!project.clientCompany().isEmpty())
        parts << project.clientCompany();
    return parts.join(QStringLiteral(", "));
}

bool hasInternalRecipient(const Project& project)
{
    return !project.internalName().isEmpty() || !project.internalEmail().isEmpty();
}

} // namespace ProjectRecipients

// Replaces all five fields at once; an empty argument clears its field. The setters run only after
// both addresses have passed, so a bad internal address does not leave the client half changed.
void BoardService::updateSetup(Project& project, const QString& clientName, const QString& clientCompany,
                               const QString& clientEmail, const QString& internalName, const QString& internalEmail)
{
    ModelOperation operation(m_context);
    const QString trimmedClientName = Text::trimmed(clientName);
    const QString trimmedClientCompany = Text::trimmed(clientCompany);
    const QString client = Text::trimmed(clientEmail);
    const QString trimmedInternalName = Text::trimmed(internalName);
    const QString internal = Text::trimmed(internalEmail);
    requireStorableChange(trimmedClientName, project.clientName());
    requireStorableChange(trimmedClientCompany, project.clientCompany());
    requireStorableChange(client, project.clientEmail());
    requireStorableChange(trimmedInternalName, project.internalName());
    requireStorableChange(internal, project.internalEmail());
    if (!client.isEmpty() && !ClientEmail::isValid(client))
        throw PMError::invalidEmail();
    if (!internal.isEmpty() && !ClientEmail::isValid(internal))
        throw PMError::invalidEmail();
    // Internal reports must never be able to reach the client.
    if (ClientEmail::same(client, internal))
        throw PMError::sameAddress();

    project.setClientName(trimmedClientName);
    project.setClientCompany(trimmedClientCompany);
    project.setClientEmail(client);
    project.setInternalName(trimmedInternalName);
    project.setInternalEmail(internal);
    operation.commit();
}

// A new client address can still be refused here with sameAddress, because the stored internal
// address is compared with it.
void BoardService::updateClient(Project& project, const QString& name, const QString& company, const QString& email)
{
    ModelOperation operation(m_context);
    // Copies: updateSetup writes the project's own fields while reading these.
    const QString internalName = project.internalName();
    const QString internalEmail = project.internalEmail();
    // Runs as an operation inside this one, with its own commit before the outer commit.
    updateSetup(project, name, company, email, internalName, internalEmail);
    operation.commit();
}
