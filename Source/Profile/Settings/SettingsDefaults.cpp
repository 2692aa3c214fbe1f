#include "Profile/Settings/Settings.h"

#include "Platform/UserEnvironment.h"

#include <algorithm>

namespace
{
struct FDefaultRow
{
    std::string_view Key;
    // Keyboard, mouse, joystick: code, second code, fixed.
    struct FEntry
    {
        int32_t Code;
        int32_t SecondCode;
        bool bFixed;
    } Devices[BindingDeviceCount];
};

constexpr FDefaultRow::FEntry Fixed(int32_t Code, int32_t SecondCode = 0)
{
    return {Code, SecondCode, true};
}

constexpr FDefaultRow::FEntry Free(int32_t Code, int32_t SecondCode = 0)
{
    return {Code, SecondCode, false};
}

// Codes: 1..255 keys, 259 mouse left, 260 mouse right, 512 + n gamepad
// input n, 1025 mouse wheel down.
constexpr FDefaultRow DefaultRows[] = {
    {"", {Fixed(0), Fixed(0), Fixed(0)}},
    {"action-fire", {Free(259), Free(259), Free(516)}},
    {"action-forward", {Free(87), Free(260), Fixed(514)}},
    {"action-backward", {Free(83), Free(208), Fixed(515)}},
    {"action-left", {Free(65, 30), Fixed(0), Fixed(512)}},
    {"action-right", {Free(68, 30), Fixed(0), Fixed(513)}},
    {"action-strafe-left", {Free(65), Free(203), Fixed(512, 517)}},
    {"action-strafe-right", {Free(68), Free(205), Fixed(513, 517)}},
    {"action-next-weapon", {Free(1025), Free(14), Free(518)}},
    {"action-toggle-hilo-speed", {Free(28), Free(209), Free(519)}},
    {"action-map", {Free(15), Free(77), Free(77)}},
    {"action-inventory", {Free(73), Free(73), Free(73)}},
    {"action-help", {Fixed(16), Fixed(16), Fixed(16)}},
    {"action-pause", {Free(80), Free(80), Free(80)}},
    {"action-cycle-panels", {Free(96), Free(15), Free(15)}},
    {"action-menu", {Free(1), Free(1), Free(1)}},
    {"action-weapon-1", {Fixed(49), Fixed(49), Fixed(49)}},
    {"action-weapon-2", {Fixed(50), Fixed(50), Fixed(50)}},
    {"action-weapon-3", {Fixed(51), Fixed(51), Fixed(51)}},
    {"action-weapon-4", {Fixed(52), Fixed(52), Fixed(52)}},
    {"action-weapon-5", {Fixed(53), Fixed(53), Fixed(53)}},
    {"action-weapon-6", {Fixed(54), Fixed(54), Fixed(54)}},
    {"action-weapon-7", {Fixed(55), Fixed(55), Fixed(55)}},
    {"action-weapon-8", {Fixed(56), Fixed(56), Fixed(56)}},
    {"action-weapon-9", {Fixed(57), Fixed(57), Fixed(57)}},
    {"action-pannel-help", {Fixed(17), Fixed(17), Fixed(17)}},
};
static_assert(std::size(DefaultRows) == BindingRowCount);

// A fixed binding carries the mark in Code, and in SecondCode when that is 0.
FKeyBinding MakeBinding(const FDefaultRow::FEntry& Entry)
{
    const uint32_t Mark = Entry.bFixed ? FixedBindingBit : 0u;
    const uint32_t SecondMark = Entry.bFixed && Entry.SecondCode == 0 ? FixedBindingBit : 0u;
    return {static_cast<int32_t>(static_cast<uint32_t>(Entry.Code) | Mark),
            static_cast<int32_t>(static_cast<uint32_t>(Entry.SecondCode) | SecondMark)};
}

FKeyBindingTable BuildDefaultBindings()
{
    FKeyBindingTable Table;
    for (size_t Device = 0; Device < BindingDeviceCount; ++Device)
    {
        for (size_t Row = 0; Row < BindingRowCount; ++Row)
        {
            Table[Device * BindingRowCount + Row] = MakeBinding(DefaultRows[Row].Devices[Device]);
        }
    }
    return Table;
}

constexpr size_t PlayerNameLimit = 14;
} // namespace

const FKeyBindingTable& DefaultBindings()
{
    static const FKeyBindingTable Table = BuildDefaultBindings();
    return Table;
}

std::string_view ActionKey(size_t Row)
{
    return Row < BindingRowCount ? DefaultRows[Row].Key : std::string_view();
}

size_t BindingBlockIndex(EControlDevice Device)
{
    switch (Device)
    {
    case EControlDevice::Mouse:
        return 1;
    case EControlDevice::Joystick:
        return 2;
    default:
        return 0;
    }
}

// Control characters are refused too: a line feed in a name would end its
// line in the settings text and in a session header.
bool IsValidPlayerName(std::string_view Name)
{
    const auto IsControl = [](char C) { return static_cast<unsigned char>(C) < 0x20; };
    return !Name.empty() && Name.find_first_of("\\/:*?\"<>|.") == std::string_view::npos &&
           std::none_of(Name.begin(), Name.end(), IsControl);
}

std::string DefaultPlayerName()
{
    std::string Name = SystemUserName();
    Name.resize(std::min(Name.size(), PlayerNameLimit));
    return IsValidPlayerName(Name) ? Name : std::string("Player");
}

FSettings::FSettings()
    : SessionName(DefaultPlayerName()), Bindings(DefaultBindings()), Difficulties(DefaultDifficulty().Rows)
{
}

const FDifficultyRow& FSettings::CurrentDifficulty() const
{
    return Difficulties[std::min<uint64_t>(DifficultyLevel, Difficulties.size() - 1)];
}

std::span<const FKeyBinding, BindingRowCount> FSettings::DeviceBindings(EControlDevice Device) const
{
    return std::span<const FKeyBinding, BindingRowCount>(Bindings.data() + BindingBlockIndex(Device) * BindingRowCount,
                                                         BindingRowCount);
}

std::span<FKeyBinding, BindingRowCount> FSettings::DeviceBindings(EControlDevice Device)
{
    return std::span<FKeyBinding, BindingRowCount>(Bindings.data() + BindingBlockIndex(Device) * BindingRowCount,
                                                   BindingRowCount);
}

void FSettings::SetPlayerName(std::string Name)
{
    PlayerFolder = PlayerFolder.parent_path() / Name;
    SessionName = std::move(Name);
}
