/*
 * Builds one sidebar row in a single pass: the constructor reads the iteration and the calendar,
 * fills the labels and the badge, and keeps just the iteration's id. Nothing updates a row
 * afterwards, so a changed iteration needs a new one. The last part branches on the state, which
 * leaves the bar null for a closed iteration and makes open rows taller than closed ones.
 */
#include "Planning/IterationRow.h"

#include "Board/IterationQueries.h"
#include "Kit/Appearance.h"
#include "Kit/CapsuleLabel.h"
#include "Kit/ElidedLabel.h"
#include "Kit/FormParts.h"
#include "Model/IntegerText.h"
#include "Model/Models.h"
#include "Planning/IterationStateColour.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

IterationRow::IterationRow(const Iteration& iteration, const UserCalendar& calendar, QWidget* parent)
    : QWidget(parent), m_iterationID(iteration.id())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    // The name gives way to the badge beside it.
    m_name = new ElidedLabel(iteration.name());
    m_name->setFont(fontFor(TextStyle::headline));
    top->addWidget(m_name, 1);
    QFont badgeFont = fontFor(TextStyle::caption);
    // Scales the caption size, so 10 points become 9.2. It needs a font sized in points:
    // pointSizeF() gives -1 for one sized in pixels.
    badgeFont.setPointSizeF(badgeFont.pointSizeF() * 0.92);
    badgeFont.setBold(true);
    // Made with its parent: a badge shown without one would open a window of its own.
    m_state = new CapsuleLabel(badgeFont, this);
    m_state->setCapsule({label(iteration.state()), iterationStateColour(iteration.state())});
    top->addWidget(m_state);
    column->addLayout(top);

    m_dateRange = secondaryLabel(dateRangeText(iteration, calendar), TextStyle::caption);
    m_dateRange->setWordWrap(false);
    column->addWidget(m_dateRange);

    m_progressText = new QLabel;
    m_progressText->setTextFormat(Qt::PlainText);
    m_progressText->setFont(fontFor(TextStyle::caption));
    column->addWidget(m_progressText);
    if (iteration.state() == IterationState::closed) {
        m_progressText->setText(plainIntegerText(iteration.finishedCount()) + QStringLiteral(" of ")
                                + plainIntegerText(iteration.committedCount()) + QStringLiteral(" finished"));
    } else {
        const EpicProgress progress = iterationProgress(iteration);
        m_progressText->setText(plainIntegerText(progress.done) + QStringLiteral(" of ")
                                + plainIntegerText(progress.total) + QStringLiteral(" done"));
        m_progress = new QProgressBar;
        // The bar takes whole numbers, so it counts in thousandths: a fraction of 0.375 gives 375.
        // Rounding to the nearest turns 666.7 into 667 where a plain cast would give 666.
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(std::lround(progress.fractionDone() * 1000)));
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(6);
        column->addWidget(m_progress);
    }
}

QProgressBar* IterationRow::progressBar() const { return m_progress; }
