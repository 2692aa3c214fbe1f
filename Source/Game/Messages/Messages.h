#pragma once

// Floating messages: short texts or small animations shown over the game for
// a limited time. The list keeps them alive, moves, blinks, fades and types
// them out, and hands each visible one to a draw function of the screen that
// shows it; it draws nothing itself.

#include "Game/Messages/TextColour.h"
#include "Resources/Gaf/GafTypes.h"
#include "Sound/Positional/AnimationState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FMessage
{
    // Windows-1251 bytes, already translated by the creator.
    std::string Text;
    // Screen pixels, or level pixels when bCameraRelative.
    float X = 0.0f;
    float Y = 0.0f;
    // Drift in pixels per 14-ms frame.
    float VelX = 0.0f;
    float VelY = 0.0f;
    uint32_t LifeMs = 0;
    bool bCameraRelative = false;
    // One more character every 50 ms.
    bool bTypewriter = false;
    // The panel's first font set, else its bonus fonts.
    bool bFirstFontSet = false;
    // 1-based font number in that set; 0 makes a text message invalid.
    uint32_t Font = 0;
    FTextColour Colour;
    uint64_t ShownChars = 0;
    int32_t CharTimerMs = 0;
    // Shown instead of the text when present.
    std::optional<FGafAnimation> Animation;
    FAnimationState AnimState;
    // 0 = steady; else the period of blinking or fading.
    int32_t BlinkPeriodMs = 0;
    int32_t BlinkTimerMs = 0;
    // Pulse Alpha instead of blinking.
    bool bFade = false;
    bool bHidden = false;
    int32_t Alpha = 0;
    int32_t AlphaStep = 0;
    bool bAlphaUsed = false;
    uint32_t Id = 0;
};

// How a message is added: 0 adds; 1 first removes the messages at the same
// place; 2 adds only when no message is at that place.
enum EMessageAddMode : uint8_t
{
    MessageAddAlways = 0,
    MessageAddReplace = 1,
    MessageAddUnlessOccupied = 2,
};

// A message queued for a remote co-op player, with the mode it was added with.
struct FCoopPlayerMessage
{
    FMessage Message;
    uint8_t Mode = 0;
};

// (message, x, y, visible text); the text is empty for an animation message.
using FMessageDrawFunction = std::function<void(const FMessage&, int32_t, int32_t, std::string_view)>;

class FMessageList
{
public:
    struct FSlot
    {
        FMessage Message;
        bool bUsed = false;
    };

    // The width of the screen messages are placed on; creators that centre a
    // message read it.
    uint32_t Width = 640;
    std::vector<FSlot> Slots;
    std::optional<size_t> FreeSlot;
    uint32_t NextId = 1;
    // While set, Add queues messages for the network instead of showing them.
    bool bDeferred = false;
    std::vector<FCoopPlayerMessage> Pending;

    // The new message's id; 0 when it was invalid, dropped or queued.
    uint32_t Add(FMessage Message, EMessageAddMode Mode);
    void RemoveById(uint32_t Id);
    bool HasMessageAt(int32_t X, int32_t Y) const;
    // Keeps the notes in the column at x 100 of one row alive.
    void SetRowLife(int32_t Y, uint32_t LifeMs);
    // The level step updates without a draw function and so spends the
    // messages' life; the drawing pass gives one and does not.
    void Update(uint32_t ElapsedMs, int32_t CameraX, int32_t CameraY, const FMessageDrawFunction* Draw = nullptr);

    size_t Count() const;

private:
    void FreeSlotAt(size_t Index);
    void UpdateSlot(FMessage& Message, uint32_t ElapsedMs, int32_t CameraX, int32_t CameraY,
                    const FMessageDrawFunction* Draw);
};

// A position truncated toward zero, as messages are compared and drawn; a
// value outside the 64-bit range counts as 0.
int64_t TruncatedPosition(float Value);
