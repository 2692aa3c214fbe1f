#include "Support/DemoGame/DemoBriefings.h"

#include "Support/DemoGame/DemoGameEntries.h"

#include <fmt/format.h>

namespace DemoGame
{
namespace
{
// Written with CR LF line ends, as the game's own texts are. The two runs of
// three " : " lines name the controls the text was written for; the game
// puts the player's own bindings after each " : " where they differ. The
// page writes a line every 25 pixels from y 80, so twelve lines end above
// the radar's panel (it begins at y 370), and every line fits the page at
// the screen font's 12 pixels a letter, the longest binding names included.
constexpr std::string_view BriefingEnglish = "LEVEL 1.1 - THE OLD MINES\r\n"
                                             "Find the key, open the gate in the wall\r\n"
                                             "and ride the lift down to level 1.2.\r\n"
                                             "\r\n"
                                             "Fire\r\n"
                                             "  Keys : Space key\r\n"
                                             "  Mouse : Left button\r\n"
                                             "  JoyPad : Button 1\r\n"
                                             "Move\r\n"
                                             "  Keys : Arrows\r\n"
                                             "  Mouse : Right button\r\n"
                                             "  JoyPad : Left stick\r\n";

constexpr std::string_view BriefingSecond = "NIVEAU 1.1 - LES VIEILLES MINES\r\n"
                                            "Trouvez la cle, ouvrez la porte du mur\r\n"
                                            "et prenez l'ascenseur vers le 1.2.\r\n"
                                            "\r\n"
                                            "Tir\r\n"
                                            "  Clavier : Espace\r\n"
                                            "  Souris : Bouton gauche\r\n"
                                            "  JoyPad : Bouton 1\r\n"
                                            "Mouvement\r\n"
                                            "  Clavier : Fleches\r\n"
                                            "  Souris : Bouton droit\r\n"
                                            "  JoyPad : Manche gauche\r\n";
} // namespace

void AddBriefings(FEntrySet& Entries)
{
    const std::string Path = LevelPath(CampaignLevels[BriefingLevel]);
    for (const std::string_view Code : LanguageCodes)
    {
        Entries.AddText(fmt::format(fmt::runtime(BriefingTextPattern), Path, Code),
                        Code == "en" ? BriefingEnglish : BriefingSecond);
    }
}
} // namespace DemoGame
