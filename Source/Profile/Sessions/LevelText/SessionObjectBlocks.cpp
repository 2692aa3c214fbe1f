/*
 * Writes the text of single objects. A CREATE-OBJECT head holds the class name, the position, the
 * direction, and only those values that differ from the class's defaults. Typed child blocks
 * follow: Generator, Lift, Gate, Key, Patrol, Item and ADD Ammo. WriteCreateObject leaves the
 * block open, so callers add children through WriteTypeBlocks and then close it with "]". Block
 * numbers are parsed as floats and truncated to int32, and a missing or non-numeric value becomes
 * 0. Lift and gate flags come from the running FLiftGate when one is given, and from the block
 * otherwise.
 */
#include "Profile/Sessions/LevelText/SessionLevel.h"

#include "Game/Level/Level.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/ObjectBuild.h"
#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
// Indexed by Dir. WriteCreateObject uses only indices 1 to 23, so "SW" at index 0 is never
// written.
constexpr std::array<std::string_view, 24> DirectionNames = {
    "SW", "SW_1", "SW_2", "S", "S_1", "S_2", "SE", "SE_1", "SE_2", "E", "E_1", "E_2",
    "NE", "NE_1", "NE_2", "N", "N_1", "N_2", "NW", "NW_1", "NW_2", "W", "W_1", "W_2",
};

