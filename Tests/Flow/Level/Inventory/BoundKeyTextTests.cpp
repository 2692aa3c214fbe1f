// Help texts that describe the classic controls, rewritten for the
// player's bindings.

#include "Flow/Level/Inventory/BoundKeyText.h"

#include <gtest/gtest.h>

namespace
{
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
    return {{ClassicKeyboardBindings, DefaultMouseBindings, DefaultJoypadBindings}};
}

TEST(BoundKeyText, ClassicBindingsLeaveTheTextAndOthersRewriteTheirLines)
{
    EXPECT_EQ(BindKeyNamesInText(Help, Classic()), Help);
    const std::string Rewritten = BindKeyNamesInText(Help, DefaultBindingTable());
    EXPECT_NE(Rewritten.find("Keyboard : MOUSE LEFT BUTTON\r\n"), std::string::npos) << Rewritten;
    EXPECT_NE(Rewritten.find("Keyboard : W, S, LEFT SHIFT + A, LEFT SHIFT + D\n"), std::string::npos) << Rewritten;
    EXPECT_NE(Rewritten.find("Mouse    : Left button\r\n"), std::string::npos) << "the mouse set is the default";
    EXPECT_TRUE(Rewritten.ends_with("JoyPad   : Pad\nGood luck."));
}

TEST(BoundKeyText, AnythingButTwoBlocksOfThreeIsLeftAlone)
{
    const std::string OneBlock = "a : 1\nb : 2\nc : 3\n";
    const std::string ThreeBlocks = OneBlock + "\n" + OneBlock + "\n" + OneBlock;
    const std::string FourLines = "a : 1\nb : 2\nc : 3\nd : 4\n\n" + OneBlock;
    for (const std::string& Text : {OneBlock, ThreeBlocks, FourLines, std::string()})
    {
        EXPECT_EQ(BindKeyNamesInText(Text, DefaultBindingTable()), Text);
    }
}
} // namespace
