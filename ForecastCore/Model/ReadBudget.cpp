#include "Model/ReadBudget.h"

#include "Model/ReadControl.h"
#include "Model/ThreadHeap.h"

namespace ReadBudget {

// A read that is one step of its window's (after reading the file, say)
// reports within that step.
Guard::Guard(qint64 limit, qint64 heldBefore, ReadControl* control)
    : m_limit(limit),
      m_heldBefore(heldBefore),
      m_threadAtStart(ThreadHeap::held()),
      m_control(control),
      m_stepFrom(control ? control->stepFrom() : 0.0),
      m_stepTo(control ? control->stepTo() : 1.0)
{
}

bool Guard::exceeded()
{
    if (m_control)
        m_control->throwIfStopped();
    const qint64 now = held();
    m_peak = std::max(m_peak, now);
    return now > m_limit;
}

// What the read held before may be let go of during it (the file's bytes,
// once they are text), and the thread then holds less than at the start.
qint64 Guard::held() const { return std::max<qint64>(0, m_heldBefore + ThreadHeap::held() - m_threadAtStart); }

void Guard::report(qint64 done, qint64 total)
{
    if (m_control)
        m_control->report(done, total);
}

Guard::Step::Step(Guard& guard, double from, double to)
    : m_guard(guard), m_outerFrom(guard.m_stepFrom), m_outerTo(guard.m_stepTo)
{
    const double span = m_outerTo - m_outerFrom;
    from = std::clamp(from, 0.0, 1.0);
    guard.m_stepFrom = m_outerFrom + span * from;
    guard.m_stepTo = m_outerFrom + span * std::clamp(to, from, 1.0);
    if (guard.m_control)
        guard.m_control->beginStep(guard.m_stepFrom, guard.m_stepTo);
}

Guard::Step::~Step()
{
    m_guard.m_stepFrom = m_outerFrom;
    m_guard.m_stepTo = m_outerTo;
    if (m_guard.m_control)
        m_guard.m_control->beginStep(m_outerFrom, m_outerTo);
}

} // namespace ReadBudget
