/*
 * Translates shown texts into Russian when TextLanguage says so, by looking the English text up in
 * one map built on first use from the game and co-op tables. Each table's Russian UTF-8 is
 * converted to Windows-1251 as the map is built, so a lookup hands back a view of a string owned
 * by that static map.
 */
#include "Resources/Text/LocalisedText.h"

#include "Core/Fnv1aHash.h"
#include "Resources/Text/LocalisedTextTables.h"
#include "Services/ProcessGlobals.h"

#include <unordered_map>

namespace
{
// English keys view the static tables; values are the converted texts.
using FTextMap = std::unordered_map<std::string_view, std::string, FFnv1aHash, std::equal_to<>>;

// Code points of А and я, and the distance to their Windows-1251 bytes.
constexpr unsigned CyrillicFirst = 0x410;
constexpr unsigned CyrillicLast = 0x44F;
// 0x410 - 0x350 = 0xC0, so А becomes byte 0xC0 and я becomes byte 0xFF.
constexpr unsigned Cp1251Offset = 0x350;

bool IsRussian()
{
    return TextLanguage == static_cast<uint8_t>(ELanguage::Russian);
}

char Cp1251OfUnit(unsigned char First, unsigned char Second)
{
    // Rebuilds a two-byte UTF-8 code point from the five payload bits of the first byte and the
    // six of the second: D0 90 gives (0x10 << 6) | 0x10 = 0x410, which is А.
    const unsigned CodePoint = ((First & 0x1Fu) << 6) | (Second & 0x3Fu);
    if (CodePoint < CyrillicFirst || CodePoint > CyrillicLast)
    {
        return '?';
    }
    return static_cast<char>(CodePoint - Cp1251Offset);
}

void AddRows(FTextMap& Map, std::span<const FTextPair> Rows)
{
    for (const FTextPair& Row : Rows)
    {
        // The first row of a repeated English text stays.
        Map.try_emplace(Row.English, Utf8ToCp1251(Row.Russian));
    }
}

FTextMap BuildTextMap()
{
    FTextMap Map;
    AddRows(Map, GameTextTable());
    AddRows(Map, CoopTextTable());
    return Map;
}
} // namespace

std::string Utf8ToCp1251(std::string_view Text)
{
    std::string Converted;
    Converted.reserve(Text.size());
    for (size_t Index = 0; Index < Text.size(); ++Index)
    {
        const auto Byte = static_cast<unsigned char>(Text[Index]);
        if (Byte < 0x80)
        {
            Converted.push_back(static_cast<char>(Byte));
        }
        else if (Index + 1 < Text.size())
        {
            // Any lead byte takes the next byte with it, so each non-ASCII pair yields one output
            // byte; a non-ASCII byte that is the text's last byte becomes '?' below.
            Converted.push_back(Cp1251OfUnit(Byte, static_cast<unsigned char>(Text[Index + 1])));
            ++Index;
        }
        else
        {
            Converted.push_back('?');
        }
    }
    return Converted;
}

std::string_view Translate(std::string_view Text)
{
    if (!IsRussian())
    {
        return Text;
    }
    // Built once, on the first call made under Russian; later calls reuse it.
    static const FTextMap Map = BuildTextMap();
    const auto Found = Map.find(Text);
    return Found == Map.end() ? Text : std::string_view(Found->second);
}

std::string_view LanguageCode()
{
    return IsRussian() ? "fr" : "en";
}
