// Animation playback and positional sound over arbitrary animation data and
// class texts, with a published mixer rendering offline between the steps.
// Input layout (missing bytes read as 0):
//   frame count (mod 16, bit 7: reverb on); per frame: duration, event
//   flags, event value;
//   animation flags, loop start, sound count (mod 4); source x / 8;
//   range text length and text; priority text length and text;
//   then one byte per step: elapsed ms = byte x 3 - 100.
#include "Sound/Mixer/CurrentMixer.h"
#include "Sound/Mixer/Mixer.h"
#include "Sound/Positional/AnimationState.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace
{
struct FInput
{
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;

    uint8_t Byte() { return At < Size ? Data[At++] : 0; }

    std::string_view Text()
    {
        const size_t Wanted = Byte();
        const size_t Length = std::min(Wanted, Size - At);
        const std::string_view Result(reinterpret_cast<const char*>(Data + At), Length);
        At += Length;
        return Result;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FInput Input{Data, Size};
    FGafAnimation Animation;
    const uint8_t First = Input.Byte();
    const uint32_t FrameCount = First % 16;
    for (uint32_t i = 0; i < FrameCount; ++i)
    {
        FGafFrame Frame;
        Frame.Duration = Input.Byte();
        Frame.EventFlags = Input.Byte();
        Frame.EventValue = Input.Byte();
        Animation.Frames.push_back(Frame);
    }
    Animation.Flags = Input.Byte();
    Animation.LoopStart = Input.Byte();
    Animation.Sounds = std::make_shared<std::vector<Sound::FSample>>();
    for (uint32_t i = Input.Byte() % 4; i > 0; --i)
    {
        Animation.Sounds->push_back(Sound::FSample{11025 * i, i % 3, std::vector<float>(i * 5, 0.5f)});
    }
    const float X = static_cast<float>(static_cast<int8_t>(Input.Byte())) * 8.0f;
    const std::string_view Range = Input.Text();
    const std::string_view Priority = Input.Text();
    const FSoundSource Source = MakeSoundSource(X, 0.0f, 0.0f, Range, Priority);

    Sound::FMixer Mixer;
    Mixer.DeviceRate = 22050;
    // The reverb's delay lines cost more to clear than the rest of a run, so
    // only some inputs ask for it.
    if ((First & 0x80) != 0)
    {
        Mixer.SetAmbience(Sound::FAmbience{0.5f, 0.5f, 0.5f}, 0xFFEE);
    }
    Sound::gMixer = &Mixer;
    std::vector<float> Out(64);
    FAnimationState State(Animation, Source);
    while (Input.At < Input.Size)
    {
        State.Advance(Animation, Input.Byte() * 3 - 100, Source);
        Mixer.Render(Out.data(), 32);
    }
    Sound::gMixer = nullptr;
    return 0;
}
