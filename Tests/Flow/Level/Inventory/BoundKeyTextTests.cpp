// Help texts that describe the classic controls, rewritten for the
// player's bindings.

#include "Flow/Level/Inventory/BoundKeyText.h"

#include "Flow/Level/Frame/LevelArt.h"
#include "Flow/Level/LevelState.h"
#include "Support/ArchiveBuilder.h"

#include <gtest/gtest.h>

namespace
{
// Two blocks of three lines, Fire with CRLF endings and Move with LF, split by a blank CRLF line
// and followed by a closing line; each rewritten line must keep its own ending.
const std::string Help = "Controls\n"
                         "Fire\t\tKeyboard : Space key\r\n"
                         "\t\tMouse    : Left button\r\n"
                         "\t\tJoyPad   : Button 1\r\n"
                         "\r\n"
                         "Move\t\tKeyboard : Arrows\n"
                         "\t\tMouse    : Move\n"
                         "\t\tJoyPad   : Pad\n"
                         "Good luck.";

FBindingTable Classic()
{
    // One binding set each for keyboard, mouse and joypad; the classic keyboard set is the one the
    // text already describes, so this table must leave the text unchanged.
    return {{ClassicKeyboardBindings, DefaultMouseBindings, DefaultJoypadBindings}};
}

TEST(BoundKeyText, ClassicBindingsLeaveTheTextAndOthersRewriteTheirLines)
{
    EXPECT_EQ(BindKeyNamesInText(Help, Classic()), Help);
    // Under the default table only the keyboard lines change: Fire names the left mouse button,
    // and Move names its four bound keys in order, with the Shift combinations. The mouse line
    // stays because its set is the default one, and the closing line is untouched.
    const std::string Rewritten = BindKeyNamesInText(Help, DefaultBindingTable());
    EXPECT_NE(Rewritten.find("Keyboard : MOUSE LEFT BUTTON\r\n"), std::string::npos) << Rewritten;
    EXPECT_NE(Rewritten.find("Keyboard : W, S, LEFT SHIFT + A, LEFT SHIFT + D\n"), std::string::npos) << Rewritten;
    EXPECT_NE(Rewritten.find("Mouse    : Left button\r\n"), std::string::npos) << "the mouse set is the default";
    EXPECT_TRUE(Rewritten.ends_with("JoyPad   : Pad\nGood luck."));
}

// The level reads its briefing with the player's bindings: Fire moved to
// the left Ctrl key is what the page names.
TEST(BoundKeyText, ALevelsBriefingNamesTheKeyThePlayerBound)
{
    const FResourceArchive Archive = Fixture::FArchiveBuilder().Add("cave\\t1c1-en.txt", Help).Open();
    FLevelState State;
    State.LevelPath = "cave\\t1c1";
    FBindingTable Bindings = Classic();
    // The briefing entry is the level path with "-en.txt" added; read with classic bindings, it
    // comes back unchanged.
    ReadBriefing(State, Archive, Bindings);
    EXPECT_EQ(State.Briefing, Help);
    // Sets[0] is the keyboard set; the Fire binding {34, 0} is named LEFT CTRL on the page.
    Bindings.Sets[0][size_t(EAction::Fire)] = {34, 0};
    ReadBriefing(State, Archive, Bindings);
    EXPECT_NE(State.Briefing.find("Fire\t\tKeyboard : LEFT CTRL\r\n"), std::string::npos) << State.Briefing;
}

TEST(BoundKeyText, AnythingButTwoBlocksOfThreeIsLeftAlone)
{
    // Only exactly two blocks of three "name : value" lines are rewritten. One block, three
    // blocks, a four-line first block and the empty string all come back as given.
    const std::string OneBlock = "a : 1\nb : 2\nc : 3\n";
    const std::string ThreeBlocks = OneBlock + "\n" + OneBlock + "\n" + OneBlock;
    const std::string FourLines = "a : 1\nb : 2\nc : 3\nd : 4\n\n" + OneBlock;
    for (const std::string& Text : {OneBlock, ThreeBlocks, FourLines, std::string()})
    {
        EXPECT_EQ(BindKeyNamesInText(Text, DefaultBindingTable()), Text);
    }
}
} // namespace
