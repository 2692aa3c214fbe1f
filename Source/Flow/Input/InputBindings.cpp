/*
 * Names bindings for display and holds the table of action labels.
 */
#include "Flow/Input/InputBindings.h"

#include "Flow/Input/InputCodes.h"

std::string BindingName(const FInputBinding& Binding)
{
    const uint32_t Primary = static_cast<uint32_t>(Binding.Primary) & InputCodeMask;
    const uint32_t Secondary = static_cast<uint32_t>(Binding.Secondary) & InputCodeMask;
    // A chord names its second input first: a secondary of LEFT SHIFT with a primary of A gives
    // "LEFT SHIFT + A".
    if (Secondary != 0)
    {
        return KeyName(Secondary) + " + " + KeyName(Primary);
    }
    return KeyName(Primary);
}

// Entries pair an action number with its label. They are listed in display order rather than by
// action number.
const std::array<FActionLabel, 25> ActionLabels = {{
    {12, "Help"},      {25, "Panel Help"}, {16, "Weapon #1"},     {17, "Weapon #2"},   {18, "Weapon #3"},
    {19, "Weapon #4"}, {20, "Weapon #5"},  {21, "Weapon #6"},     {22, "Weapon #7"},   {23, "Weapon #8"},
    {24, "Weapon #9"}, {1, "Fire"},        {8, "Next Weapon"},    {11, "Inventory"},   {10, "Map"},
    {15, "Menu"},      {13, "Pause"},      {9, "High/Low Speed"}, {2, "Forward"},      {3, "Backward"},
    {4, "Left"},       {5, "Right"},       {6, "Strafe Left"},    {7, "Strafe Right"}, {14, "Panel Config."},
}};
