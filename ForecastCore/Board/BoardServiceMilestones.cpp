/*
 * Creates, edits, completes and deletes milestones, with each change made inside a ModelOperation
 * that is committed as its last step. Text is trimmed and every check is done before the first
 * write, so a refused call leaves the milestone as it was. The longer updateMilestone runs the
 * shorter one and setMilestone inside its own operation, so an edit and a change of completion are
 * saved together.
 */
#include "Board/BoardError.h"
#include "Board/BoardService.h"
#include "Board/BoardServiceSupport.h"
#include "Board/PMError.h"
#include "Model/Text.h"

#include <memory>

using BoardServiceSupport::sameProject;

Milestone* BoardService::createMilestone(Project& project, const QString& name, Instant date, Epic* epic,
                                         const QString& details)
{
    ModelOperation operation(m_context);
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        throw PMError::emptyText();
    const QString trimmedDetails = Text::trimmed(details);
    requireStorableText(trimmed);
    requireStorableText(trimmedDetails);
    // Null means no epic and skips the check; a given epic must belong to the project that
    // receives the milestone.
    if (epic && !sameProject(epic->project(), &project))
        throw PMError::epicsInDifferentProjects();

    Milestone* milestone = m_context.insert(std::make_unique<Milestone>(trimmed, date));
    milestone->setDetails(trimmedDetails);
    milestone->setProject(&project);
    milestone->setEpic(epic);
    operation.commit();
    return milestone;
}

void BoardService::updateMilestone(Milestone& milestone, const QString& name, Instant date, Epic* epic,
                                   const QString& details)
{
    ModelOperation operation(m_context);
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        throw PMError::emptyText();
    const QString trimmedDetails = Text::trimmed(details);
    requireStorableChange(trimmed, milestone.name());
    requireStorableChange(trimmedDetails, milestone.details());
    // sameProject holds two missing projects equal, so a milestone without a project accepts only
    // an epic without one.
    if (epic && !sameProject(epic->project(), milestone.project()))
        throw PMError::epicsInDifferentProjects();

    milestone.setName(trimmed);
    milestone.setDate(date);
    milestone.setEpic(epic);
    milestone.setDetails(trimmedDetails);
    operation.commit();
}

void BoardService::setMilestone(Milestone& milestone, bool done, Instant now)
{
    ModelOperation operation(m_context);
    // Completion is kept as a time, not a flag: marking a milestone done again replaces the
    // earlier time with the new one.
    milestone.setCompletedAt(done ? std::optional<Instant>(now) : std::nullopt);
    operation.commit();
}

void BoardService::updateMilestone(Milestone& milestone, const QString& name, Instant date, Epic* epic,
                                   const QString& details, bool done, Instant now)
{
    ModelOperation operation(m_context);
    updateMilestone(milestone, name, date, epic, details);
    // Skipped when the state stays the same, so editing the name of a milestone that is already
    // done keeps its original completion time.
    if (done != milestone.isDone())
        setMilestone(milestone, done, now);
    operation.commit();
}

void BoardService::deleteMilestone(Milestone& milestone)
{
    ModelOperation operation(m_context);
    m_context.remove(&milestone);
    operation.commit();
}
