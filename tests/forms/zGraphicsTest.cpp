#include "zGraphics.h"

#include <gtest/gtest.h>

TEST(GraphicsTest, Builds) { EXPECT_EQ(ScaleValue(21, 150), 32); }
