/*
 * Runs the class library check and the data self-check, expecting both to succeed.
 */
#include "Resources/BlockText/ClassSelfCheck.h"

#include <gtest/gtest.h>

TEST(DataSelfCheck, PassesWithTheInheritanceAndReaderRules)
{
    EXPECT_TRUE(CheckClassLibrary());
    EXPECT_TRUE(RunDataSelfCheck());
}
