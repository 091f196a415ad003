/*
 * Shows one roadmap summary as a column of labels that the constructor builds once. A new summary
 * goes in through setSummary, which keeps a copy, changes texts and visibility, and adds or
 * removes rows only for the conflicts. The conflict rows and their labels sit in two lists that
 * must keep the same length and order. The plain-text listing reads the kept copy rather than the
 * labels, apart from the fixed sentence for nothing open.
 */
#include "Planning/RoadmapSummaryPanel.h"

#include "Kit/Appearance.h"
#include "Kit/ElidedNamesLabel.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The label is made without a parent; the layout it is added to gives it one and with that an
// owner.
WrappingLabel* lineLabel(TextStyle style, const QColor& colour, bool bold = false)
{
    auto* label = new WrappingLabel;
    QFont font = fontFor(style);
    font.setBold(bold);
    label->setFont(font);
    setTextColour(label, colour);
    return label;
}

// A line that names epics: a line or two however long the names.
ElidedNamesLabel* namesLabel(const QColor& colour)
{
    auto* label = new ElidedNamesLabel;
    label->setFont(fontFor(TextStyle::caption));
    setTextColour(label, colour);
    return label;
}

// A tenth smaller than the caption font: 10 points become 9.
QFont caption2Font()
{
    QFont font = fontFor(TextStyle::caption);
    font.setPointSizeF(font.pointSizeF() * 0.9);
    return font;
}

} // namespace

RoadmapSummaryPanel::RoadmapSummaryPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("roadmapSummary"));
    // The outer layout has no margins, so the divider runs the full width while the texts in the
    // inner layout stand 16 in from the sides.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 8);
    body->setSpacing(4);
    outer->addLayout(body);
    outer->addWidget(horizontalDivider());

    const QColor text = palette().text().color();
    const QColor secondary = secondaryTextColour();
    // A widget and not a bare layout, so that one setVisible call hides the four verdict texts
    // together.
    m_verdictRow = new QWidget;
    auto* verdict = new QHBoxLayout(m_verdictRow);
    verdict->setContentsMargins(0, 0, 0, 0);
    verdict->setSpacing(6);
    WrappingLabel* doneByLead = lineLabel(TextStyle::callout, text);
    doneByLead->setText(QStringLiteral("All open work done by"));
    // The verdict's parts do not wrap, as they read as one sentence across the row; the stretch at
    // the end keeps them together on the left.
    doneByLead->setWordWrap(false);
    m_doneBy = lineLabel(TextStyle::callout, text, true);
    m_doneBy->setWordWrap(false);
    WrappingLabel* sure = lineLabel(TextStyle::callout, secondary);
    sure->setText(QStringLiteral("(85% sure)"));
    sure->setWordWrap(false);
    m_otherLevels = lineLabel(TextStyle::caption, secondary);
    m_otherLevels->setWordWrap(false);
    verdict->addWidget(doneByLead);
    verdict->addWidget(m_doneBy);
    verdict->addWidget(sure);
    verdict->addWidget(m_otherLevels);
    verdict->addStretch(1);
    body->addWidget(m_verdictRow);

    m_error = lineLabel(TextStyle::callout, colourOf(NamedColour::orange));
    m_error->setObjectName(QStringLiteral("forecastError"));
    m_nothingOpen = lineLabel(TextStyle::caption, secondary);
    m_nothingOpen->setText(QStringLiteral("Nothing is open, so there is nothing to forecast."));
    m_chain = namesLabel(text);
    m_chain->setObjectName(QStringLiteral("chainLine"));
    m_atRisk = namesLabel(colourOf(NamedColour::red));
    m_atRisk->setObjectName(QStringLiteral("atRiskLine"));
    m_basis = lineLabel(TextStyle::caption, secondary);
    m_basis->setFont(caption2Font());
    // The order in this list is the order on screen, and shownLines repeats it, so the two must
    // change together. The element type is spelled out because the labels are of two classes.
    for (QWidget* label : std::initializer_list<QWidget*>{m_error, m_nothingOpen, m_chain, m_atRisk, m_basis})
        body->addWidget(label);
    // Stays empty until a summary brings conflicts; setSummary adds the rows.
    m_conflictList = new QVBoxLayout;
    m_conflictList->setContentsMargins(0, 0, 0, 0);
    m_conflictList->setSpacing(4);
    body->addLayout(m_conflictList);
    // Must come last, since it touches all the labels made above. The default summary is empty, so
    // the panel starts hidden.
    setSummary(RoadmapSummary());
}

