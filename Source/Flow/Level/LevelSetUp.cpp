/*
 * Builds an FLevelState for a fresh level, a saved session or a level entered by lift. SetUpLevel
 * runs the steps in a fixed order: settings, level or save text, difficulty table, local player
 * record, scene, objects and mechanisms, and starting player state. Then come the craft and the
 * world when a placed craft can move, followed by the level-start session, the saving plots, and
 * the camera, lights and fades. Carried and saved input override fresh values at set points.
 * SpawnRemotePlayer adds co-op craft records to the same queue.
 */
#include "Flow/Level/LevelState.h"

#include "Coop/Adapters/CoopStrength.h"
#include "Core/Directions.h"
#include "Game/Build/Generator.h"
#include "Game/Build/WorldBuild.h"
#include "Game/Combat/Weapons.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Physics/Motion.h"
#include "Game/Pickups/Surprise.h"
#include "Game/State/ObjectBuild.h"
#include "Profile/Sessions/LevelText/SessionLevel.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Values/ValueParsers.h"
#include "Services/ProcessGlobals.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Path of the difficulty table in the archive, read only when no user settings are given.
constexpr std::string_view DifficultyFile = "common\\difficulty.3dc";

// A missing file gives the default table.
FDifficulty LoadDifficultyTable(const FResourceArchive& Archive)
{
    const std::optional<std::vector<uint8_t>> Bytes = Archive.Read(DifficultyFile);
    if (!Bytes)
    {
        return DefaultDifficulty();
    }
    return ReadDifficulty(std::string_view(reinterpret_cast<const char*>(Bytes->data()), Bytes->size()));
}

// A carried craft keeps its state, but absorption, weight and shield step come from the new
// level's placed craft. Without a carried craft the state is built fresh, or left default when
// there is no placed craft.
FPlayerState StartingPlayerState(const FLevelSetUpInput& Input, FLevelPlayer& Player)
{
    if (Input.Carried)
    {
        FPlayerState State = Input.Carried->State;
        if (Player.HasPlacedObject())
        {
            const FPlayerState Fresh = BuildPlayerState(Player.PlacedObject());
            State.Absorption = Fresh.Absorption;
            State.Weight = Fresh.Weight;
            State.ShieldUpStep = Fresh.ShieldUpStep;
        }
        return State;
    }
    return Player.HasPlacedObject() ? BuildPlayerState(Player.PlacedObject()) : FPlayerState{};
}

// Motion properties, motion state and terrain; false when the craft cannot
// be controlled.
bool SetUpCraft(FLevelState& State, const FLevelSetUpInput& Input)
{
    // Callers check HasPlacedObject first; PlacedObject itself does no bounds check.
    FLevelPlayer& Player = State.Local();
    FPlacedObject& Placed = Player.PlacedObject();
    std::expected<FMotionProperties, std::string> Props = ParsePlacedMotionProperties(Placed);
    std::expected<FTerrainCollision, std::string> Terrain = BuildTerrainCollision(State.Level);
    // Both motion properties and terrain are needed. When both fail, the message shows the
    // properties' error.
    if (!Props || !Terrain)
    {
        std::fprintf(stderr, "Player is not controllable: %s\n", (!Props ? Props.error() : Terrain.error()).c_str());
        return false;
    }
    Player.MotionProperties = *Props;
    // A start position moves the placed craft only on a fresh entry and only with finite
    // coordinates.
    if (Input.StartPosition && !Input.Carried && std::isfinite(Input.StartPosition->X) &&
        std::isfinite(Input.StartPosition->Y))
    {
        Placed.X = Input.StartPosition->X;
        Placed.Y = Input.StartPosition->Y;
    }
    FMotionState Motion = MakeMotionState(Placed, *Props);
    // A carried craft keeps its motion, except the positions, which come from the new placement,
    // and the inertia, which is zeroed.
    if (Input.Carried)
    {
        FMotionState Carried = Input.Carried->Motion;
        Carried.Position = Motion.Position;
        Carried.PrevPosition = Motion.PrevPosition;
        Carried.WorldPosition = Motion.WorldPosition;
        Carried.Inertia = {};
        Motion = Carried;
    }
    Player.Motion = Motion;
    State.Terrain = std::move(*Terrain);
    return true;
}