// Truncated toward zero; NaN gives 0 and values beyond the range stop at
// its ends.
int32_t TruncateToInt(float Value)
{
    if (std::isnan(Value))
    {
        return 0;
    }
    // 2147483648.0f is exactly 2^31, so the first float past the int32 range is caught here. For
    // example, 3.9 gives 3, -3.9 gives -3, and 3e9 gives the int32 maximum.
    if (Value >= 2147483648.0f)
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (Value < -2147483648.0f)
    {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(Value);
}

float NumberOf(const FBlock& Block, std::string_view Key)
{
    // A missing key or a non-number gives 0.
    return ParseFloat(Block.Get(Key)).value_or(0.0f);
}

int32_t IntegerOf(const FBlock& Block, std::string_view Key)
{
    return TruncateToInt(NumberOf(Block, Key));
}

// The "Initial" of a child block named by the key, else the class's own
// property; 0 when missing or not a number.
float ClassValue(const FBlock& Class, std::string_view Key)
{
    // The first child whose keyword matches, ignoring case, wins. For example, a child "Energy [
    // Initial = 50 ]" gives 50 even when the class also says Energy = 10.
    for (const FBlock& Child : Class.Children)
    {
        if (EqualsIgnoreCaseAscii(Child.Keyword, Key))
        {
            return NumberOf(Child, "Initial");
        }
    }
    return NumberOf(Class, Key);
}

// Floats differ when they are not equal; a NaN always differs.
bool Differs(float A, float B)
{
    return !(A == B);
}

bool IsFlagBitSet(const FLiftGate* LiftGate, uint32_t Bit, const FBlock& Child, std::string_view Key)
{
    // With a running lift or gate, the answer is the flag bit. Otherwise it is whether the block's
    // integer is non-zero.
    return LiftGate != nullptr ? (LiftGate->Flags & Bit) != 0 : IntegerOf(Child, Key) != 0;
}

int32_t FlagValue(const FLiftGate* LiftGate, uint32_t Bit, const FBlock& Child, std::string_view Key)
{
    // With a lift or gate this gives 0 or 1. Without one, the block's integer passes through
    // unchanged, so 2 stays 2.
    return LiftGate != nullptr ? static_cast<int32_t>(IsFlagBitSet(LiftGate, Bit, Child, Key)) : IntegerOf(Child, Key);
}

// "Key = Value", or "Key [Value]" when the value holds a '[', which the
// other form would read back as a block's opening or a broken line. Both
// read back the value exactly.
void AppendTextProperty(std::string& Text, std::string_view Indent, std::string_view Key, std::string_view Value)
{
    if (Value.find('[') != std::string_view::npos)
    {
        fmt::format_to(std::back_inserter(Text), "{}{} [{}]\n", Indent, Key, Value);
        return;
    }
    fmt::format_to(std::back_inserter(Text), "{}{}\t= {}\n", Indent, Key, Value);
}

void AppendMotionLines(std::string& Text, const FBlock& Class, const FSavedObjectValues& Values)
{
    // Inertia is written whenever either axis is non-zero, even for objects that are not moving.
    if (Values.Motion != nullptr && (Values.Motion->Inertia.X != 0.0f || Values.Motion->Inertia.Y != 0.0f))
    {
        fmt::format_to(std::back_inserter(Text), "\tInertia\t= {:.3f}, {:.3f}\n", Values.Motion->Inertia.X,
                       Values.Motion->Inertia.Y);
    }
    // This is an exact float comparison against the class default. Any difference, however small,
    // writes the live value, rounded to three decimals.
    if (Values.Motion != nullptr && Values.bMoving && Differs(Values.Motion->Thrust, ClassValue(Class, "Thrust")))
    {
        fmt::format_to(std::back_inserter(Text), "\tThrust\t= {:.3f}\n", Values.Motion->Thrust);
    }
}

void AppendStrengthLines(std::string& Text, const FBlock& Class, const FSavedObjectValues& Values)
{
    // The comparison uses the unrounded value. For example, 49.9999 against a class Energy of 50
    // is still written, and it appears as 50.000.
    if (Values.bHasEnergy && Differs(Values.Energy, ClassValue(Class, "Energy")))
    {
        fmt::format_to(std::back_inserter(Text), "\tEnergy\t= {:.3f}\n", Values.Energy);
    }
    if (Values.bHasShield && Differs(Values.Shield, ClassValue(Class, "Shield")))
    {
        fmt::format_to(std::back_inserter(Text), "\tShield\t= {:.3f}\n", Values.Shield);
    }
    if (Values.bHasShieldUpStep && Differs(Values.ShieldUpStep, ClassValue(Class, "Shield-up-step")))
    {
        fmt::format_to(std::back_inserter(Text), "\tShield-up-step\t= {:.3f}\n", Values.ShieldUpStep);
    }
}

void AppendStateLines(std::string& Text, const FBlock& Class, const FPlacedObject& Placed,
                      const FSavedObjectValues& Values)
{
    // The class value is truncated before comparing. For example, a class Turn-timeout of 2.7
    // compares as 2.
    if (Values.bMoving && Values.TurnTimeout != TruncateToInt(ClassValue(Class, "Turn-timeout")))
    {
        fmt::format_to(std::back_inserter(Text), "\tTurn-timeout\t= {}\n", Values.TurnTimeout);
    }
    if (Values.bHasInvisible && Values.bInvisible != (ClassValue(Class, "Invisible") != 0.0f))
    {
        fmt::format_to(std::back_inserter(Text), "\tInvisible\t= {}\n", static_cast<int>(Values.bInvisible));
    }
    // Only-base comes from the placed object and not from the running values, so it is written
    // even for objects with no running record.
    if (Placed.bOnlyBase != (ClassValue(Class, "Only-base") != 0.0f))
    {
        fmt::format_to(std::back_inserter(Text), "\tOnly-base\t= {}\n", static_cast<int>(Placed.bOnlyBase));
    }
    // A banking level of 0 is never written, whatever the class says.
    if (Values.bMoving && Values.BankingLevel != 0)
    {
        fmt::format_to(std::back_inserter(Text), "\tBanking-level\t= {}\n", Values.BankingLevel);
    }
    // When the object moves and has motion, Inter-frame is always written. It has no class default
    // to compare against.
    if (Values.Motion != nullptr && Values.bMoving)
    {
        fmt::format_to(std::back_inserter(Text), "\tInter-frame\t= {}, {}\n", Values.Motion->Heading,
                       Values.Motion->TargetHeading);
    }
    const auto Behaviour = ParseBehaviour(Class.Get("Behaviour"));
    // An only-base object is forced to the Fixed behaviour unless its class already parses as
    // Fixed.
    if (Placed.bOnlyBase && !(Behaviour && *Behaviour == BehaviourFixed))
    {
        Text += "\tBehaviour\t= Fixed \n";
    }
}

void AppendLift(std::string& Text, const FBlock& Child, const FLiftGate* Lift)
{
    using enum FLiftGate::ELiftGateFlag;
    // Present, Active, Going-Up, Stay-Up and Stay-Down take flag bits when a lift is given, and
    // Usage-Count comes from the lift. Delay, Full-load, the key fields, Id and Needs-code always
    // come from the block.
    fmt::format_to(std::back_inserter(Text),
                   "\tTYPE Lift [\n\t\tPresent\t= {}\n\t\tActive\t= {}\n\t\tGoing-Up\t= {}\n\t\tDelay\t= {}\n"
                   "\t\tStay-Up\t= {}\n\t\tStay-Down\t= {}\n\t\tUsage-Count\t= {}\n\t\tFull-load\t= {}\n"
                   "\t\tDestroy-key\t= {}\n\t\tKey-always-needed\t= {}\n\t\tId\t= {}\n\t\tNeeds-code\t= {}\n",
                   FlagValue(Lift, Open, Child, "Present"), FlagValue(Lift, Active, Child, "Active"),
                   FlagValue(Lift, Opening, Child, "Going-Up"), IntegerOf(Child, "Delay"),
                   FlagValue(Lift, StayOpen, Child, "Stay-Up"), FlagValue(Lift, StayClosed, Child, "Stay-Down"),
                   Lift != nullptr ? Lift->UsageCount : IntegerOf(Child, "Usage-Count"), IntegerOf(Child, "Full-load"),
                   IntegerOf(Child, "Destroy-key"), IntegerOf(Child, "Key-always-needed"), IntegerOf(Child, "Id"),
                   IntegerOf(Child, "Needs-code"));
    // Scenery and 3do-file are written only when non-empty, and they use the bracket form if the
    // value holds a '['.
    if (const std::string_view Scenery = Child.Get("Scenery"); !Scenery.empty())
    {
        AppendTextProperty(Text, "\t\t", "Scenery", Scenery);
    }
    if (const std::string_view Destination = Child.Get("3do-file"); !Destination.empty())
    {
        AppendTextProperty(Text, "\t\t", "3do-file", Destination);
    }
    Text += "\t]\n";
}

void AppendGate(std::string& Text, const FBlock& Child, const FLiftGate* Gate)
{
    using enum FLiftGate::ELiftGateFlag;
    // Only the five flag-backed fields take a given gate's state. Sensor, Delay, the key fields,
    // Id and Needs-Code always come from the block.
    fmt::format_to(std::back_inserter(Text),
                   "\tTYPE Gate [\n\t\tOpened\t= {}\n\t\tActive\t= {}\n\t\tClosing\t= {}\n\t\tSensor\t= {}\n"
                   "\t\tDelay\t= {}\n\t\tStay-Opened\t= {}\n\t\tStay-Closed\t= {}\n\t\tDestroy-key\t= {}\n"
                   "\t\tKey-always-needed\t= {}\n\t\tId\t= {}\n\t\tNeeds-Code\t= {}\n\t]\n",
                   FlagValue(Gate, Open, Child, "Opened"), FlagValue(Gate, Active, Child, "Active"),
                   FlagValue(Gate, Opening, Child, "Closing"), IntegerOf(Child, "Sensor"), IntegerOf(Child, "Delay"),
                   FlagValue(Gate, StayOpen, Child, "Stay-Opened"), FlagValue(Gate, StayClosed, Child, "Stay-Closed"),
                   IntegerOf(Child, "Destroy-key"), IntegerOf(Child, "Key-always-needed"), IntegerOf(Child, "Id"),
                   IntegerOf(Child, "Needs-Code"));
}

void AppendKey(std::string& Text, const FBlock& Child)
{
    // A code key also writes its part id, part count and Code-String. The string goes through
    // AppendTextProperty, so a '[' in it is kept.
    if (IntegerOf(Child, "Is-Code") != 0)
    {
        fmt::format_to(std::back_inserter(Text),
                       "\tTYPE Key [\n\t\tId\t= {}\n\t\tIs-Code\t= 1\n\t\tCode-Part-Id\t= {}\n"
                       "\t\tCode-Part-Count\t= {}\n",
                       IntegerOf(Child, "Id"), IntegerOf(Child, "Code-Part-Id"), IntegerOf(Child, "Code-Part-Count"));
        AppendTextProperty(Text, "\t\t", "Code-String", Child.Get("Code-String"));
        Text += "\t]\n";
        return;
    }
    // A plain key keeps only its Id.
    fmt::format_to(std::back_inserter(Text), "\tTYPE Key [\n\t\tId\t= {}\n\t]\n", IntegerOf(Child, "Id"));
}

void AppendGenerator(std::string& Text, const FBlock& Child)
{
    Text += "\tTYPE Generator [\n";
    AppendTextProperty(Text, "\t\t", "Product", Child.Get("Product"));
    fmt::format_to(std::back_inserter(Text),
                   "\t\tMax-births\t= {}\n\t\tBirth-delay\t= {}\n"
                   "\t\tBirth-duration\t= {}\n\t\tStressable\t= {}\n\t\tActive\t= {}\n\t\tStable-population\t= {}\n"
                   "\t]\n",
                   IntegerOf(Child, "Max-births"), IntegerOf(Child, "Birth-delay"), IntegerOf(Child, "Birth-duration"),
                   IntegerOf(Child, "Stressable"), IntegerOf(Child, "Active"), IntegerOf(Child, "Stable-population"));
}

void AppendPatrol(std::string& Text, const FBlock& Child)
{
    // A patrol with a missing or zero Path-ID is left out entirely.
    if (IntegerOf(Child, "Path-ID") == 0)
    {
        return;
    }
    fmt::format_to(std::back_inserter(Text),
                   "\tTYPE Patrol [\n\t\tPath-ID\t= {}\n\t\tPoint-ID\t= {}\n\t\tReverse\t= {}\n\t\tClosed\t= {}\n"
                   "\t\tLoop\t= {}\n\t]\n",
                   IntegerOf(Child, "Path-ID"), IntegerOf(Child, "Point-ID"), IntegerOf(Child, "Reverse"),
                   IntegerOf(Child, "Closed"), IntegerOf(Child, "Loop"));
}

void AppendAmmo(std::string& Text, const FBlock& Child, const FBlock* ClassBlock)
{
    // Here names must match exactly, while the player's live ammo in WritePlayer matches ignoring
    // case.
    if (ClassHasSameAmmo(ClassBlock, Child, EAmmoNameMatch::Exact))
    {
        return;
    }
    Text += "\tADD Ammo [\n";
    AppendTextProperty(Text, "\t\t", "Name", Child.Get("Name"));
    fmt::format_to(std::back_inserter(Text), "\t\tCount\t= {}\n\t\tMax\t= {}\n\t]\n", IntegerOf(Child, "Count"),
                   IntegerOf(Child, "Max"));
}

bool Is(const FBlock& Child, std::string_view Keyword, std::string_view Name)
{
    return EqualsIgnoreCaseAscii(Child.Keyword, Keyword) && EqualsIgnoreCaseAscii(Child.Name, Name);
}
} // namespace

