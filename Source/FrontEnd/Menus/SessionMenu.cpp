/*
 * Builds and runs the saved-sessions page. It formats each session's row and help text, lays out
 * the menu, and loads the shown sessions' thumbnails into one sprite sheet that lives only as long
 * as the page. The Draw callback passed to RunMenu draws the thumbnail of the row under the
 * pointer. The chosen row maps back to a session index.
 */
#include "FrontEnd/Menus/SessionMenu.h"

#include "Core/Truncation.h"
#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "Profile/Sessions/Store/SessionThumbnail.h"
#include "Render/Renderer.h"
#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace
{
// Indexed by the difficulty value; larger values are clamped to the last entry.
constexpr std::array<std::string_view, 4> DifficultyTexts{"Easy", "Normal", "Hard", "Insane"};

struct FPlayTime
{
    uint32_t Hours = 0;
    uint32_t Minutes = 0;
    uint32_t Seconds = 0;
};

// For example, 3725000 ms splits into 1 h, 2 mn and 5 sec. Hours have no upper bound.
FPlayTime SplitPlayTime(uint32_t Ms)
{
    return {Ms / 3600000, (Ms % 3600000) / 60000, (Ms % 60000) / 1000};
}

// Wraps the pixels at the fixed thumbnail size.
FBitmap ThumbnailBitmap(std::vector<uint16_t> Pixels)
{
    FBitmap Bitmap;
    Bitmap.Width = ThumbnailWidth;
    Bitmap.Height = ThumbnailHeight;
    Bitmap.Pixels = std::move(Pixels);
    return Bitmap;
}
} // namespace

std::string_view SessionDifficultyName(uint64_t Difficulty)
{
    // A difficulty of 7 is clamped to index 3, "Insane".
    return DifficultyTexts[std::min<uint64_t>(Difficulty, DifficultyTexts.size() - 1)];
}

std::string SessionRowText(const FSession& Session)
{
    const FPlayTime Time = SplitPlayTime(Session.PlayTimeMs);
    return fmt::format("{}   [{} h {} mn {} sec] ", Session.Title, Time.Hours, Time.Minutes, Time.Seconds);
}

std::string DescribeSession(const FSession& Session)
{
    const FPlayTime Time = SplitPlayTime(Session.PlayTimeMs);
    return FormatText("%s   (%d:%d:%d)\nEnergy : %d\nShield : %d\nDifficulty : %s ...\n",
                      {Session.Title, Time.Hours, Time.Minutes, Time.Seconds, TruncateToInt32(Session.Energy),
                       TruncateToInt32(Session.Shield), Translate(SessionDifficultyName(Session.Difficulty))});
}

FMenu MakeSessionMenu(std::span<const FSession> Sessions)
{
    FMenu Menu;
    Menu.Left = 265;
    Menu.Top = 70;
    Menu.Right = 640;
    Menu.Bottom = 480;
    Menu.ItemStepX = 0;
    Menu.LineHeight = 35;
    Menu.Header1 = "Saved sessions";
    Menu.TitleFont = 1;
    Menu.HoverFont = 4;
    Menu.ItemFont = 3;
    Menu.InitialFocus = 0;
    // At most SessionMenuRows sessions are shown; any later ones are left off the page.
    const size_t Shown = std::min(Sessions.size(), SessionMenuRows);
    for (const FSession& Session : Sessions.first(Shown))
    {
        const std::string Help = FormatText("Energy : %d\nShield : %d\nDifficulty : %s ...\n",
                                            {TruncateToInt32(Session.Energy), TruncateToInt32(Session.Shield),
                                             Translate(SessionDifficultyName(Session.Difficulty))});
        Menu.Items.push_back({SessionRowText(Session), Help});
    }
    // The spacer appears only on a short list. With 3 sessions, rows 0 to 2 are sessions, row 3 is
    // the spacer and row 4 is Back; with 7 or more sessions, Back is row 7.
    if (Shown < SessionMenuRows)
    {
        Menu.Items.push_back({"", ""});
    }
    Menu.Items.push_back({"Back", ""});
    Menu.BackItem = Menu.Items.size() - 1;
    return Menu;
}

void DrawHoveredSessionThumbnail(FRenderer& Renderer, const FSessionThumbnails& Thumbnails, const FMenuState& State)
{
    // Rows past RowThumbnail, such as the spacer and Back, draw nothing. So does a page with no
    // sheet.
    if (!Thumbnails.Sheet || !State.RowUnderPointer || *State.RowUnderPointer >= Thumbnails.RowThumbnail.size())
    {
        return;
    }
    if (const std::optional<size_t> Index = Thumbnails.RowThumbnail[*State.RowUnderPointer])
    {
        Renderer.DrawSprite(*Thumbnails.Sheet, *Index, SessionThumbnailX, SessionThumbnailY);
    }
}

std::optional<size_t> RunSessionMenu(const FMenuHost& Host, FRenderer& Renderer, const FMenuArt& Art,
                                     const FMenuSheets& Sheets, FRandom& Random, std::span<const FSession> Sessions)
{
    const FMenu Menu = MakeSessionMenu(Sessions);
    const size_t Shown = std::min(Sessions.size(), SessionMenuRows);
    FSessionThumbnails Thumbnails;
    std::vector<FBitmap> Bitmaps;
    for (const FSession& Session : Sessions.first(Shown))
    {
        std::optional<std::vector<uint16_t>> Pixels = ReadSessionThumbnail(Session);
        // The thumbnail index is the bitmap's position in Bitmaps, which is also its index in the
        // sheet. For example, if only rows 0 and 2 have thumbnails, they map to 0 and 1, and row 1
        // maps to none.
        Thumbnails.RowThumbnail.push_back(Pixels ? std::optional(Bitmaps.size()) : std::nullopt);
        if (Pixels)
        {
            Bitmaps.push_back(ThumbnailBitmap(std::move(*Pixels)));
        }
    }
    FSpriteSheet Sheet;
    if (!Bitmaps.empty())
    {
        Sheet = Renderer.CreateSpriteSheet(Bitmaps);
        // Thumbnails.Sheet stays null when no session has a thumbnail.
        Thumbnails.Sheet = &Sheet;
    }
    // The callback captures the locals by reference, which is valid only while RunMenu runs.
    const auto Draw = [&](const FMenuState& State) { DrawHoveredSessionThumbnail(Renderer, Thumbnails, State); };
    const std::optional<uint64_t> Row = RunMenu(Host, Renderer, Art, Sheets, Menu, Random, nullptr, {}, Draw);
    // The thumbnails' texture goes with the page, or every visit would keep one.
    Renderer.ReleaseSheet(Sheet);
    // Rows at or past Shown are the spacer or Back, which choose no session.
    if (Row && *Row < Shown)
    {
        return size_t(*Row);
    }
    return std::nullopt;
}
