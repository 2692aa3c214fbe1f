/*
 * Makes, loads and releases what a level frame draws with: sheets from the level's blocks and the
 * panel, two radial profiles, menu art from the archive, the briefing text and the craft's speed
 * memory. ReleaseLevelTextures frees these sheets along with the map, darkness and scene sheets.
 */
#include "Flow/Level/Frame/LevelArt.h"

#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/Inventory/BoundKeyText.h"
#include "Flow/Level/LevelState.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Text/LocalisedText.h"
#include "Resources/Values/ValueParsers.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* CursorFile = "common\\data\\menu\\cursor.gaf";
constexpr const char* PauseFile = "common\\data\\menu\\pause.gaf";
constexpr const char* FailedFile = "common\\data\\extra\\failed.gaf";

float HaloProfile(float Distance)
{
    // Falls from 1 at the centre to 0 at the rim and beyond: distance 0.5 gives 0.25.
    const float Rest = std::max(1.0f - Distance, 0.0f);
    return Rest * Rest;
}

float DarknessEdgeProfile(float Distance)
{
    // Zero inside 0.75, rising to 1 at 1.4: distance 1.075 gives an edge of 0.5, so 0.25.
    const float Edge = std::clamp((Distance - 0.75f) / 0.65f, 0.0f, 1.0f);
    return Edge * Edge;
}

void Release(FRenderer& Renderer, FSpriteSheet& Sheet)
{
    // Sheets never given a texture are skipped.
    if (Sheet.Texture != NoTexture)
    {
        Renderer.ReleaseSheet(Sheet);
    }
}

void Release(FRenderer& Renderer, std::optional<FSpriteSheet>& Sheet)
{
    if (Sheet)
    {
        Release(Renderer, *Sheet);
        // Resetting the optional makes a second release of it do nothing.
        Sheet.reset();
    }
}
} // namespace

void MakeLevelSheets(FLevelFrame& Frame, FLevelState& State, FRenderer& Renderer)
{
    FLevelSheets& Sheets = Frame.Sheets;
    Sheets.Terrain = Renderer.CreateSpriteSheet(State.Level.Blocks);
    Sheets.Panel = MakePanelSheets(Renderer, Frame.Panel);
    Sheets.Halo = Renderer.CreateRadialSheet(HaloProfile);
    Sheets.DarknessEdge = Renderer.CreateRadialSheet(DarknessEdgeProfile);
}

void LoadLevelArt(FLevelFrame& Frame, const FResourceArchive& Archive)
{
    Frame.CursorArt = LoadGafSprites(Archive, CursorFile);
    if (Frame.CursorArt && !Frame.CursorArt->Animations.empty())
    {
        // The pointer animates the cursor art's first animation, and exists only when there is
        // one.
        Frame.Pointer.emplace(Frame.CursorArt->Animations[0]);
    }
    Frame.PauseArt = LoadGafSprites(Archive, PauseFile);
    Frame.FailedArt = LoadGafSprites(Archive, FailedFile);
}

void ReadBriefing(FLevelState& State, const FResourceArchive& Archive, const FBindingTable& Bindings)
{
    // With LevelPath "a" and language code "en" the path is "a-en.txt"; a missing file leaves the
    // briefing as it was.
    const std::string Path = State.LevelPath + "-" + std::string(LanguageCode()) + ".txt";
    if (const std::optional<std::vector<uint8_t>> Bytes = Archive.Read(Path))
    {
        const std::string_view Text(reinterpret_cast<const char*>(Bytes->data()), Bytes->size());
        State.Briefing = BindKeyNamesInText(Text, Bindings);
    }
}

void RememberCraftSpeed(FLevelFrame& Frame, const FLevelState& State)
{
    const FLevelPlayer& Local = State.Players.front();
    const std::optional<FMotionProperties>& Props = Local.MotionProperties;
    Frame.FullSpeed = Props ? Props->SpeedMax : 0.0f;
    Frame.NormalTurnTime = Props ? Props->TurnTimeout : 0;
    if (Local.HasPlacedObject())
    {
        if (const FBlock* Class = State.Level.FindClass(Local.PlacedObject().ClassName))
        {
            const std::optional<float> Turn = ParseFloat(Class->Get("Turn-timeout"));
            // The class's Turn-timeout replaces the motion properties' value; an unparsable or
            // infinite value gives 0, not the earlier value.
            Frame.NormalTurnTime = Turn && std::isfinite(*Turn) ? int32_t(*Turn) : 0;
        }
    }
}

void ReleaseLevelTextures(FLevelFrame& Frame, FLevelState& State, FRenderer& Renderer)
{
    FLevelSheets& Sheets = Frame.Sheets;
    ReleaseMapPicture(Frame.Map, Renderer);
    ReleaseDarkness(Frame.Darkness, Renderer);
    for (std::optional<FSpriteSheet>* Sheet :
         {&Sheets.Failed, &Sheets.Pause, &Sheets.Cursor, &Sheets.White, &Sheets.Ring})
    {
        Release(Renderer, *Sheet);
    }
    Release(Renderer, Sheets.DarknessEdge);
    Release(Renderer, Sheets.Halo);
    for (FSpriteSheet& Sheet : Sheets.Panel.Sheets)
    {
        Release(Renderer, Sheet);
    }
    Release(Renderer, Sheets.Terrain);
    for (FSpriteSheet& Sheet : State.Scene.Sheets)
    {
        Release(Renderer, Sheet);
    }
}
