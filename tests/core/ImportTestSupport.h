#pragma once

// Helpers of the ticket import tests.

#include "Formats/ISODateTime.h"
#include "Formats/TicketCSV.h"
#include "Model/Instant.h"

#include <QString>

#include <gtest/gtest.h>

#include "TestData.h"

// The instant of an ISO 8601 text the test knows to be valid.
inline Instant utc(const char* text) { return *ISODateTime::parse(QString::fromLatin1(text)); }

inline ImportIssue warningOn(qsizetype row, const QString& message) { return {row, message, false}; }
inline ImportIssue errorOn(qsizetype row, const QString& message) { return {row, message, true}; }
