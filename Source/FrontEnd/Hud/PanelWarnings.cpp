/*
 * Posts the panel's lock and low-shield warnings into the floating message list. Each warning has
 * its own fixed row, so both can show at once. A warning already on its row only has its life
 * extended.
 */
#include "FrontEnd/Hud/PanelWarnings.h"

#include "FrontEnd/Hud/Panel.h"
#include "Game/Messages/Messages.h"
#include "Resources/Text/LocalisedText.h"

namespace
{
constexpr int32_t WarningX = 100;
constexpr uint32_t WarningLifeMs = 500;
constexpr uint32_t WarningFont = 3;
constexpr int32_t LockRow = 90;
constexpr int32_t ShieldRow = 100;
} // namespace

void PostRowWarning(FMessageList& Messages, int32_t Row, std::string_view Text)
{
    if (Messages.HasMessageAt(WarningX, Row))
    {
        Messages.SetRowLife(Row, WarningLifeMs);
        return;
    }
    FMessage Warning;
    Warning.Text = std::string(Text);
    Warning.X = float(WarningX);
    Warning.Y = float(Row);
    Warning.LifeMs = WarningLifeMs;
    Warning.bTypewriter = true;
    Warning.bFirstFontSet = true;
    Warning.Font = WarningFont;
    Warning.Colour = FTextColour{255, 0xFFFFFF, 0};
    Messages.Add(std::move(Warning), MessageAddReplace);
}

void FPanel::PostWarnings(const FPanelStatus& Status, FMessageList& Messages) const
{
    // No warning is posted while green info is hidden.
    if (!DisplayFlags[DisplayHudGreenInfo])
    {
        return;
    }
    // Lock warnings need panel level 1; shield warnings need level 2.
    if (Level >= 1 && Status.Locked)
    {
        PostRowWarning(Messages, LockRow, Translate("WARNING : YOU ARE LOCKED"));
    }
    if (Level >= 2 && IsShieldLow(Status))
    {
        PostRowWarning(Messages, ShieldRow, Translate("DANGER : SHIELD IS LOW"));
    }
}
