#pragma once

// Small helpers shared by the world step files: finding a player or an
// object by placed index, stepping a list with removal in order, and the
// world's spoken voices, captured for a remote player or queued to play.

#include "Core/Truncation.h"
#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"
#include "Services/PlayerView.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct FVoiceEvent;

const FPlayerView* FindPlayerByPlacedIndex(std::span<const FPlayerView> Players, uint64_t PlacedIndex);
FObject* FindObjectByPlacedIndex(std::span<FObject> Objects, uint64_t PlacedIndex);
// False for an index past the end of the list.
bool IsPlacedRemoved(const FLevel& Level, uint64_t PlacedIndex);
// True while frame sounds and voices can be played.
bool IsSoundRunning();
// A spoken voice with the given list as the capture list for the call:
// recorded there when it is set, otherwise queued on the published sound
// system (nothing without one).
void PlayWorldVoice(uint8_t VoiceId, int32_t Delay, uint32_t Duration, uint32_t Grace,
                    std::vector<FVoiceEvent>* Capture);

// Steps every entry in order; those for which Step returns true are removed
// afterwards and the others keep their order, so Step always sees the whole
// list (a dying object can still find its generator).
template <typename T, typename TStep>
void StepAndRemove(std::vector<T>& List, TStep&& Step)
{
    std::vector<uint8_t> Removed(List.size(), 0);
    for (size_t Index = 0; Index < List.size(); ++Index)
    {
        Removed[Index] = Step(List[Index]) ? 1 : 0;
    }
    size_t Kept = 0;
    for (size_t Index = 0; Index < List.size(); ++Index)
    {
        if (!Removed[Index])
        {
            if (Kept != Index)
            {
                List[Kept] = std::move(List[Index]);
            }
            ++Kept;
        }
    }
    List.erase(List.begin() + static_cast<std::ptrdiff_t>(Kept), List.end());
}

// Sum formed in double precision and stored in single precision.
inline float AddF(float A, float B)
{
    return static_cast<float>(static_cast<double>(A) + static_cast<double>(B));
}

inline float MulF(float A, float B)
{
    return static_cast<float>(static_cast<double>(A) * static_cast<double>(B));
}

// The tile of a level-pixel coordinate: truncated, taken as unsigned 32-bit.
inline uint32_t TileCoordinate(float Value)
{
    return static_cast<uint32_t>(TruncateToInt64(Value));
}
