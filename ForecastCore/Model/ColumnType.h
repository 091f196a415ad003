#pragma once

#include <QString>

#include <array>
#include <optional>

// What a ticket in a board column means for its flow: not started, being worked
// on, or finished. The type, never the column's name, drives the flow rules.
enum class ColumnType { backlog, inProgress, done };

inline constexpr std::array<ColumnType, 3> allColumnTypes = {ColumnType::backlog, ColumnType::inProgress,
                                                             ColumnType::done};

// The stored text: the type's only textual form ("backlog", "in_progress", "done").
// The views word the types for the user themselves.
QString rawValue(ColumnType type);

// Exactly one of the three stored texts (same case, no trimming), or nothing.
std::optional<ColumnType> columnTypeFromRawValue(const QString& text);

// Reads a stored type text without ever failing: only "in_progress" and "done"
// name those types, every other text (unknown, other case, empty) is a backlog
// column, so a damaged store still shows a usable board.
ColumnType columnTypeFromStored(const QString& stored);
