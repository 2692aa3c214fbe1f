/*
 * Settles objects that were hit and have no energy left. A two-pieces object first loses its top
 * piece and restarts as its base with the class's initial energy and shield. Otherwise the placed
 * entry is removed, its drops are queued in Context.Drops at FDropPlacer offsets, its generator's
 * Births falls and the live-enemy count drops, paying a bonus when it reaches zero. Either outcome
 * spawns the object's explosions and pays its reward.
 */
#include "Game/Combat/Deaths.h"

#include "Core/Random.h"
#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Game/State/ClassKeys.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/Text/TextFormat.h"
#include "Resources/Values/ValueParsers.h"
#include "Services/PlayerView.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace
{
// Only these SubTypes pay a reward in PayReward.
constexpr std::array<std::string_view, 11> RewardKinds = {"cop",    "staticgen", "talox",  "walker", "burner", "jeep",
                                                          "roller", "heli",      "turret", "spider", "tank"};

// Walks the drop offsets: mirrored pairs around a centre drop, the step
// widening by 10 and the row cycling 0, -10, +10 after every pair.
struct FDropPlacer
{
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Step = 32;
    bool bStarted = false;

    // From a fresh placer the offsets are (0,0), (-32,0), (32,0), (0,-10), (-42,-10), (42,-10),
    // (0,10), (-52,10), (52,10); once the row comes back to 0 the centre is skipped, giving
    // (-62,0), (62,0).
    std::pair<int32_t, int32_t> Next()
    {
        if (!bStarted)
        {
            bStarted = true;
            return {X, Y};
        }
        if (X < 0)
        {
            X = -X;
        }
        else if (X == 0)
        {
            X = -Step;
        }
        else
        {
            Step += 10;
            const int32_t OldY = Y;
            Y = OldY == 0 ? -10 : (OldY == -10 ? 10 : 0);
            X = OldY == 10 ? -Step : 0;
        }
        return {X, Y};
    }
};

bool IsSpaceByte(char Byte)
{
    return std::isspace(static_cast<unsigned char>(Byte)) != 0;
}

// Runs of whitespace separate words, so no empty words appear; the views point into Text.
std::vector<std::string_view> SplitWords(std::string_view Text)
{
    std::vector<std::string_view> Words;
    size_t Position = 0;
    while (Position < Text.size())
    {
        while (Position < Text.size() && IsSpaceByte(Text[Position]))
        {
            ++Position;
        }
        const size_t Start = Position;
        while (Position < Text.size() && !IsSpaceByte(Text[Position]))
        {
            ++Position;
        }
        if (Position > Start)
        {
            Words.push_back(Text.substr(Start, Position - Start));
        }
    }
    return Words;
}

// |Value| as a draw range; |INT_MIN| does not fit and takes the largest.
int32_t Magnitude(int Value)
{
    return static_cast<int32_t>(std::min<int64_t>(std::llabs(int64_t{Value}), INT32_MAX));
}

struct FRandomDrop
{
    std::string_view Name;
    int32_t Chance = 0;
    int32_t Range = 0;
};

FMessage MakeDeathMessage(std::string Text, float X, float Y, uint32_t Life, uint32_t Font, uint32_t Colour)
{
    FMessage Message;
    Message.Text = std::move(Text);
    Message.X = X;
    Message.Y = Y;
    Message.LifeMs = Life;
    Message.Font = Font;
    Message.Colour = FTextColour{255, Colour, 0};
    return Message;
}

// Cash is paid only when there is a first player, but the message is posted either way, with a
// fixed name as the fallback.
void PayLastEnemyBonus(FDeathsContext& Context)
{
    const FPlayerView* Player = Context.FirstPlayer;
    if (Player != nullptr)
    {
        Player->State->Cash = AddF(Player->State->Cash, LastEnemyBonus);
        Player->State->MoneyEarned = AddF(Player->State->MoneyEarned, LastEnemyBonus);
    }
    const std::string_view Name = Player != nullptr ? Player->Name : std::string_view("Jack");
    std::string Text = FormatText(
        "You are so professional %s !\nNo more enemy in this level !\n  Real Killer Bonus : +%d $", {Name, 100000});
    Context.Messages.Add(MakeDeathMessage(std::move(Text), 70.0f, 138.0f, 10000, 6, 0xFFFFFF), MessageAddReplace);
}

// Frees a birth in a stable-population generator. Nothing happens without a parent, when the
// parent is not in Context.Objects, or when the parent's placed entry is already removed.
void TellGenerator(FDeathsContext& Context, const FObject& Object)
{
    if (!Object.ParentGenerator)
    {
        return;
    }
    FObject* Parent = FindObjectByPlacedIndex(Context.Objects, *Object.ParentGenerator);
    if (Parent != nullptr && Parent->Generator && Parent->Generator->bStablePopulation &&
        !IsPlacedRemoved(Context.Level, Parent->PlacedIndex))
    {
        Parent->Generator->Births -= 1;
    }
}

// The bonus is paid on the enemy death that brings LiveEnemies to exactly zero.
void DieForGood(FDeathsContext& Context, FObject& Object, FPlacedObject& Placed)
{
    Placed.bRemoved = true;
    ParseDropList(Context.World.Random, Placed, Context.Drops);
    TellGenerator(Context, Object);
    if (Object.IsEnemy())
    {
        Context.LiveEnemies -= 1;
        if (Context.LiveEnemies == 0)
        {
            PayLastEnemyBonus(Context);
        }
    }
}

// The reward needs a positive amount (a NaN reward fails the test), a first player and a listed
// SubType. The amount rises as a camera-relative message from the truncated position. The class's
// Name, or ClassName when that is empty, follows 32 pixels up and left and rises more slowly.
void PayReward(FDeathsContext& Context, const FObject& Object, const FPlacedObject& Placed)
{
    const FPlayerView* Player = Context.FirstPlayer;
    if (!(Object.Reward > 0.0f) || Player == nullptr ||
        std::ranges::find(RewardKinds, Placed.SubType) == RewardKinds.end())
    {
        return;
    }
    Player->State->Cash = AddF(Player->State->Cash, Object.Reward);
    Player->State->MoneyEarned = AddF(Player->State->MoneyEarned, Object.Reward);
    const float X = static_cast<float>(TruncateToInt32(Object.Motion.Position.X));
    const float Y = static_cast<float>(TruncateToInt32(Object.Motion.Position.Y));
    FMessage Amount = MakeDeathMessage(fmt::format("{} $", TruncateToInt32(Object.Reward)), X, Y, 2000, 2, 0xF0FF10);
    Amount.VelY = -1.5f;
    Amount.bCameraRelative = true;
    Amount.bTypewriter = true;
    Context.Messages.Add(std::move(Amount), MessageAddReplace);
    std::string Name(Placed.Class.Get("Name"));
    if (Name.empty())
    {
        Name = Placed.ClassName;
    }
    FMessage Label = MakeDeathMessage(std::move(Name), X - 32.0f, Y - 32.0f, 2000, 6, 0xFFFFFF);
    Label.VelY = -1.0f;
    Label.bCameraRelative = true;
    Label.bTypewriter = true;
    Context.Messages.Add(std::move(Label), MessageAddReplace);
}
} // namespace

