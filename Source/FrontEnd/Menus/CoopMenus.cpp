/*
 * Builds the co-op pages as fixed-row menus on a shared layout, and fills their changing lines in
 * place. The make functions set the row count, and the fill functions write into rows by the index
 * constants. So a fill must be given a menu from the matching make function. Empty items serve as
 * blank spacer lines.
 */
#include "FrontEnd/Menus/CoopMenus.h"

#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"

namespace
{
FMenu CoopPage(int32_t LineHeight)
{
    FMenu Menu;
    Menu.Left = 270;
    Menu.Top = 90;
    Menu.Right = 640;
    Menu.Bottom = 480;
    Menu.ItemStepX = 0;
    Menu.LineHeight = LineHeight;
    Menu.Header1 = "Cooperative";
    Menu.TitleFont = 1;
    Menu.HoverFont = 2;
    Menu.ItemFont = 1;
    return Menu;
}
} // namespace

FMenu MakeCoopEntryMenu()
{
    FMenu Menu = CoopPage(45);
    Menu.Items = {{"Host Game", "Start a new game that friends can join."},
                  {"Join Game", "Find a game on the network, or type its address."},
                  {"", ""},
                  {"Back", ""}};
    Menu.BackItem = CoopEntryBack;
    Menu.InitialFocus = CoopEntryHost;
    return Menu;
}

FMenu MakeCoopLobbyMenu(bool bHosting)
{
    FMenu Menu = CoopPage(37);
    if (bHosting)
    {
        Menu.Items = {{"Start Game", "Everyone in plays from the first level."},
                      {"Load Game", "Everyone in plays on from a saved game."}};
    }
    else
    {
        // When not hosting, the first row reads Back and the next is blank, but focus still starts
        // on row 0.
        Menu.Items = {{"Back", "Cannot host on this port."}, {"", ""}};
    }
    // Padding to six rows leaves rows 2 to 5 empty for the roster and puts Back at index 6.
    Menu.Items.resize(CoopLobbyBack);
    Menu.Items.push_back({"Back", ""});
    Menu.BackItem = CoopLobbyBack;
    Menu.InitialFocus = CoopLobbyStart;
    return Menu;
}

void FillLobbyRoster(FMenu& Lobby, std::span<const std::string> Names)
{
    // All four roster rows are rewritten, so the row of a player who left is cleared; names past
    // the fourth are not shown.
    for (size_t Line = 0; Line < 4; ++Line)
    {
        FMenuItem& Item = Lobby.Items[CoopLobbyRosterFirst + Line];
        if (Line < Names.size())
        {
            Item = {Names[Line], Line == 0 ? "Hosting." : "Joined."};
        }
        else
        {
            Item = {};
        }
    }
}

FMenu MakeCoopJoinMenu()
{
    FMenu Menu = CoopPage(37);
    Menu.Items.resize(CoopJoinBack);
    Menu.Items.push_back({"Back", ""});
    Menu.BackItem = CoopJoinBack;
    Menu.InitialFocus = CoopJoinAddress;
    return Menu;
}

void FillJoinList(FMenu& Join, std::span<const FFoundGameLine> Games, std::string_view LastAddress,
                  std::string_view Status)
{
    for (size_t Line = 0; Line < CoopJoinGameCount; ++Line)
    {
        FMenuItem& Item = Join.Items[Line];
        if (Line < Games.size())
        {
            Item = {FormatText("Game of %s", {Games[Line].HostName}), Games[Line].Address};
        }
        else
        {
            // Only the first empty line shows the search message. Row 4, between the games and the
            // address line, is never touched.
            Item = {Line == 0 ? "Looking for games ..." : "", ""};
        }
    }
    FMenuItem& Address = Join.Items[CoopJoinAddress];
    Address.Text = std::string(Translate("Address : ")) + std::string(LastAddress);
    Address.Help = Status.empty() ? "Type the host's address, as 192.168.1.20." : std::string(Status);
}

FMenu MakeJoinWaitMenu()
{
    // Every row is cleared, including the text of Back, while the BackItem index stays 6.
    FMenu Menu = MakeCoopJoinMenu();
    for (FMenuItem& Item : Menu.Items)
    {
        Item = {};
    }
    return Menu;
}

void FillJoinWait(FMenu& Wait, bool bJoined)
{
    Wait.Items[0] = {bJoined ? "Joined !" : "Joining ...", ""};
    Wait.Items[1] = {bJoined ? "Waiting for the host ..." : "", ""};
}
