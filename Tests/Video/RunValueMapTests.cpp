/*
 * Reads a text file of published run/value maps and checks that BuildRunValueMap gives, for every
 * map index, the same end-of-block symbol, escape symbol and run and value of every other symbol.
 * ReadPublishedMaps turns the file into FPublishedMap records, one per "map" header line plus the
 * symbol lines after it, and reports malformed lines as gtest failures while it goes on reading.
 * The test then compares the records with the built maps one index at a time.
 */
#include "Video/IntroTables.h"
#include "Video/RunValueMap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One symbol of a published map: the end of block, the escape or a pair.
struct FPublishedSymbol
{
    bool bEndOfBlock = false;
    bool bEscape = false;
    int32_t Run = 0;
    int32_t Value = 0;
};

struct FPublishedMap
{
    uint32_t EndOfBlock = 0;
    uint32_t Escape = 0;
    // All 256 entries exist up front, so a symbol line writes its entry by index and an unlisted
    // symbol keeps the default zero pair; SymbolLines counts the lines read so the test can reject
    // a map with too few of them.
    std::vector<FPublishedSymbol> Symbols = std::vector<FPublishedSymbol>(256);
    uint32_t SymbolLines = 0;
};

std::vector<FPublishedMap> ReadPublishedMaps()
{
    std::ifstream File(TALOX_VIDEO_TEST_DATA "/intro-run-value-maps.txt");
    std::vector<FPublishedMap> Maps;
    std::string Line;
    while (std::getline(File, Line))
    {
        std::istringstream Fields(Line);
        std::string First;
        // Blank lines and lines whose first field starts with '#' are skipped.
        if (!(Fields >> First) || First.starts_with('#'))
        {
            continue;
        }
        if (First == "map")
        {
            uint32_t Index = 0;
            std::string EndWord;
            std::string EscapeWord;
            FPublishedMap Map;
            // The header reads as "map <index> <word> <end of block> <word> <escape>"; the two
            // words are read only to step past them.
            Fields >> Index >> EndWord >> Map.EndOfBlock >> EscapeWord >> Map.Escape;
            // Maps must be listed in order from 0, since each one's index must equal its position
            // in Maps.
            EXPECT_EQ(Index, Maps.size());
            Maps.push_back(Map);
            continue;
        }
        if (Maps.empty())
        {
            ADD_FAILURE() << "symbol before any map: " << Line;
            continue;
        }
        // std::stoul throws if the first field is not a number, which ends the test with an
        // exception rather than a failure message.
        const uint32_t Symbol = static_cast<uint32_t>(std::stoul(First));
        if (Symbol >= 256)
        {
            ADD_FAILURE() << "symbol out of range: " << Line;
            continue;
        }
        FPublishedSymbol& Entry = Maps.back().Symbols[Symbol];
        std::string Second;
        Fields >> Second;
        // The second field is "eob", "esc", or a run that is followed by its value.
        Entry.bEndOfBlock = Second == "eob";
        Entry.bEscape = Second == "esc";
        if (!Entry.bEndOfBlock && !Entry.bEscape)
        {
            Entry.Run = std::stoi(Second);
            Fields >> Entry.Value;
        }
        ++Maps.back().SymbolLines;
    }
    return Maps;
}
} // namespace

// The stored descriptions are a compact form of the published tables: every
// map expands to exactly the published pair of every symbol.
TEST(IntroTables, StoredRunValueMapsExpandToThePublishedTables)
{
    const std::vector<FPublishedMap> Published = ReadPublishedMaps();
    ASSERT_EQ(Published.size(), IntroTables::RunValueMapCount);
    for (uint32_t Index = 0; Index < IntroTables::RunValueMapCount; ++Index)
    {
        const FPublishedMap& Expected = Published[Index];
        // Every map must have 256 symbol lines, so a short table fails before its symbols are
        // compared.
        ASSERT_EQ(Expected.SymbolLines, 256u) << "map " << Index;
        const FRunValueMap Map = BuildRunValueMap(Index);
        EXPECT_EQ(Map.EndOfBlockSymbol, Expected.EndOfBlock) << "map " << Index;
        EXPECT_EQ(Map.EscapeSymbol, Expected.Escape) << "map " << Index;
        for (uint32_t Symbol = 0; Symbol < 256; ++Symbol)
        {
            const FPublishedSymbol& Entry = Expected.Symbols[Symbol];
            // Checked both ways: the published flag must be set on the built end-of-block symbol
            // and nowhere else.
            EXPECT_EQ(Entry.bEndOfBlock, Symbol == Map.EndOfBlockSymbol) << "map " << Index << " symbol " << Symbol;
            EXPECT_EQ(Entry.bEscape, Symbol == Map.EscapeSymbol) << "map " << Index << " symbol " << Symbol;
            if (Entry.bEndOfBlock || Entry.bEscape)
            {
                continue;
            }
            EXPECT_EQ(Map.Runs[Symbol], Entry.Run) << "map " << Index << " symbol " << Symbol;
            EXPECT_EQ(Map.Values[Symbol], Entry.Value) << "map " << Index << " symbol " << Symbol;
        }
    }
}