// DropOffset(3) steps past the centre three times and returns (0,-10).
std::pair<int32_t, int32_t> DropOffset(uint32_t Index)
{
    FDropPlacer Placer;
    std::pair<int32_t, int32_t> Offset = Placer.Next();
    for (uint32_t Step = 0; Step < Index; ++Step)
    {
        Offset = Placer.Next();
    }
    return Offset;
}

// Only property keys are read, from last to first. A first word of 'have', in any case, always
// drops the second word. 'random Name Chance Range' is kept with the magnitudes of both numbers
// when both parse. Shorter keys, other first words and bad numbers are ignored.
void ParseDropList(FRandom& Random, const FPlacedObject& Placed, std::vector<FDropRequest>& Drops)
{
    std::vector<std::string_view> Haves;
    std::vector<FRandomDrop> Randoms;
    const auto& Properties = Placed.Class.Properties;
    for (auto Property = Properties.rbegin(); Property != Properties.rend(); ++Property)
    {
        const std::vector<std::string_view> Words = SplitWords(Property->Key);
        if (Words.size() < 2)
        {
            continue;
        }
        const std::string First = ToLowerCopy(Words[0]);
        if (First == "have")
        {
            Haves.push_back(Words[1]);
        }
        else if (First == "random" && Words.size() >= 4)
        {
            const auto Chance = ParseInt(Words[2]);
            const auto Range = ParseInt(Words[3]);
            if (Chance && Range)
            {
                Randoms.push_back({Words[1], Magnitude(*Chance), Magnitude(*Range)});
            }
        }
    }
    // Have drops take offsets before random ones, and a random drop uses the next offset only when
    // it succeeds.
    const int32_t BaseX = TruncateToInt32(Placed.X);
    const int32_t BaseY = TruncateToInt32(Placed.Y);
    FDropPlacer Placer;
    const auto Drop = [&](std::string_view Name)
    {
        const auto [OffsetX, OffsetY] = Placer.Next();
        Drops.push_back({std::string(Name), static_cast<float>(int64_t{BaseX} + OffsetX),
                         static_cast<float>(int64_t{BaseY} + OffsetY)});
    };
    for (const std::string_view Name : Haves)
    {
        Drop(Name);
    }
    for (const FRandomDrop& Entry : Randoms)
    {
        // The drop is kept when the draw plus one does not exceed Chance; the sum is in 64 bits so
        // a draw of INT32_MAX cannot overflow.
        const int32_t Drawn = Random.Draw(Entry.Range);
        if (int64_t{Drawn} + 1 <= Entry.Chance)
        {
            Drop(Entry.Name);
        }
    }
}

