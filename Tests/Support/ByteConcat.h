#pragma once

// Joining byte vectors, for tests that assemble files piece by piece.

#include <cstdint>
#include <vector>

namespace Fixture
{
inline std::vector<uint8_t> Concat(std::vector<uint8_t> Head, const std::vector<uint8_t>& Tail)
{
    Head.insert(Head.end(), Tail.begin(), Tail.end());
    return Head;
}
} // namespace Fixture
