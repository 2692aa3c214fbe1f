#pragma once

// The panel help: a label for each part of the panel with a thin green
// leader line ending in a small cross on the part it names. Points are
// anchored to the view's centre, its right end or its bottom, so the overlay
// follows the panel at any view width.

#include <array>
#include <cstdint>
#include <string_view>

enum class EHelpAnchor : uint8_t
{
    Zero = 0,
    // W shifted right by one.
    Centre = 1,
    End = 2,
    // Counts from 0, as Zero does.
    Top = 3,
    // 480.
    Bottom = 4,
    // Eight pixels after the entry's label text.
    AfterLabel = 5,
};

struct FHelpAnchor
{
    EHelpAnchor Kind = EHelpAnchor::Zero;
    int32_t Offset = 0;
};

struct FHelpPoint
{
    FHelpAnchor X;
    FHelpAnchor Y;
};

struct FPanelHelpEntry
{
    std::string_view Label;
    // Point 0 is where the label starts; points 1..LastPoint are the corners
    // of the leader line.
    std::array<FHelpPoint, 5> Points;
    uint32_t LastPoint = 4;
};

extern const std::array<FPanelHelpEntry, 13> PanelHelpEntries;

// The anchor's base plus its offset, for a view Width wide and a label that
// ends at LabelEnd.
int32_t ResolveHelpAnchor(const FHelpAnchor& Anchor, int32_t Width, int32_t LabelEnd);
