/*
 * Expands printf-like directives against a span of typed arguments after translating the format.
 * FFormatter walks the format once. It copies plain bytes and turns "%%" into '%'. For each
 * directive it reads flags, width and precision, takes the next argument in order, converts it and
 * pads it into Output. Run is the only public step and moves Output out, so each formatter serves
 * one call.
 */
#include "Resources/Text/TextFormat.h"

#include "Resources/Text/LocalisedText.h"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <optional>

namespace
{
constexpr int DefaultPrecision = 6;

// Exact digits at any precision; fmt 9 loses digits in long fixed output.
std::string FormatFixed(double Value, int Precision)
{
    // The first call only measures: with a null buffer snprintf returns the length it would write,
    // and a non-positive result gives an empty text.
    const int Length = std::snprintf(nullptr, 0, "%.*f", Precision, Value);
    if (Length <= 0)
    {
        return {};
    }
    // One extra byte holds the terminator snprintf writes, and pop_back drops it.
    std::string Text(static_cast<size_t>(Length) + 1, '\0');
    std::snprintf(Text.data(), Text.size(), "%.*f", Precision, Value);
    Text.pop_back();
    return Text;
}

// One directive after its '%': flags, width, precision, conversion letter.
struct FDirective
{
    bool bZeroFill = false;
    int32_t Width = 0;
    int32_t Precision = -1;
    char Conversion = 'd';
};

class FFormatter
{
public:
    FFormatter(std::string_view InFormat, std::span<const FFormatArg> InArguments)
        : Format(InFormat), Arguments(InArguments)
    {
    }

    std::string Run();

private:
    bool AtEnd() const { return Position >= Format.size(); }

    // An optional '-' and digits as a 32-bit number; 0 without digits, when
    // nothing is consumed, and 0 beyond the range, when the digits are.
    int32_t ReadSignedDecimal();
    std::optional<FDirective> ReadDirective();
    const FFormatArg& NextArgument();
    std::string ConvertArgument(const FDirective& Directive, const FFormatArg& Argument) const;
    void AppendPadded(const FDirective& Directive, const std::string& Text);