// Needs State.World. Restores time, scores, money and the saved weapon, then hands back the items
// the local craft carried: keys go into the inventory and surprises are resumed. Messages from
// these calls go into a scratch list that is dropped.
void ApplySavedSession(FLevelState& State, const FSession& Session,
                       const std::vector<std::vector<uint64_t>>& CarriedItems)
{
    FWorld& World = *State.World;
    FLevelPlayer& Player = State.Local();
    World.Time = static_cast<int32_t>(Session.PlayTimeMs);
    Player.State.Hits = Session.Hits;
    Player.State.Misses = Session.Misses;
    Player.State.Killed = Session.Killed;
    Player.State.MoneyEarned = static_cast<float>(Session.Money);
    Player.State.Cash = static_cast<float>(Session.Cash);
    FMessageList Scratch;
    // Weapon is a 1-based slot number; an out-of-range value leaves the current weapon.
    if (Session.Weapon >= 1 && Session.Weapon <= World.SlotWeapons.size())
    {
        SelectWeapon(World, Session.Weapon, Player.State, Scratch);
    }
    // Carried items are looked up by the craft's placed index; without an index, or with one past
    // the table, nothing is carried.
    if (!Player.PlacedIndex || *Player.PlacedIndex >= CarriedItems.size())
    {
        return;
    }
    for (const uint64_t ItemIndex : CarriedItems[*Player.PlacedIndex])
    {
        // Items that do not parse are skipped.
        const std::optional<FItem> Item = ParseItem(State.Level, ItemIndex);
        if (!Item)
        {
            continue;
        }
        if (Item->Key)
        {
            Player.State.Inventory.push_back(*Item->Key);
        }
        else if (Item->SurpriseType != 0)
        {
            ResumeSurprise(World, Player.State, Item->SurpriseType, State.Level.PlacedObjects[ItemIndex], Scratch);
        }
    }
}

// Loads ahead the GAFs of FX classes and animated scenery, and those of prototypes named by ammo
// classes and by the creations of ammo and FX classes. A scenery failure is silent; other failures
// print a line and loading goes on. Names without a prototype are skipped.
void PreloadWorldGafs(FLevelState& State, FRenderer& Renderer, const FResourceArchive& Archive)
{
    FWorld& World = *State.World;
    for (const FFxClass& Fx : World.FxClasses)
    {
        if (!Fx.GafPath.empty() && !State.Scene.FindOrLoadGaf(Archive, Renderer, Fx.GafPath))
        {
            std::fprintf(stderr, "Cannot decode FX GAF %s\n", Fx.GafPath.c_str());
        }
    }
    for (const FAnimatedScenery& Scenery : World.AnimatedScenery)
    {
        State.Scene.FindOrLoadGaf(Archive, Renderer, Scenery.GafPath);
    }
    std::vector<std::string> Names;
    for (const FAmmoClass& Ammo : World.AmmoClasses)
    {
        Names.push_back(Ammo.Name);
        for (const FCreateSpec& Create : Ammo.Creates)
        {
            Names.push_back(Create.Name);
        }
    }
    for (const FFxClass& Fx : World.FxClasses)
    {
        for (const FCreateSpec& Create : Fx.Creates)
        {
            Names.push_back(Create.Name);
        }
    }
    for (const std::string& Name : Names)
    {
        const auto Prototype = State.Level.Prototypes.find(Name);
        if (Prototype == State.Level.Prototypes.end())
        {
            continue;
        }
        // Both the sprite GAF and the shadow GAF of each prototype are loaded; empty paths are
        // skipped.
        for (const std::string* Path : {&Prototype->second.GafPath, &Prototype->second.ShadowGafPath})
        {
            if (!Path->empty() && !State.Scene.FindOrLoadGaf(Archive, Renderer, *Path))
            {
                std::fprintf(stderr, "Cannot decode GAF %s\n", Path->c_str());
            }
        }
    }
}