float FindInitialValue(const FPlacedObject& Placed, std::string_view Keyword)
{
    const FBlock* Child = Placed.Class.FindChild(Keyword);
    return Child != nullptr ? ReadBlockFloat(Child, "Initial") : 0.0f;
}

bool OnObjectDestroyed(FDeathsContext& Context, FObject& Object)
{
    // NaN energy fails this test, so such an object stays.
    if (!Object.bHit || !(Object.Energy <= 0.0f))
    {
        return false;
    }
    // Without a placed entry the object is just removed, with no drops, explosions or reward.
    if (Object.PlacedIndex >= Context.Level.PlacedObjects.size())
    {
        return true;
    }
    FPlacedObject& Placed = Context.Level.PlacedObjects[Object.PlacedIndex];
    // The first destruction of a 'Two-pieces' object keeps its base; bOnlyBase, set below, makes
    // the next one final.
    const bool bSecondPiece = !Placed.bOnlyBase && ReadBlockFlag(&Placed.Class, "Two-pieces");
    if (bSecondPiece)
    {
        Placed.bRemoved = false;
    }
    else
    {
        DieForGood(Context, Object, Placed);
    }
    // Explosions and the reward come on both destructions, so a two-pieces object pays twice.
    for (const FExplosionSpec& Spec : Object.Explosions)
    {
        Context.World.SpawnFx(Spec.BoomFx, Object.Motion.Position.X, Object.Motion.Position.Y, Object.Altitude,
                              Spec.Damage, Spec.DamageZone);
    }
    PayReward(Context, Object, Placed);
    if (!bSecondPiece)
    {
        return true;
    }
    // Clearing bHit stops the base being destroyed again before a new hit. A missing Energy or
    // Shield child restarts that value at 0.
    Placed.bOnlyBase = true;
    Object.Energy = FindInitialValue(Placed, "Energy");
    Object.Shield = FindInitialValue(Placed, "Shield");
    Object.ShieldUpStep = 0.0f;
    Object.bHit = 0;
    return false;
}
