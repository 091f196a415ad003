/*
 * Passes once Engine.h compiles and the test program links.
 */
#include <gtest/gtest.h>

#include "Engine.h"

TEST(Engine, Links)
{
    SUCCEED();
}
