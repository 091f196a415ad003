#include "Board/RowsShownNote.h"

#include "Kit/FormParts.h"
#include "Model/IntegerText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

RowsShownNote::RowsShownNote(QString items, qsizetype ceiling, Shown shown, QWidget* parent)
    : QWidget(parent),
      m_items(std::move(items)),
      m_shown(shown),
      m_ceiling(ceiling),
      m_limit(std::min(pageSize, ceiling))
{
    setObjectName(QStringLiteral("rowsShownNote"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_label = captionLabel(QString());
    m_label->setObjectName(QStringLiteral("rowsShownText"));
    m_more = new QPushButton(QStringLiteral("Show more"));
    m_more->setObjectName(QStringLiteral("showMoreRows"));
    // It acts at once and the editor stays: a click leaves the keyboard where it was.
    m_more->setFocusPolicy(Qt::TabFocus);
    connect(m_more, &QPushButton::clicked, this, [this] {
        m_limit = std::min(m_limit + pageSize, m_ceiling);
        emit moreShown();
    });
    row->addWidget(m_label, 1);
    row->addWidget(m_more, 0, Qt::AlignVCenter);
    hide();
}

QString RowsShownNote::sentence(Shown which, qsizetype shown, qsizetype total, const QString& items)
{
    const QString text = which == Shown::first ? QStringLiteral("Showing the first %1 of %2 %3.")
                                               : QStringLiteral("Showing the latest %1 of %2 %3.");
    return text.arg(plainIntegerText(shown), plainIntegerText(total), items);
}

void RowsShownNote::showFor(qsizetype total)
{
    const qsizetype shown = shownOf(total);
    setVisible(shown < total);
    if (shown >= total)
        return;
    m_label->setText(sentence(m_shown, shown, total, m_items));
    // Past the ceiling the store holds more than a ticket may: what is shown
    // is all the editor lays out.
    m_more->setVisible(shown < std::min(total, m_ceiling));
}
