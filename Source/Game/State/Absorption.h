#pragma once

// Damage factors by ammunition class, of runtime objects and player crafts.

#include <string>
#include <vector>

struct FBlock;

struct FAbsorption
{
    // Lower case.
    std::string ClassName;
    float Coeff = 0.0f;
};

// One entry per TYPE Absorption child of the class, in order.
std::vector<FAbsorption> ParseAbsorptionTable(const FBlock& ClassBlock);
