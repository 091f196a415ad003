/*
 * Creates, renames, updates and deletes people, keeping each new name trimmed, not empty and
 * different from every other person's when case is ignored. Creating and editing run all checks on
 * trimmed local copies first, so a thrown PMError leaves the store as it was. Each operation ends
 * by saving the shared context.
 */
#include "BoardService.h"

#include "ClientEmail.h"
#include "PMError.h"
#include "Text.h"

namespace {

// Whether a person other than `except` already goes by `name`, ignoring case.
bool nameTaken(const ModelContext& context, const QString& name, const Person* except)
{
    // Both sides go through the same key, so "Ana" clashes with "ANA". Each call walks the fetched
    // people.
    const QString key = Text::caselessKey(name);
    for (const Person* person : context.fetch<Person>())
        if (person != except && Text::caselessKey(person->name()) == key)
            return true;
    return false;
}

} // namespace

Person* BoardService::createPerson(const QString& name, const std::optional<QString>& colorHex)
{
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        throw PMError::emptyText();
    if (nameTaken(context(), trimmed, nullptr))
        throw PMError::duplicateName(trimmed);

    Person* person = context().insert(std::make_unique<Person>(trimmed, colorHex));
    context().save();
    return person;
}

void BoardService::renamePerson(Person& person, const QString& name)
{
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        throw PMError::emptyText();
    // Passing the person as the exception lets them change only the case of their own name, such
    // as "ana" to "Ana".
    if (nameTaken(context(), trimmed, &person))
        throw PMError::duplicateName(trimmed);

    person.setName(trimmed);
    context().save();
}

void BoardService::updatePerson(Person& person, const QString& name, const QString& email, const QString& phone)
{
    const QString trimmedName = Text::trimmed(name);
    if (trimmedName.isEmpty())
        throw PMError::emptyText();
    const QString trimmedEmail = Text::trimmed(email);
    // An empty address is accepted and clears the stored one; any other text must be valid.
    if (!trimmedEmail.isEmpty() && !ClientEmail::isValid(trimmedEmail))
        throw PMError::invalidEmail();
    if (nameTaken(context(), trimmedName, &person))
        throw PMError::duplicateName(trimmedName);

    person.setName(trimmedName);
    person.setEmail(trimmedEmail);
    person.setPhone(Text::trimmed(phone));
    context().save();
}

void BoardService::deletePerson(Person& person)
{
    // The store's nullify rule leaves the person's tickets unassigned.
    context().remove(&person);
    context().save();
}