// Returns true when the class has an ADD Ammo child with the same name, as NameMatch decides, and
// the same truncated Count and Max. For example, a class Count of 5.9 equals an ammo Count of 5. A
// null class gives false.
bool ClassHasSameAmmo(const FBlock* ClassBlock, const FBlock& Ammo, EAmmoNameMatch NameMatch)
{
    if (ClassBlock == nullptr)
    {
        return false;
    }
    const std::string_view Name = Ammo.Get("Name");
    for (const FBlock& ClassChild : ClassBlock->Children)
    {
        const std::string_view ClassName = ClassChild.Get("Name");
        const bool bSameName =
            NameMatch == EAmmoNameMatch::Exact ? ClassName == Name : EqualsIgnoreCaseAscii(ClassName, Name);
        if (Is(ClassChild, "add", "ammo") && bSameName && IntegerOf(ClassChild, "Count") == IntegerOf(Ammo, "Count") &&
            IntegerOf(ClassChild, "Max") == IntegerOf(Ammo, "Max"))
        {
            return true;
        }
    }
    return false;
}

const FBlock* FindChildBlock(const FBlock& Block, std::string_view Keyword, std::string_view Name)
{
    for (const FBlock& Child : Block.Children)
    {
        if (Is(Child, Keyword, Name))
        {
            // The first matching child is returned. Both keyword and name are compared ignoring
            // ASCII case.
            return &Child;
        }
    }
    return nullptr;
}

