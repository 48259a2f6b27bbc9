#include "widgets/NumEditValues.h"

#include <gtest/gtest.h>

TEST(NumEditValues, Placeholder) { EXPECT_EQ(NumEditClampPrecision(9), 6); }
