#pragma once

#include "Model/ColumnType.h"

#include <QList>
#include <QString>

#include <optional>

// A column to be created with a new project.
struct ColumnTemplate {
    QString name; // before trimming
    ColumnType type = ColumnType::backlog;
    std::optional<qint64> wipLimit; // absent: no limit

    friend bool operator==(const ColumnTemplate&, const ColumnTemplate&) = default;

    // Backlog, To Do, In Progress (limit 5), Review (limit 3), Done.
    static QList<ColumnTemplate> standard();
};
