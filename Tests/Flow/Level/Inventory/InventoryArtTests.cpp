// The inventory screen's art: it needs the scroll arrows of v-bonus.gaf.

#include "Flow/Level/Inventory/InventoryScreen.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"

#include <gtest/gtest.h>

namespace
{
TEST(InventoryArt, WithoutTheArrowAnimationsThereIsNoScreen)
{
    // The demo folder's v-bonus.gaf holds fonts only, no animations.
    FResourceArchive Archive;
    ASSERT_TRUE(Archive.Open(DemoGameFolder() / "qz-data.rsc"));
    FRenderer Renderer;
    Renderer.StartRecording();
    EXPECT_FALSE(LoadInventoryArt(Archive, Renderer));
    EXPECT_EQ(Renderer.LiveTextureCount(), 0u) << "nothing is made for a screen that cannot show";
}
} // namespace
