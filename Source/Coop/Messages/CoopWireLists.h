#pragma once

// Lists and bit sets on the co-op wire, shared by the message readers.

#include "Coop/Messages/CoopMessageTypes.h"
#include "Coop/Transport/NetWire.h"

#include <optional>
#include <vector>

// Every element takes at least one byte of the message, so a list can never
// hold more elements than the message has bytes: memory stays bounded by the
// message size whatever count a peer claims.
template <typename TElement, typename TReadElement>
std::optional<std::vector<TElement>> ReadCoopList(FNetReader& Reader, TReadElement&& ReadElement)
{
    const uint32_t Count = Reader.ReadU32();
    if (Reader.bError || Count > CoopListLimit)
    {
        return std::nullopt;
    }
    std::vector<TElement> Elements;
    for (uint32_t Index = 0; Index < Count && !Reader.bError; ++Index)
    {
        Elements.push_back(ReadElement(Reader));
    }
    if (Reader.bError)
    {
        return std::nullopt;
    }
    return Elements;
}

template <typename TElement, typename TWriteElement>
void WriteCoopList(std::vector<uint8_t>& Out, const TElement& Elements, TWriteElement&& WriteElement)
{
    WriteNetU32(Out, static_cast<uint32_t>(Elements.size()));
    for (const auto& Element : Elements)
    {
        WriteElement(Out, Element);
    }
}

void WriteCoopBitSet(std::vector<uint8_t>& Out, const std::vector<bool>& Bits);
// Gives eight flags per byte received.
std::optional<std::vector<bool>> ReadCoopBitSet(FNetReader& Reader);
