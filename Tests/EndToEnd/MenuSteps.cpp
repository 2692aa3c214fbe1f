/*
 * Sends input to the game's window and waits, up to 30 seconds, for the matching reference picture
 * before each next input, so no key or click lands on a page that has not yet shown.
 */
#include "MenuSteps.h"

#include "ScreenPictures.h"

#include <gtest/gtest.h>

namespace EndToEnd
{
using namespace std::chrono_literals;

void OpenPauseMenu(FGameProcess& Process, const std::string& Window, const char* PausePicture)
{
    ASSERT_TRUE(Process.Tap(Window, "Escape"));
    ASSERT_TRUE(Process.Point(Window, 100, 400));
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, PausePicture, MenuPageShare, 30s));
}

void ExitThroughQuestion(FGameProcess& Process, const std::string& Window)
{
    ASSERT_TRUE(Process.Point(Window, 300, 300));
    ASSERT_TRUE(Process.Tap(Window, "Escape"));
    ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "ExitQuestion", MenuPageShare, 30s));
    ASSERT_TRUE(Process.Click(Window, 320, 116));
    // Empty when the game has not ended within 60 seconds; otherwise it holds the game's exit
    // status.
    const std::optional<int> Status = Process.Wait(60s);
    ASSERT_TRUE(Status) << "the main menu did not end the game";
    EXPECT_EQ(*Status, 0) << Process.Error();
}
} // namespace EndToEnd