// On failure State.World stays empty and the level runs without a world.
void SetUpWorld(FLevelState& State, FRenderer& Renderer, const FResourceArchive& Archive, const FLevelSetUpInput& Input,
                const std::vector<std::vector<uint64_t>>& CarriedItems)
{
    FLevelPlayer& Player = State.Local();
    std::expected<FWorld, std::string> World =
        BuildWorld(State.Level, Player.PlacedObject(), Archive, State.Objects, Input.bDemo);
    if (!World)
    {
        std::fprintf(stderr, "Player cannot fire: %s\n", World.error().c_str());
        return;
    }
    State.World = std::move(*World);
    FWorld& W = *State.World;
    CopyDisplayFlags(W, State.Settings);
    // Difficulty is applied before the world's weapons are copied into the player.
    ApplyDifficulty(CurrentDifficultyRow(State), W, State.Objects, Player.State, true);
    Player.State.Weapons = W.PlayerWeapons;
    // Views are built here, so generators are marked against the crafts present now, before any
    // dummy or partner is spawned.
    const std::vector<FPlayerView> Views = BuildPlayerRefs(State.Players, State.Settings.SessionName, bCoopClient != 0);
    MarkBlockedGenerators(State.Level, State.Objects, Views);
    // Later steps override earlier ones: the carried world time, then the saved play time, then
    // the demo start time. Example: a demo entered by lift starts at DemoStartTimeMs.
    if (Input.Carried)
    {
        W.Time = static_cast<int32_t>(Input.Carried->WorldTimeMs);
        RestoreCarriedWeapons(Player.State, Input.Carried->Weapons, W);
    }
    if (Input.Saved)
    {
        ApplySavedSession(State, *Input.Saved, CarriedItems);
    }
    if (Input.bDemo)
    {
        W.Time = static_cast<int32_t>(Input.DemoStartTimeMs);
    }
    // Fills every ammunition entry to its maximum, unlike ApplyCheats, which refills only entries
    // already held.
    if (Input.Cheats.bAllWeapons && !Input.bDemo)
    {
        for (FAmmoEntry& Entry : Player.State.Ammo)
        {
            Entry.Count = Entry.Max;
        }
    }
    if (Input.Cheats.bCoopDummy && !Input.bDemo && !Input.bLink)
    {
        const FPlacedObject& Placed = Player.PlacedObject();
        // The dummy is placed 64 units to the right of the local craft, and only outside demos and
        // links.
        SpawnRemotePlayer(State, 4, "Dummy", {Placed.X + 64.0f, Placed.Y});
    }
    if (Input.bLink && State.Hooks.SetUpPartners)
    {
        State.Hooks.SetUpPartners(State);
    }
    // Counted after the dummy and partner set-up, so their active crafts raise the count.
    const size_t Active = static_cast<size_t>(
        std::ranges::count_if(State.Players, [](const FLevelPlayer& Each) { return Each.IsActive(); }));
    ScaleForPlayerCount(Active, State.StrengthFactor, State.Objects);
    PreloadWorldGafs(State, Renderer, Archive);
}

// No level-start save is written when resuming a save, in a demo or on a co-op client.
void WriteLevelStartSession(FLevelState& State, const FLevelSetUpInput& Input)
{
    if (Input.Saved || Input.bDemo || bCoopClient)
    {
        return;
    }
    const FSessionSave Save = SnapshotSession(State);
    // Only a written session becomes current: a later retry reads it back.
    if (WriteSessionOrWarn(State, Save, true))
    {
        State.CurrentSession = Save.Session;
        State.CurrentSession->Folder = DefaultSessionFolder(State.Settings.PlayerFolder);
    }
}

