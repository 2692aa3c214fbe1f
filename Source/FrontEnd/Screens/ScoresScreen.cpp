/*
 * Reads the table from the game folder and enters the new run, if one is given. It then builds the
 * text commands and the bar once, before the loop. Each frame draws the picture, the table and,
 * for a run that entered, the bar. The glyph sheet is always released after the loop, and the
 * picture sheet only when it was made.
 */
#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "FrontEnd/Screens/Scores.h"
#include "FrontEnd/Screens/ScreenLoop.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Profile/Scores/ScoreColumns.h"
#include "Render/Renderer.h"
#include "Resources/Gaf/GafSprites.h"
#include "Services/GameFolder.h"

#include <cstdio>

namespace
{
// Ranks the run and keeps the table on disk; the rank, 0 when it did not
// enter (the file is then left alone).
uint32_t EnterRecord(FScoreTable& Table, const std::filesystem::path& Path, const FScoreRecord& Record)
{
    const uint32_t Rank = InsertScore(Table, Record);
    // A failed write is only reported; the rank still stands, so the bar is drawn for this showing
    // even though the file was not updated.
    if (Rank != 0 && !WriteScores(Path, Table))
    {
        std::fprintf(stderr, "Cannot write %s\n", Path.string().c_str());
    }
    return Rank;
}

int32_t FontBaseline(const FMenuArt& Art)
{
    // Fonts count from 1: with fewer than four fonts the bar's baseline is taken as 0.
    return Art.Fonts.size() < ScoreFont ? 0 : Art.Fonts[ScoreFont - 1].Baseline;
}

// The background's first frame, when it names a bitmap that exists.
std::optional<FGafFrame> BackgroundFrame(const std::optional<FGafSprites>& Sprites)
{
    if (!Sprites || Sprites->Animations.empty() || Sprites->Animations[0].Frames.empty())
    {
        return std::nullopt;
    }
    const FGafFrame& Frame = Sprites->Animations[0].Frames[0];
    // Bitmap numbers count from 1, so 0 or a number past the list leaves the screen without a
    // picture.
    if (Frame.Bitmap == 0 || Frame.Bitmap > Sprites->Bitmaps.size())
    {
        return std::nullopt;
    }
    return Frame;
}
} // namespace

std::filesystem::path ScoreFilePath()
{
    return GameFolder / ScoreFileName;
}

void RunScores(const FMenuHost& Host, FRenderer& Renderer, const FResourceArchive& Archive, const FMenuArt& Art,
               const std::optional<FScoreRecord>& NewRecord)
{
    const std::filesystem::path Path = ScoreFilePath();
    FScoreTable Table = ReadScores(Path);
    const uint32_t Rank = NewRecord ? EnterRecord(Table, Path, *NewRecord) : 0;

    const std::optional<FGafSprites> Sprites = LoadGafSprites(Archive, ScorePicturePath);
    const std::optional<FGafFrame> Background = BackgroundFrame(Sprites);
    // With no usable frame no sheet is made, and Draw and the release below both skip it.
    FSpriteSheet PictureSheet = Background ? Renderer.CreateSpriteSheet(Sprites->Bitmaps) : FSpriteSheet{};
    FSpriteSheet Glyphs = Renderer.CreateSpriteSheet(Art.GlyphBitmaps);
    const std::vector<FDrawCommand> Commands = BuildScoreTable(Art, Table);
    const FScoreBar Bar = ScoreHighlightBar(Rank, FontBaseline(Art));

    const auto Draw = [&]
    {
        if (Background)
        {
            // The frame's offsets are measured from the screen centre, (320, 240).
            Renderer.DrawSprite(PictureSheet, Background->Bitmap - 1, float(Background->OffsetX + 320),
                                float(Background->OffsetY + 240));
        }
        for (const FDrawCommand& Command : Commands)
        {
            SubmitDrawCommand(Renderer, Glyphs, Command);
        }
        if (Rank != 0)
        {
            // Frame 0 of the white sheet, stretched to 640 wide and to the bar's height, brightens
            // the row of the run that entered.
            Renderer.DrawSprite(Renderer.GetWhiteSheet(), 0, 0, float(Bar.Top), false, false, EDrawMode::Brighten, 640,
                                float(Bar.Bottom - Bar.Top));
        }
    };
    RunScreenLoop(Host, Renderer, {.Draw = Draw});
    Renderer.ReleaseSheet(Glyphs);
    if (Background)
    {
        Renderer.ReleaseSheet(PictureSheet);
    }
}
