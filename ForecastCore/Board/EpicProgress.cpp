#include "Board/EpicProgress.h"

#include "Model/Models.h"

#include "NumberText.h"

EpicProgress EpicProgress::of(const std::vector<Ticket*>& tickets)
{
    EpicProgress progress;
    progress.total = static_cast<qint64>(tickets.size());
    for (const Ticket* ticket : tickets) {
        // The stored text decides, matched exactly, so a column whose type text
        // is unknown counts as not started rather than as either of the others.
        const QString type = ticket->column() ? ticket->column()->typeRaw() : QString();
        if (type == QLatin1String("in_progress"))
            ++progress.inProgress;
        else if (type == QLatin1String("done"))
            ++progress.done;
        else
            ++progress.notStarted;
        if (ticket->isOpen() && ticket->isFlaggedOrWaiting())
            ++progress.blocked;
    }
    return progress;
}

double EpicProgress::fractionDone() const
{
    return total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total);
}

qint64 EpicProgress::percentDone() const
{
    if (total == 0)
        return 0;
    const double percent = static_cast<double>(done) / static_cast<double>(total) * 100.0;
    return static_cast<qint64>(NumberText::roundHalfAwayFromZero(percent));
}
