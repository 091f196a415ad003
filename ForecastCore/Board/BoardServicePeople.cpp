/*
 * Creates, renames, edits and deletes people, whose names must be unique in the whole store. Each
 * method trims its input, runs its checks, writes, and commits last, so a refused value changes
 * nothing. The name check reads all people from the context and ignores case.
 */
#include "Board/BoardError.h"
#include "Board/BoardService.h"
#include "Board/BoardServiceSupport.h"
#include "Board/ClientEmail.h"
#include "Board/PMError.h"
#include "Model/Text.h"

using BoardServiceSupport::nameTaken;

Person* BoardService::createPerson(const QString& name, const std::optional<QString>& colorHex)
{
    ModelOperation operation(m_context);
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        throw PMError::emptyText();
    requireStorableText(trimmed);
    // Compared without case after trimming: " qa team " is refused when "QA Team" exists.
    if (nameTaken(context().fetch<Person>(), trimmed))
        throw PMError::duplicateName(trimmed);

    Person* person = context().insert(std::make_unique<Person>(trimmed, colorHex));
    operation.commit();
    return person;
}

void BoardService::renamePerson(Person& person, const QString& name)
{
    ModelOperation operation(m_context);
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        throw PMError::emptyText();
    requireStorableChange(trimmed, person.name());
    // The person is left out of the comparison, so changing only the case of their own name, or
    // keeping it, is no duplicate.
    if (nameTaken(context().fetch<Person>(), trimmed, &person))
        throw PMError::duplicateName(trimmed);

    person.setName(trimmed);
    operation.commit();
}

void BoardService::updatePerson(Person& person, const QString& name, const QString& email, const QString& phone)
{
    ModelOperation operation(m_context);
    const QString trimmedName = Text::trimmed(name);
    if (trimmedName.isEmpty())
        throw PMError::emptyText();
    requireStorableChange(trimmedName, person.name());
    const QString trimmedEmail = Text::trimmed(email);
    requireStorableChange(trimmedEmail, person.email());
    // An address is optional: an empty one skips the format check and clears the stored value.
    if (!trimmedEmail.isEmpty() && !ClientEmail::isValid(trimmedEmail))
        throw PMError::invalidEmail();
    const QString trimmedPhone = Text::trimmed(phone);
    requireStorableChange(trimmedPhone, person.phone());
    if (nameTaken(context().fetch<Person>(), trimmedName, &person))
        throw PMError::duplicateName(trimmedName);

    // The setters come after the last check, so a taken name cannot leave a new address or phone
    // number behind.
    person.setName(trimmedName);
    person.setEmail(trimmedEmail);
    person.setPhone(trimmedPhone);
    operation.commit();
}

void BoardService::deletePerson(Person& person)
{
    ModelOperation operation(m_context);
    // The store's nullify rule leaves the person's tickets unassigned.
    context().remove(&person);
    operation.commit();
}