// IsLight marks placed objects whose class has a non-zero Is-light value. Fades start at 50 for
// each placed object and at 0 for invisible objects; objects whose placed index is out of range
// are ignored.
void MarkLightsAndFades(FLevelState& State)
{
    const size_t Count = State.Level.PlacedObjects.size();
    State.IsLight.assign(Count, false);
    State.FadeValues.assign(Count, 50);
    for (size_t I = 0; I < Count; ++I)
    {
        const std::optional<float> Light = ParseFloat(State.Level.PlacedObjects[I].Class.Get("Is-light"));
        State.IsLight[I] = Light && *Light != 0.0f;
    }
    for (const FObject& Object : State.Objects)
    {
        if (Object.bInvisible && Object.PlacedIndex < Count)
        {
            State.FadeValues[Object.PlacedIndex] = 0;
        }
    }
}
} // namespace

// Adds a co-op craft of the local craft's class at a position. Returns null without a local placed
// craft, without a world, or when the object cannot be spawned. When the class's motion properties
// do not parse, the record is still added but stays inactive. The returned pointer stays valid
// while the record is kept, since appending to a deque does not move existing elements.
FLevelPlayer* SpawnRemotePlayer(FLevelState& State, uint8_t Number, std::string Name, FVector2 Position)
{
    FLevelPlayer& Local = State.Local();
    if (!Local.HasPlacedObject() || !State.World)
    {
        return nullptr;
    }
    const std::optional<size_t> Index =
        SpawnPlacedObject(State.Level, Local.PlacedObject().ClassName, Position.X, Position.Y);
    if (!Index)
    {
        return nullptr;
    }
    FLevelPlayer& Player = State.Players.emplace_back();
    Player.PlacedList = &State.Level.PlacedObjects;
    Player.PlacedIndex = *Index;
    // ObjectId is the placed index, as it is for the local craft.
    Player.ObjectId = *Index;
    Player.Name = std::move(Name);
    Player.PlayerNumber = Number;
    // The class's own values: the local craft's may be slowed by its speed
    // toggle.
    FPlacedObject& Placed = State.Level.PlacedObjects[*Index];
    if (std::expected<FMotionProperties, std::string> Props = ParsePlacedMotionProperties(Placed))
    {
        Player.MotionProperties = *Props;
        Player.Motion = MakeMotionState(Placed, *Props);
        Player.State = BuildPlayerState(Placed);
        ApplyDifficulty(CurrentDifficultyRow(State), *State.World, {}, Player.State, true);
        Player.State.Weapons = State.World->PlayerWeapons;
    }
    State.World->NewPlacedObjects.push_back(*Index);
    return &Player;
}

