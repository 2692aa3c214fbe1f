#pragma once

// One level from its set-up to its end: the frame loop with its camera,
// action keys, fades and every way a level ends.

#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"
#include "Profile/Settings/Settings.h"
#include "Services/Bindings.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FActionInput;
class FPanel;
class FRenderer;
class FResourceArchive;
struct FInputBackend;

struct FRunLevelInput
{
    FLevelSetUpInput SetUp;
    // The levels the debug jump (N key) steps through.
    std::vector<std::string> LevelList;
    FPanel* Panel = nullptr;
    // The pause menu opens only with the menu art.
    bool bHasMenuArt = false;
    bool bShowBriefing = true;
    // Filled when the level is left for the next one.
    FCarriedPlayer* Carried = nullptr;
    // Every slot filled (MakeLevelHooks).
    FLevelHooks Hooks;
};

// A level set up and ready for frames; every texture it made goes when it
// does.
class FLevelLoop
{
public:
    FLevelLoop(FInputBackend& Backend, FRenderer& Renderer, const FResourceArchive& Archive,
               std::unique_ptr<FLevelState> State, FRunLevelInput& Input);
    ~FLevelLoop();
    FLevelLoop(const FLevelLoop&) = delete;
    FLevelLoop& operator=(const FLevelLoop&) = delete;

    // One displayed frame; a value when the level ends.
    std::optional<FLevelEnd> RunFrame();
    // The drawing of the frame alone, once the level state is ready.
    void DrawFrame();

    FLevelState& State() { return *Level; }
    FLevelFrame& Frame() { return *View; }

private:
    std::optional<FLevelEnd> RunControls();
    std::optional<FLevelEnd> EndOfGameOver();
    std::optional<FLevelEnd> AfterFrame();
    float ViewWidthNow() const;

    FInputBackend& Backend;
    FRenderer& Renderer;
    const FResourceArchive& Archive;
    std::unique_ptr<FLevelState> Level;
    std::unique_ptr<FLevelFrame> View;
    // The player's settings as the option pages leave them (defaults for a
    // level set up without them): bindings and the input device are read
    // from there every frame.
    FSettings DefaultSettings;
    const FSettings& Settings;
    std::unique_ptr<FActionInput> Actions;
};

// Sets the level up and runs its frames until it ends; a message text when
// the set-up fails or a hook is missing.
std::expected<FLevelEnd, std::string> RunLevel(FInputBackend& Backend, FRenderer& Renderer,
                                               const FResourceArchive& Archive, FRunLevelInput Input);
