#pragma once

// The printf-like formatter of every shown text with values in it. Its format
// is translated first, so each language has its own directives; arguments are
// typed, so a directive that finds no argument, or one of another kind,
// formats as empty (or as 0.000000 for %f) and never reads memory it should not.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

enum class EFormatArgKind : uint8_t
{
    Integer = 0,
    Floating = 1,
    Text = 2,
};

struct FFormatArg
{
    FFormatArg() : Kind(EFormatArgKind::Text) {}
    template <std::integral T>
    FFormatArg(T Value) : Kind(EFormatArgKind::Integer), Integer(static_cast<int64_t>(Value))
    {
    }
    template <std::floating_point T>
    FFormatArg(T Value) : Kind(EFormatArgKind::Floating), Floating(static_cast<double>(Value))
    {
    }
    FFormatArg(std::string_view Value) : Kind(EFormatArgKind::Text), Text(Value) {}
    FFormatArg(const char* Value) : FFormatArg(std::string_view(Value)) {}
    FFormatArg(const std::string& Value) : FFormatArg(std::string_view(Value)) {}

    EFormatArgKind Kind;
    int64_t Integer = 0;
    double Floating = 0.0;
    // Valid for the call it is passed to.
    std::string_view Text;
};

// Widths and precisions above this are taken as this: formats come with the
// game's texts and must not be able to ask for gigabytes.
constexpr int32_t MaxFormatField = 4096;

std::string FormatText(std::string_view Format, std::span<const FFormatArg> Arguments);
std::string FormatText(std::string_view Format, std::initializer_list<FFormatArg> Arguments);
std::string FormatTextInt(std::string_view Format, int32_t Value);
std::string FormatTextString(std::string_view Format, std::string_view Value);
