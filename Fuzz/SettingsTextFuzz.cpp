// Any bytes as the settings text. Nothing may crash, every value stays in
// its range, and what the writer makes of the result reads back to the same
// text from the second round on (the first may still drop marks and blanks).

#include "Profile/Settings/SettingsFile.h"
#include "Profile/Settings/SettingsText.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
void CheckRanges(const FSettings& Settings)
{
    const FAudioSettings& Audio = Settings.Audio;
    for (const int32_t Volume : {Audio.MusicVolume, Audio.SoundFxVolume, Audio.VoicesVolume})
    {
        if (Volume < 0 || Volume > 65535)
        {
            std::abort();
        }
    }
    const auto Device = static_cast<uint8_t>(Settings.InputDevice);
    if (Settings.DifficultyLevel > 3 || Device < 1 || Device > 3 || !IsValidPlayerName(Settings.SessionName))
    {
        std::abort();
    }
}

std::string Reformatted(std::string_view Text, bool bPlayerFile)
{
    FSettings Settings;
    ApplySettingsText(Settings, Text, bPlayerFile);
    CheckRanges(Settings);
    return FormatSettingsText(Settings);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    const std::string First = Reformatted(Text, Size % 2 == 0);
    const std::string Second = Reformatted(First, true);
    if (Reformatted(Second, true) != Second)
    {
        std::abort();
    }
    std::array<int32_t, 3> Values{};
    ParseIntList(Text, Values);
    return 0;
}