namespace
{
// The saved level text, the loaded level and the items its objects carry.
std::expected<std::vector<std::vector<uint64_t>>, std::string> LoadLevelOrSave(FLevelState& State,
                                                                               const FResourceArchive& Archive,
                                                                               const FLevelSetUpInput& Input)
{
    // A save's level text is read from its folder and handed to LoadLevel as a view; a fresh level
    // passes no view.
    std::optional<std::string> SavedText;
    if (Input.Saved)
    {
        const std::optional<std::vector<uint8_t>> Bytes = ReadSessionLevel(*Input.Saved);
        if (!Bytes)
        {
            return std::unexpected(fmt::format("Cannot read the session in {}", Input.Saved->Folder.string()));
        }
        SavedText.emplace(Bytes->begin(), Bytes->end());
    }
    std::optional<std::string_view> SavedView;
    if (SavedText)
    {
        SavedView = *SavedText;
    }
    std::expected<FLevel, std::string> Level = LoadLevel(Archive, Input.LevelPath, SavedView);
    if (!Level)
    {
        return std::unexpected("Cannot load level: " + Level.error());
    }
    State.Level = std::move(*Level);
    std::vector<std::vector<uint64_t>> CarriedItems;
    if (Input.Saved)
    {
        CarriedItems = AttachCarriedItems(State.Level);
    }
    // A level difficulty in 0..3 overrides both the level settings and the user settings; other
    // values are ignored.
    if (State.Level.Difficulty && *State.Level.Difficulty >= 0 && *State.Level.Difficulty <= 3)
    {
        State.Settings.DifficultyLevel = static_cast<uint32_t>(*State.Level.Difficulty);
        if (State.UserSettings)
        {
            State.UserSettings->DifficultyLevel = State.Settings.DifficultyLevel;
        }
    }
    return CarriedItems;
}

// The start object's index becomes ObjectId. Without a start, the count of placed objects is used,
// a value no placed index reaches. A carried craft's placed object replaces the start object but
// keeps the start coordinates.
void CreateLocalPlayer(FLevelState& State, const FLevelSetUpInput& Input)
{
    FLevelPlayer& Player = State.Players.emplace_back();
    Player.PlacedList = &State.Level.PlacedObjects;
    Player.PlacedIndex = FindPlayerStart(State.Level);
    Player.ObjectId = Player.PlacedIndex.value_or(State.Level.PlacedObjects.size());
    if (Input.Carried && !Input.Carried->Placed.ClassName.empty() && Player.HasPlacedObject())
    {
        FPlacedObject& Placed = Player.PlacedObject();
        const float X = Placed.X;
        const float Y = Placed.Y;
        Placed = Input.Carried->Placed;
        Placed.X = X;
        Placed.Y = Y;
    }
}

// Objects come first because leg animations and scene animators are built from them. When lifts
// and gates fail to parse, the level goes on without them.
void BuildObjectsAndMechanisms(FLevelState& State, const FResourceArchive& Archive)
{
    State.Objects = BuildAllObjects(State.Level);
    State.Items = BuildItems(State.Level);
    State.Legs = StartAllLegAnimations(State.Objects, State.Level.PlacedObjects, State.Scene);
    State.Animators = CollectSceneAnimators(State.Scene, State.Level, State.Legs);
    if (auto Lifts = ParseLiftsAndGates(State.Level, Archive, State.Objects))
    {
        State.Lifts = std::move(*Lifts);
    }
    else
    {
        std::fprintf(stderr, "Gates and lifts stay still: %s\n", Lifts.error().c_str());
    }
}

// The camera, the start line, the fades and what the screen starts with.
void FinishSetUp(FLevelState& State, const FLevelSetUpInput& Input)
{
    FLevelPlayer& Player = State.Local();
    if (Player.HasPlacedObject())
    {
        // Centres the camera horizontally on the craft and places its top 240 units above the
        // craft.
        State.CameraX = Player.PlacedObject().X - State.ViewWidth * 0.5;
        State.CameraY = Player.PlacedObject().Y - 240.0;
    }
    if (Player.Motion)
    {
        State.RespawnPoint = Player.Motion->Position;
    }
    std::printf("%s: %s, %zu objects, %zu sprite parts\n", State.LevelPath.c_str(), State.Level.Name.c_str(),
                State.Level.PlacedObjects.size(), State.Scene.Sprites.size());
    std::fflush(stdout);
    // Arriving by lift fades in.
    State.EntryFadeStep = Input.Carried ? 0 : 5;
    MarkLightsAndFades(State);
}
} // namespace