    std::string_view Format;
    std::span<const FFormatArg> Arguments;
    size_t Position = 0;
    size_t NextArgumentIndex = 0;
    std::string Output;
};

int32_t FFormatter::ReadSignedDecimal()
{
    size_t Cursor = Position;
    const bool bNegative = Cursor < Format.size() && Format[Cursor] == '-';
    Cursor += bNegative ? 1 : 0;
    const size_t DigitsBegin = Cursor;
    int64_t Magnitude = 0;
    bool bOutOfRange = false;
    for (; Cursor < Format.size() && Format[Cursor] >= '0' && Format[Cursor] <= '9'; ++Cursor)
    {
        Magnitude = Magnitude * 10 + (Format[Cursor] - '0');
        // Clamping at 2^31 keeps long digit runs from overflowing while still letting
        // "-2147483648" through; any larger magnitude marks the number out of range.
        if (Magnitude > 2147483648LL)
        {
            bOutOfRange = true;
            Magnitude = 2147483648LL;
        }
    }
    // A lone '-' without digits leaves Position on it.
    if (Cursor == DigitsBegin)
    {
        return 0;
    }
    Position = Cursor;
    const int64_t Value = bNegative ? -Magnitude : Magnitude;
    if (bOutOfRange || Value > INT32_MAX)
    {
        return 0;
    }
    return static_cast<int32_t>(Value);
}

std::optional<FDirective> FFormatter::ReadDirective()
{
    FDirective Directive;
    // Run guarantees a byte after the '%' here. A leading '0' is the zero-fill flag, as in "%05d".
    if (Format[Position] == '0')
    {
        Directive.bZeroFill = true;
        ++Position;
    }
    Directive.Width = ReadSignedDecimal();
    if (AtEnd())
    {
        return std::nullopt;
    }
    if (Format[Position] == '.')
    {
        ++Position;
        Directive.Precision = ReadSignedDecimal();
        if (AtEnd())
        {
            return std::nullopt;
        }
    }
    // Any byte is taken as the conversion letter, and ConvertArgument decides what it means.
    Directive.Conversion = Format[Position++];
    return Directive;
}

const FFormatArg& FFormatter::NextArgument()
{
    // Past the last argument, a default empty Text argument stands in: "%s" gives "", "%f" gives
    // "0.000000" and integer letters give "". The index still advances.
    static const FFormatArg EmptyText;
    const size_t Index = NextArgumentIndex++;
    return Index < Arguments.size() ? Arguments[Index] : EmptyText;
}

std::string FFormatter::ConvertArgument(const FDirective& Directive, const FFormatArg& Argument) const
{
    if (Directive.Conversion == 's')
    {
        return Argument.Kind == EFormatArgKind::Text ? std::string(Argument.Text) : std::string();
    }
    if (Directive.Conversion == 'f')
    {
        const double Value = Argument.Kind == EFormatArgKind::Floating ? Argument.Floating : 0.0;
        // A missing precision, kept as -1, takes the default of 6, and one above MaxFormatField is
        // cut to it.
        const int Precision =
            Directive.Precision < 0 ? DefaultPrecision : std::min(Directive.Precision, MaxFormatField);
        return FormatFixed(Value, Precision);
    }
    // Every other letter prints the integer in decimal, %x and %u included.
    return Argument.Kind == EFormatArgKind::Integer ? fmt::format("{}", Argument.Integer) : std::string();
}

void FFormatter::AppendPadded(const FDirective& Directive, const std::string& Text)
{
    const int64_t Width = std::min(Directive.Width, MaxFormatField);
    // A negative width, as from "%-5d", makes Missing negative, so the text goes out unpadded.
    const int64_t Missing = Width - static_cast<int64_t>(Text.size());
    if (Missing <= 0)
    {
        Output += Text;
        return;
    }
    const bool bZeros = Directive.bZeroFill && Directive.Conversion != 's';
    const size_t Count = static_cast<size_t>(Missing);
    // A sign stays in front of the zeros: "%05d" with -42 gives Missing 2 and "-0042".
    if (bZeros && !Text.empty() && Text.front() == '-')
    {
        Output += '-';
        Output.append(Count, '0');
        Output.append(Text, 1);
        return;
    }
    Output.append(Count, bZeros ? '0' : ' ');
    Output += Text;
}

std::string FFormatter::Run()
{
    while (!AtEnd())
    {
        const char C = Format[Position];
        // A '%' that is the format's last byte is copied as it is.
        if (C != '%' || Position + 1 == Format.size())
        {
            Output += C;
            ++Position;
            continue;
        }
        if (Format[Position + 1] == '%')
        {
            Output += '%';
            Position += 2;
            continue;
        }
        // Position moves past the '%' so that ReadDirective starts at the flags.
        const size_t DirectiveStart = Position++;
        const std::optional<FDirective> Directive = ReadDirective();
        if (!Directive)
        {
            // A directive cut off by the end of the format is kept as written.
            Output.append(Format.substr(DirectiveStart));
            break;
        }
        AppendPadded(*Directive, ConvertArgument(*Directive, NextArgument()));
    }
    return std::move(Output);
}
} // namespace

std::string FormatText(std::string_view Format, std::span<const FFormatArg> Arguments)
{
    // The format is translated before it is parsed, so the Russian text's own directives consume
    // the same arguments in the same order.
    return FFormatter(Translate(Format), Arguments).Run();
}

std::string FormatText(std::string_view Format, std::initializer_list<FFormatArg> Arguments)
{
    return FormatText(Format, std::span<const FFormatArg>(Arguments.begin(), Arguments.size()));
}

std::string FormatTextInt(std::string_view Format, int32_t Value)
{
    const FFormatArg Argument(Value);
    return FormatText(Format, std::span<const FFormatArg>(&Argument, 1));
}

std::string FormatTextString(std::string_view Format, std::string_view Value)
{
    // The span points at this local, which outlives the call that reads it, and Value's view is
    // read only during that call.
    const FFormatArg Argument(Value);
    return FormatText(Format, std::span<const FFormatArg>(&Argument, 1));
}