FBlock* FindChildBlock(FBlock& Block, std::string_view Keyword, std::string_view Name)
{
    // The const_cast only removes the const added by std::as_const, because Block itself is
    // non-const.
    return const_cast<FBlock*>(FindChildBlock(std::as_const(Block), Keyword, Name));
}

void WriteCreateObject(std::string& Text, const FLevel& Level, const FPlacedObject& Placed, float X, float Y,
                       const FSavedObjectValues& Values)
{
    // A blank line precedes each block. The block is left open for the caller's child blocks and
    // closing "]".
    Text += "\nCREATE-OBJECT [\n";
    AppendTextProperty(Text, "\t", "Class-name", Placed.ClassName);
    fmt::format_to(std::back_inserter(Text), "\tPosition\t= {:.3f}, {:.3f}\n", X, Y);
    const FBlock* Class = Level.FindClass(Placed.ClassName);
    if (Class != nullptr)
    {
        // Name is written only when the placed object's name is non-empty and differs from the
        // class's name.
        const std::string_view Name = Placed.Class.Get("Name");
        if (!Name.empty() && Name != Class->Get("Name"))
        {
            AppendTextProperty(Text, "\t", "Name", Name);
        }
    }
    // A direction of 0, or any value outside 1 to 23, writes no Dir line.
    if (Values.Direction >= 1 && Values.Direction <= 23)
    {
        fmt::format_to(std::back_inserter(Text), "\tDir\t= {}\n",
                       DirectionNames[static_cast<size_t>(Values.Direction)]);
    }
    // Without a class there are no defaults to compare against, so no value lines follow.
    if (Class == nullptr)
    {
        return;
    }
    AppendMotionLines(Text, *Class, Values);
    AppendStrengthLines(Text, *Class, Values);
    AppendStateLines(Text, *Class, Placed, Values);
}

