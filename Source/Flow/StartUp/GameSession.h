#pragma once

// Everything the game keeps from start-up to shutdown. Members are declared
// in the order they are made, so that they are released in reverse.

#include "Coop/Session/CoopLink.h"
#include "Flow/CommandLine/CommandLine.h"
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Platform/Input/InputBackend.h"
#include "Profile/Sessions/Store/Session.h"
#include "Profile/Settings/Settings.h"
#include "Render/Renderer.h"
#include "Sound/System/SoundSystem.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FResourceArchive;
struct GLFWwindow;

struct FGameSession
{
    const FPlayingOptions& Options;
    const FResourceArchive& Archive;
    GLFWwindow* Window = nullptr;
    FInputBackend Backend;
    std::optional<FRenderer> Renderer;
    std::optional<FPanel> Panel;
    std::optional<FMenuArt> MenuArt;
    FSettings Settings;
    std::unique_ptr<FCoopLink> Link;
    std::unique_ptr<FSoundSystem> Sound;
    std::optional<FSession> CurrentSession;
    std::vector<std::string> DebugLevels;
};
