/*
 * Expands a stored run/value description into per-symbol lookup tables for block decoding. The
 * first 65 description bytes give, for run lengths 1 to 65, the largest value magnitude. Those
 * lengths generate a list of (run, value) pairs. The bytes from 65 on pick, for each of the 256
 * symbols, an index into that list. SwapRunValueSymbols later exchanges two symbols and keeps the
 * end-of-block and escape symbols pointing at their moved entries.
 */
#pragma once

#include "Video/IntroTables.h"

#include <array>
#include <cstdint>
#include <span>

// A run/value map expanded from its stored description: every block symbol
// gives a run and a value, except the end-of-block and escape symbols.
struct FRunValueMap
{
    std::array<uint8_t, 256> Runs{};
    std::array<int16_t, 256> Values{};
    uint32_t EndOfBlockSymbol = 0;
    uint32_t EscapeSymbol = 0;
};

inline FRunValueMap BuildRunValueMap(std::span<const uint8_t, IntroTables::RunValueDescriptionSize> Description)
{
    struct FPair
    {
        uint8_t Run;
        int16_t Value;
    };
    std::array<FPair, 256> List{};
    // List indices 0 and 1 are reserved and stay {0, 0}: a symbol whose entry is 0 marks end of
    // block, and one whose entry is 1 marks escape.
    uint32_t Count = 2;
    for (uint32_t Run = 1; Run <= 65 && Count < 256; ++Run)
    {
        const int32_t Largest = Description[Run - 1];
        // Example: Description[0] = 2 appends run 1 with values -2, -1, 1, 2 at indices 2 to 5;
        // zero is skipped, and filling stops once 256 pairs exist.
        for (int32_t Value = -Largest; Value <= Largest && Count < 256; ++Value)
        {
            if (Value != 0)
            {
                List[Count++] = {static_cast<uint8_t>(Run), static_cast<int16_t>(Value)};
            }
        }
    }

    FRunValueMap Map;
    bool bEndSeen = false;
    bool bEscapeSeen = false;
    for (uint32_t Symbol = 0; Symbol < 256; ++Symbol)
    {
        const uint8_t Entry = Description[65 + Symbol];
        // An entry past the filled part of the list reads the default pair {0, 0}.
        Map.Runs[Symbol] = List[Entry].Run;
        Map.Values[Symbol] = List[Entry].Value;
        // Only the first symbol with each special entry is recorded; if no symbol has one, the
        // field stays 0.
        if (Entry == 0 && !bEndSeen)
        {
            Map.EndOfBlockSymbol = Symbol;
            bEndSeen = true;
        }
        if (Entry == 1 && !bEscapeSeen)
        {
            Map.EscapeSymbol = Symbol;
            bEscapeSeen = true;
        }
    }
    return Map;
}

inline FRunValueMap BuildRunValueMap(uint32_t MapIndex)
{
    // An out-of-range map index falls back to the default map instead of reading past the table.
    return BuildRunValueMap(std::span<const uint8_t, IntroTables::RunValueDescriptionSize>(
        IntroTables::RunValueDescriptions[MapIndex < IntroTables::RunValueMapCount ? MapIndex
                                                                                   : IntroTables::DefaultRunValueMap]));
}

// A band's correction pair exchanges two symbols; the special symbols follow
// their entries.
inline void SwapRunValueSymbols(FRunValueMap& Map, uint8_t First, uint8_t Second)
{
    std::swap(Map.Runs[First], Map.Runs[Second]);
    std::swap(Map.Values[First], Map.Values[Second]);
    for (uint32_t* Special : {&Map.EndOfBlockSymbol, &Map.EscapeSymbol})
    {
        if (*Special == First)
        {
            *Special = Second;
        }
        else if (*Special == Second)
        {
            *Special = First;
        }
    }
}
