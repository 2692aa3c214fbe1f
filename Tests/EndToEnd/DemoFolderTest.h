#pragma once

// A test of the real program on a fresh copy of the demo game folder, with
// the pointer where a new display puts it: the display serves every test in
// turn, and the first frame of a menu lights the line under the pointer.

#include "GameProcess.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace EndToEnd
{
class FDemoFolderTest : public ::testing::Test
{
protected:
    Fixture::FTempFolder Scratch;
    std::filesystem::path AppData = Scratch / "AppData";
    std::filesystem::path Game = Scratch / "Game";

    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under xvfb-run";
        WriteDemoGameFolder(Game);
        ASSERT_TRUE(CentrePointer());
    }
};
} // namespace EndToEnd
