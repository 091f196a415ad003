#pragma once

#include "Board/TicketTable.h"
#include "Board/TicketTableModel.h"
#include "Model/Models.h"

#include <QHeaderView>
#include <QStringList>
#include <QTest>

// Clicks the header of the column showing `field`, as a user would.
inline void clickHeader(TicketTable* table, TicketField field)
{
    QHeaderView* header = table->horizontalHeader();
    const int column = table->ticketModel()->column(field);
    const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
}

// The texts of one column, top to bottom.
inline QStringList columnTexts(const TicketTable* table, TicketField field)
{
    QStringList texts;
    const TicketTableModel* model = table->ticketModel();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->text(row, field);
    return texts;
}

// The centre of a cell in viewport coordinates.
inline QPoint cellCentre(const TicketTable* table, int row, TicketField field)
{
    return table->visualRect(table->ticketModel()->index(row, table->ticketModel()->column(field))).center();
}