// Fails only when the level or save cannot be loaded or the scene cannot be built. A craft or
// world that fails leaves a playable level without them.
std::expected<std::unique_ptr<FLevelState>, std::string> SetUpLevel(FRenderer& Renderer,
                                                                    const FResourceArchive& Archive,
                                                                    FLevelSetUpInput Input)
{
    auto State = std::make_unique<FLevelState>();
    // User settings, when given, win over the plain level settings and also supply the difficulty
    // table.
    State->Settings = Input.UserSettings ? LevelSettingsFrom(*Input.UserSettings) : Input.Settings;
    State->UserSettings = Input.UserSettings;
    State->LevelPath = Input.LevelPath;
    State->Cheats = Input.Cheats;
    State->bDemo = Input.bDemo;
    State->bLink = Input.bLink;
    State->Renderer = &Renderer;
    State->Archive = &Archive;
    State->Hooks = std::move(Input.Hooks);

    std::expected<std::vector<std::vector<uint64_t>>, std::string> CarriedItems =
        LoadLevelOrSave(*State, Archive, Input);
    if (!CarriedItems)
    {
        return std::unexpected(CarriedItems.error());
    }
    State->Difficulty =
        Input.UserSettings ? FDifficulty{Input.UserSettings->Difficulties, 1} : LoadDifficultyTable(Archive);
    CreateLocalPlayer(*State, Input);
    std::expected<FLevelScene, std::string> Scene = BuildLevelScene(Archive, Renderer, State->Level);
    if (!Scene)
    {
        return std::unexpected(Scene.error());
    }
    State->Scene = std::move(*Scene);
    State->ViewWidth = Input.bDemo ? 640.0f : Input.ViewWidth;
    State->SubStepMs = Input.SubStepMs;
    BuildObjectsAndMechanisms(*State, Archive);
    FLevelPlayer& Player = State->Local();
    // Runs after the objects are built and before the craft set-up, which copies weapons into this
    // state.
    Player.State = StartingPlayerState(Input, Player);

    // Without a placed craft, or with one that cannot move, steps through
    // the world are left out and the level runs with a free camera; a craft
    // that cannot fire runs without a world. The later steps run either way.
    if (Player.HasPlacedObject() && SetUpCraft(*State, Input))
    {
        SetUpWorld(*State, Renderer, Archive, Input, *CarriedItems);
    }
    WriteLevelStartSession(*State, Input);
    State->SavingPlots = ParseSavingPlots(State->Level);
    // A save made on a plot does not save again when the level restarts on it.
    State->Saving.bDone = Input.Saved && Input.Saved->Folder.filename() != "default";
    // The craft starts counted as on a saving zone exactly when the save counts as done. Example:
    // a save in the default folder gives false for both.
    State->Saving.bOnZone = State->Saving.bDone;
    FinishSetUp(*State, Input);
    return State;
}

void CopyDisplayFlags(FWorld& World, const FLevelSettings& Settings)
{
    World.bShadow = Settings.bShadow;
    World.bReactorFx = Settings.bReactorFx;
    World.bHudGreenInfo = Settings.bHudGreenInfo;
    World.bTranslucentPanel = Settings.bTranslucentPanel;
    World.bTvBorders = Settings.bTvBorders;
    World.bLowDetails = Settings.bLowDetails;
    World.bGammaFx = Settings.bGammaFx;
}

// The difficulty level is clamped to the last row: level 3 with two rows picks row 1.
const FDifficultyRow& CurrentDifficultyRow(const FLevelState& State)
{
    return State.Difficulty.Rows[std::min<size_t>(State.Settings.DifficultyLevel, State.Difficulty.Rows.size() - 1)];
}

FLevelSettings LevelSettingsFrom(const FSettings& Settings)
{
    const FDisplayFlags& Flags = Settings.DisplayFlags;
    FLevelSettings Level;
    // A difficulty above 3 is clamped to 3.
    Level.DifficultyLevel = static_cast<uint32_t>(std::min<uint64_t>(Settings.DifficultyLevel, 3));
    Level.bShadow = Flags[DisplayShadow];
    Level.bReactorFx = Flags[DisplayReactorFx];
    Level.bHudGreenInfo = Flags[DisplayHudGreenInfo];
    Level.bTranslucentPanel = Flags[DisplayTranslucentPanel];
    Level.bTvBorders = Flags[DisplayTvBorders];
    Level.bLowDetails = Flags[DisplayLowDetails];
    Level.bGammaFx = Flags[DisplayGammaFx];
    Level.bAbsoluteCommand = Settings.bAbsoluteCommand;
    Level.SessionName = Settings.SessionName;
    Level.PlayerFolder = Settings.PlayerFolder;
    return Level;
}
