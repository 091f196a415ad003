#include <gtest/gtest.h>

#include <cstring>

#include "Model/CoreVersion.h"

TEST(CoreVersion, SchemaVersionIsOnePointZero)
{
    EXPECT_STREQ(Core::schemaVersion, "1.0.0");
}
