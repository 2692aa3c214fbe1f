#include "Flow/Level/LevelState.h"

#include "Core/Directions.h"
#include "Game/Build/Generator.h"
#include "Game/Build/WorldBuild.h"
#include "Game/Combat/Weapons.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Physics/Motion.h"
#include "Game/Pickups/Surprise.h"
#include "Game/State/ObjectBuild.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Values/ValueParsers.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr std::string_view DifficultyFile = "common\\difficulty.3dc";

FDifficulty LoadDifficultyTable(const FResourceArchive& Archive)
{
    const std::optional<std::vector<uint8_t>> Bytes = Archive.Read(DifficultyFile);
    if (!Bytes)
    {
        return DefaultDifficulty();
    }
    return ReadDifficulty(std::string_view(reinterpret_cast<const char*>(Bytes->data()), Bytes->size()));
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

// The carried weapons go back in only when the new level's slot table has
// the same shape.
void RestoreCarriedWeapons(FPlayerState& Player, const FCarriedWeapons& Weapons, const FWorld& World)
{
    if (Weapons.Slot < World.WeaponClasses.size() && Weapons.Slots.size() == Player.Weapons.Slots.size())
    {
        Player.Weapons.Current = Weapons.Current;
        Player.Weapons.Slot = Weapons.Slot;
        Player.Weapons.Slots = Weapons.Slots;
    }
}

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
    FLevelPlayer& Player = State.Local();
    FPlacedObject& Placed = Player.PlacedObject();
    std::expected<FMotionProperties, std::string> Props = ParsePlacedMotionProperties(Placed);
    std::expected<FTerrainCollision, std::string> Terrain = BuildTerrainCollision(State.Level);
    if (!Props || !Terrain)
    {
        std::fprintf(stderr, "Player is not controllable: %s\n", (!Props ? Props.error() : Terrain.error()).c_str());
        return false;
    }
    Player.MotionProperties = *Props;
    if (Input.StartPosition && !Input.Carried && std::isfinite(Input.StartPosition->X) &&
        std::isfinite(Input.StartPosition->Y))
    {
        Placed.X = Input.StartPosition->X;
        Placed.Y = Input.StartPosition->Y;
    }
    FMotionState Motion = MakeMotionState(Placed, *Props);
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

void ApplySavedSession(FLevelState& State, const FSavedSession& Saved,
                       const std::vector<std::vector<uint64_t>>& CarriedItems)
{
    FWorld& World = *State.World;
    FLevelPlayer& Player = State.Local();
    const FSessionSnapshot& Session = Saved.Session;
    World.Time = static_cast<int32_t>(Session.PlayTimeMs);
    Player.State.Hits = Session.Hits;
    Player.State.Misses = Session.Misses;
    Player.State.Killed = Session.Kills;
    Player.State.MoneyEarned = static_cast<float>(Session.MoneyTotal);
    Player.State.Cash = static_cast<float>(Session.Money);
    FMessageList Scratch;
    if (Session.SelectedWeapon >= 1 && Session.SelectedWeapon <= World.SlotWeapons.size())
    {
        SelectWeapon(World, Session.SelectedWeapon, Player.State, Scratch);
    }
    if (!Player.PlacedIndex || *Player.PlacedIndex >= CarriedItems.size())
    {
        return;
    }
    for (const uint64_t ItemIndex : CarriedItems[*Player.PlacedIndex])
    {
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
        for (const std::string* Path : {&Prototype->second.GafPath, &Prototype->second.ShadowGafPath})
        {
            if (!Path->empty() && !State.Scene.FindOrLoadGaf(Archive, Renderer, *Path))
            {
                std::fprintf(stderr, "Cannot decode GAF %s\n", Path->c_str());
            }
        }
    }
}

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
    const uint32_t Row = std::min<uint32_t>(State.Settings.DifficultyLevel, 3);
    ApplyDifficulty(State.Difficulty.Rows[Row], W, State.Objects, Player.State, true);
    Player.State.Weapons = W.PlayerWeapons;
    const std::vector<FPlayerView> Views = BuildPlayerRefs(State.Players, State.Settings.SessionName);
    MarkBlockedGenerators(State.Level, State.Objects, Views);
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
    if (Input.Cheats.bAllWeapons && !Input.bDemo)
    {
        for (FAmmoEntry& Entry : Player.State.Ammo)
        {
            Entry.Count = Entry.Max;
        }
    }
    if (Input.Cheats.bCoopDummy && !Input.bDemo)
    {
        const FPlacedObject& Placed = Player.PlacedObject();
        SpawnRemotePlayer(State, 4, "Dummy", {Placed.X + 64.0f, Placed.Y});
    }
    PreloadWorldGafs(State, Renderer, Archive);
}

void WriteLevelStartSession(FLevelState& State, const FLevelSetUpInput& Input)
{
    if (Input.Saved || Input.bDemo)
    {
        return;
    }
    FSessionSnapshot Session = SnapshotSession(State);
    // Only a written session becomes current: a later retry reads it back.
    if (WriteSessionOrWarn(State, Session, true))
    {
        Session.Folder = "default";
        State.CurrentSession = std::move(Session);
    }
}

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

