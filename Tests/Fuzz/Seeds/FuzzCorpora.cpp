/*
 * Pairs each fuzz target name with the function that makes its seeds, in the fixed order that the
 * seed writer walks. Several targets share a maker. The eight Coop message targets all use
 * CoopMessageSeeds, and IntroFileFuzz reuses AviSeeds, so those folders get identical files.
 */
#include "Fuzz/Seeds/FuzzSeeds.h"

#include <array>

namespace FuzzSeeds
{
std::span<const FCorpus> AllCorpora()
{
    // The 26 in the type must equal the number of entries. Extra entries fail to compile. With
    // fewer entries, the trailing elements would have an empty target and a null Make, which
    // WriteCorpus would then call.
    static constexpr std::array<FCorpus, 26> Corpora{{
        {"ArchiveFuzz", ArchiveSeeds},
        {"BlockTextFuzz", BlockTextSeeds},
        {"GafWriterFuzz", GafWriterSeeds},
        {"GafFontFuzz", GafFontSeeds},
        {"TgaFuzz", TgaSeeds},
        {"GafFuzz", GafSeeds},
        {"LzssFuzz", LzssSeeds},
        {"WavFuzz", WavSeeds},
        {"LevelFilesFuzz", LevelFilesSeeds},
        {"SoundPlaybackFuzz", SoundPlaybackSeeds},
        {"IntroPictureFuzz", IntroPictureSeeds},
        {"AviFuzz", AviSeeds},
        {"CoopHelloFuzz", CoopMessageSeeds},
        {"CoopPlayerListFuzz", CoopMessageSeeds},
        {"CoopLevelStartFuzz", CoopMessageSeeds},
        {"CoopCraftStateFuzz", CoopMessageSeeds},
        {"CoopSnapshotFuzz", CoopMessageSeeds},
        {"CoopSpawnsFuzz", CoopMessageSeeds},
        {"CoopPlayerMessagesFuzz", CoopMessageSeeds},
        {"CoopVoiceEventsFuzz", CoopMessageSeeds},
        {"CoopLinkFuzz", CoopLinkSeeds},
        {"SlidesFuzz", SlidesSeeds},
        {"IntroFileFuzz", AviSeeds},
        {"SessionListingFuzz", SessionListingSeeds},
        {"ScreenTextFuzz", ScreenTextSeeds},
        {"GafJsonFuzz", GafJsonSeeds},
    }};
    // The array is static, so the returned span stays valid for the whole run.
    return Corpora;
}
} // namespace FuzzSeeds
