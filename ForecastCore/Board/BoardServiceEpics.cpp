/*
 * Creates, edits and deletes a project's epics. Names are trimmed, then compared with the
 * project's other epics ignoring case, before any field is written. The same mistake raises
 * different types: an empty or taken name is a BoardError on creation but a PMError on update,
 * while an overlong text is a BoardError in both.
 */
#include "Board/BoardError.h"
#include "Board/BoardService.h"
#include "Board/PMError.h"
#include "Model/Text.h"

#include <memory>

Epic* BoardService::createEpic(Project& project, const QString& name, const std::optional<QString>& colorHex,
                               const std::optional<Instant>& dueDate)
{
    ModelOperation operation(m_context);
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        throw BoardError::emptyText();
    requireStorableText(trimmed);
    for (const Epic* other : project.epics())
        if (Text::equalIgnoringCase(other->name(), trimmed))
            throw BoardError::duplicateName(trimmed);

    Epic* epic = m_context.insert(std::make_unique<Epic>(trimmed, colorHex, dueDate));
    // The epic joins the project after the name check, so the loop above cannot meet the new epic
    // itself.
    epic->setProject(&project);
    operation.commit();
    return epic;
}

void BoardService::updateEpic(Epic& epic, const QString& name, const QString& details,
                              const std::optional<Instant>& startDate, const std::optional<Instant>& dueDate,
                              const std::optional<QString>& colorHex)
{
    ModelOperation operation(m_context);
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        throw PMError::emptyText();
    requireStorableChange(trimmed, epic.name());
    // Details are checked and stored as given, untrimmed, unlike the name.
    requireStorableChange(details, epic.details());
    // Only a range given on both sides can be wrong; equal dates are a one-day epic.
    if (startDate && dueDate && *dueDate < *startDate)
        throw PMError::invalidDateRange();
    // Skipping the epic's own id lets it keep its name or change the letter case. Without a
    // project there are no siblings to compare.
    if (const Project* project = epic.project())
        for (const Epic* sibling : project->epics())
            if (sibling->id() != epic.id() && Text::equalIgnoringCase(sibling->name(), trimmed))
                throw PMError::duplicateName(trimmed);

    epic.setName(trimmed);
    epic.setDetails(details);
    // Dates and colour are replaced even when they hold no value, so a caller must pass the
    // current ones to keep them.
    epic.setStartDate(startDate);
    epic.setDueDate(dueDate);
    epic.setColorHex(colorHex);
    operation.commit();
}

void BoardService::deleteEpic(Epic& epic)
{
    ModelOperation operation(m_context);
    m_context.remove(&epic);
    operation.commit();
}
