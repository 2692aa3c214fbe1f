/*
 * Parses CREATE entries, their starting timers and an ammunition class's per-quarter impact FX
 * names from class blocks, lowering every name it stores.
 */
#include "Game/State/WorldRecords.h"

#include "Game/State/ClassKeys.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"

FCreateSpec ParseCreateSpec(const FBlock& CreateBlock)
{
    FCreateSpec Spec;
    Spec.Name = ToLowerAscii(CreateBlock.Get("Name"));
    // Without a parsable Offset pair, both offsets stay 0.
    if (const auto Offset = ParseFloatPair(CreateBlock.Get("Offset")))
    {
        Spec.OffsetX = Offset->first;
        Spec.OffsetY = Offset->second;
    }
    Spec.Delay = ReadBlockInt(&CreateBlock, "Delay");
    Spec.RepeatTimeout = ReadBlockInt(&CreateBlock, "Repeat-timeout");
    Spec.bRandomDir = ReadBlockFlag(&CreateBlock, "Random-dir");
    Spec.bSetSpeed = ReadBlockFlag(&CreateBlock, "Set-speed");
    Spec.Speed = ReadBlockFloat(&CreateBlock, "Speed");
    return Spec;
}

std::vector<FCreateTimer> MakeCreateTimers(const std::vector<FCreateSpec>& Specs)
{
    std::vector<FCreateTimer> Timers;
    Timers.reserve(Specs.size());
    for (const FCreateSpec& Spec : Specs)
    {
        // Every timer starts armed and due at its spec's delay, in spec order.
        Timers.push_back({Spec.Delay, true});
    }
    return Timers;
}

FImpactFxNames ParseImpactFx(const FBlock& AmmoClass)
{
    FImpactFxNames Names;
    if (!ReadBlockFlag(&AmmoClass, "Spark-on-hit-point"))
    {
        return Names;
    }
    // Every quarter starts as Bounce-fx, and a non-empty quarter key then replaces it. Example:
    // Bounce-fx spark with only Bounce-fx-down-left dust gives spark, spark, dust, spark.
    Names.fill(ToLowerAscii(AmmoClass.Get("Bounce-fx")));
    static constexpr std::string_view QuarterKeys[4] = {"Bounce-fx-up-left", "Bounce-fx-up-right",
                                                        "Bounce-fx-down-left", "Bounce-fx-down-right"};
    for (size_t Quarter = 0; Quarter < 4; ++Quarter)
    {
        const std::string_view Value = AmmoClass.Get(QuarterKeys[Quarter]);
        if (!Value.empty())
        {
            Names[Quarter] = ToLowerAscii(Value);
        }
    }
    return Names;
}