void WriteCarriedObject(std::string& Text, const FLevel& Level, std::string_view ClassName, float X, float Y,
                        std::optional<int32_t> ItemTimeout)
{
    const FBlock* Class = Level.FindClass(ClassName);
    if (Class == nullptr)
    {
        return;
    }
    FPlacedObject Carried;
    // The class block is copied in, so the Name check in WriteCreateObject finds the same name and
    // writes no Name line.
    Carried.ClassName = ClassName;
    // A fresh placed object is not only-base: a class that is says so in
    // the block.
    Carried.Class = *Class;
    WriteCreateObject(Text, Level, Carried, X, Y, FSavedObjectValues{});
    for (const FBlock& Child : Class->Children)
    {
        // ItemTimeout is passed to every child, but only a TYPE Item child uses it.
        WriteTypeBlocks(Text, Child, Class, nullptr, ItemTimeout);
    }
    Text += "]\n";
}

void WriteTypeBlocks(std::string& Text, const FBlock& Child, const FBlock* ClassBlock, const FLiftGate* LiftGate,
                     std::optional<int32_t> ItemTimeout)
{
    // Child blocks of any other keyword and name are dropped from the file.
    if (Is(Child, "type", "generator"))
    {
        AppendGenerator(Text, Child);
    }
    else if (Is(Child, "type", "lift"))
    {
        AppendLift(Text, Child, LiftGate);
    }
    else if (Is(Child, "type", "gate"))
    {
        AppendGate(Text, Child, LiftGate);
    }
    else if (Is(Child, "type", "key"))
    {
        AppendKey(Text, Child);
    }
    else if (Is(Child, "type", "patrol"))
    {
        AppendPatrol(Text, Child);
    }
    else if (Is(Child, "type", "item"))
    {
        // A given timeout overrides the block's own. A result of 0 writes no Item block at all.
        const int32_t Timeout = ItemTimeout.value_or(IntegerOf(Child, "Timeout"));
        if (Timeout != 0)
        {
            fmt::format_to(std::back_inserter(Text), "\tTYPE Item [\n\t\tTimeout\t= {}\n\t]\n", Timeout);
        }
    }
    else if (Is(Child, "add", "ammo"))
    {
        AppendAmmo(Text, Child, ClassBlock);
    }
}