void SpawnRemotePlayer(FLevelState& State, uint8_t Number, std::string Name, FVector2 Position)
{
    FLevelPlayer& Local = State.Local();
    if (!Local.HasPlacedObject())
    {
        return;
    }
    const std::optional<size_t> Index =
        SpawnPlacedObject(State.Level, Local.PlacedObject().ClassName, Position.X, Position.Y);
    if (!Index)
    {
        return;
    }
    FLevelPlayer Player;
    Player.PlacedList = &State.Level.PlacedObjects;
    Player.PlacedIndex = *Index;
    Player.ObjectId = *Index;
    Player.Name = std::move(Name);
    Player.PlayerNumber = Number;
    Player.MotionProperties = Local.MotionProperties;
    FPlacedObject& Placed = State.Level.PlacedObjects[*Index];
    Player.State = BuildPlayerState(Placed);
    if (State.World)
    {
        const uint32_t Row = std::min<uint32_t>(State.Settings.DifficultyLevel, 3);
        ApplyDifficulty(State.Difficulty.Rows[Row], *State.World, {}, Player.State, true);
        Player.State.Weapons = State.World->PlayerWeapons;
        State.World->NewPlacedObjects.push_back(*Index);
    }
    if (Player.MotionProperties)
    {
        Player.Motion = MakeMotionState(Placed, *Player.MotionProperties);
    }
    State.Players.push_back(std::move(Player));
}

std::expected<std::unique_ptr<FLevelState>, std::string> SetUpLevel(FRenderer& Renderer,
                                                                    const FResourceArchive& Archive,
                                                                    FLevelSetUpInput Input)
{
    auto State = std::make_unique<FLevelState>();
    State->LevelPath = Input.LevelPath;
    State->Settings = Input.Settings;
    State->Cheats = Input.Cheats;
    State->WriteSession = std::move(Input.WriteSession);
    State->bDemo = Input.bDemo;
    State->Renderer = &Renderer;
    State->Archive = &Archive;

    std::optional<std::string_view> SavedText;
    if (Input.Saved)
    {
        SavedText = Input.Saved->LevelText;
    }
    std::expected<FLevel, std::string> Level = LoadLevel(Archive, Input.LevelPath, SavedText);
    if (!Level)
    {
        return std::unexpected("Cannot load level: " + Level.error());
    }
    State->Level = std::move(*Level);
    const std::vector<std::vector<uint64_t>> CarriedItems =
        Input.Saved ? Input.Saved->CarriedItems : std::vector<std::vector<uint64_t>>{};
    if (State->Level.Difficulty && *State->Level.Difficulty >= 0 && *State->Level.Difficulty <= 3)
    {
        State->Settings.DifficultyLevel = static_cast<uint32_t>(*State->Level.Difficulty);
    }
    State->Difficulty = LoadDifficultyTable(Archive);

    FLevelPlayer& Player = State->Players.emplace_back();
    Player.PlacedList = &State->Level.PlacedObjects;
    Player.PlacedIndex = FindPlayerStart(State->Level);
    Player.ObjectId = Player.PlacedIndex.value_or(State->Level.PlacedObjects.size());
    if (Input.Carried && !Input.Carried->Placed.ClassName.empty() && Player.HasPlacedObject())
    {
        FPlacedObject& Placed = Player.PlacedObject();
        const float X = Placed.X;
        const float Y = Placed.Y;
        Placed = Input.Carried->Placed;
        Placed.X = X;
        Placed.Y = Y;
    }

    std::expected<FLevelScene, std::string> Scene = BuildLevelScene(Archive, Renderer, State->Level);
    if (!Scene)
    {
        return std::unexpected(Scene.error());
    }
    State->Scene = std::move(*Scene);
    State->ViewWidth = Input.bDemo ? 640.0f : Input.ViewWidth;
    State->SubStepMs = Input.SubStepMs;
    State->Objects = BuildAllObjects(State->Level);
    State->Items = BuildItems(State->Level);
    State->Legs = StartAllLegAnimations(State->Objects, State->Level.PlacedObjects, State->Scene);
    State->Animators = CollectSceneAnimators(State->Scene, State->Level, State->Legs);
    if (auto Lifts = ParseLiftsAndGates(State->Level, Archive, State->Objects))
    {
        State->Lifts = std::move(*Lifts);
    }
    else
    {
        std::fprintf(stderr, "Gates and lifts stay still: %s\n", Lifts.error().c_str());
    }
    Player.State = StartingPlayerState(Input, Player);

    // Without a placed craft, or with one that cannot move or fire, the level
    // still runs: the later steps go on with what was built.
    if (Player.HasPlacedObject() && SetUpCraft(*State, Input))
    {
        SetUpWorld(*State, Renderer, Archive, Input, CarriedItems);
    }
    WriteLevelStartSession(*State, Input);
    State->SavingPlots = ParseSavingPlots(State->Level);
    // A save made on a plot does not save again when the level restarts on it.
    State->Saving.bDone = Input.Saved && Input.Saved->FolderName != "default";
    State->Saving.bOnZone = State->Saving.bDone;

    if (Player.HasPlacedObject())
    {
        State->CameraX = Player.PlacedObject().X - State->ViewWidth * 0.5;
        State->CameraY = Player.PlacedObject().Y - 240.0;
    }
    if (Player.Motion)
    {
        State->RespawnPoint = Player.Motion->Position;
    }
    std::printf("%s: %s, %zu objects, %zu sprite parts\n", State->LevelPath.c_str(), State->Level.Name.c_str(),
                State->Level.PlacedObjects.size(), State->Scene.Sprites.size());
    std::fflush(stdout);
    State->EntryFadeStep = Input.Carried ? 0 : 5;
    MarkLightsAndFades(*State);
    return State;
}