void RoadmapSummaryPanel::setSummary(const RoadmapSummary& summary)
{
    m_summary = summary;
    using Verdict = RoadmapSummary::Verdict;
    const bool dates = summary.verdict == Verdict::dates;
    m_verdictRow->setVisible(dates);
    m_doneBy->setText(summary.doneBy);
    m_otherLevels->setText(summary.otherLevels);
    m_error->setVisible(summary.verdict == Verdict::error);
    m_error->setText(summary.error);
    m_nothingOpen->setVisible(summary.verdict == Verdict::nothingOpen);
    // The chain and risk lines need both the dates verdict and some text. The text is set even on
    // a hidden label, which clears what an earlier summary left there.
    m_chain->setVisible(dates && !summary.chainLine.isEmpty());
    m_chain->setText(summary.chainLine);
    m_atRisk->setVisible(dates && !summary.atRiskLine.isEmpty());
    m_atRisk->setText(summary.atRiskLine);
    m_basis->setVisible(dates);
    m_basis->setText(summary.basisNote);

    // A row per line, kept from one summary to the next: a line that stayed
    // the same keeps its measure.
    while (m_conflictRows.size() > summary.conflictLines.size()) {
        // Deleting the row also deletes its icon and label, which are its children, and takes it
        // out of the layout. The label's pointer is therefore only dropped from its list, and must
        // be, or it would dangle.
        delete m_conflictRows.back();
        m_conflictRows.pop_back();
        m_conflictLabels.pop_back();
    }
    const QColor orange = colourOf(NamedColour::orange);
    // Only the difference is built: going from 2 conflicts to 3 adds one row and leaves the first
    // two widgets in place.
    while (m_conflictRows.size() < summary.conflictLines.size()) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* icon = new QLabel;
        icon->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"), orange, 12, devicePixelRatioF()));
        // Aligned to the top, so the icon stays beside the first line when the text takes two.
        layout->addWidget(icon, 0, Qt::AlignTop);
        ElidedNamesLabel* text = namesLabel(orange);
        layout->addWidget(text, 1);
        m_conflictList->addWidget(row);
        m_conflictRows.push_back(row);
        m_conflictLabels.push_back(text);
    }
    // Both lists now have as many entries as there are conflict lines, so the index holds for the
    // labels too.
    for (std::size_t i = 0; i < summary.conflictLines.size(); ++i)
        m_conflictLabels[i]->setText(summary.conflictLines[i]);
    // Done last, so the panel appears with its texts already in place.
    setVisible(!summary.isEmpty());
}

// Built from the summary because the labels may cut the names. An empty summary gives no lines, as
// the panel is hidden then.
QStringList RoadmapSummaryPanel::shownLines() const
{
    QStringList lines;
    if (m_summary.isEmpty())
        return lines;
    using Verdict = RoadmapSummary::Verdict;
    switch (m_summary.verdict) {
    case Verdict::error:
        lines.append(m_summary.error);
        break;
    case Verdict::nothingOpen:
        lines.append(m_nothingOpen->text());
        break;
    case Verdict::dates:
        lines.append(QStringLiteral("All open work done by ") + m_summary.doneBy + QStringLiteral(" (85% sure) ")
                     + m_summary.otherLevels);
        // Empty lines are left out, just as their labels are hidden.
        for (const QString& line : {m_summary.chainLine.text(), m_summary.atRiskLine.text(), m_summary.basisNote})
            if (!line.isEmpty())
                lines.append(line);
        break;
    // Reached only when there are conflicts, which are added below for every verdict.
    case Verdict::none:
        break;
    }
    for (const NamedText& line : m_summary.conflictLines)
        lines.append(line.text());
    return lines;
}
