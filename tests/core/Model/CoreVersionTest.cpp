/*
 * Pins the schema version string, so changing it needs a matching edit here.
 */
#include "Model/CoreVersion.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(CoreVersion, SchemaVersionIsOnePointZero) { EXPECT_STREQ(Core::schemaVersion, "1.0.0"); }
