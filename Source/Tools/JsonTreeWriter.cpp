/*
 * Walks a parsed FJsonValue tree depth first and replays it into an FJsonWriter, so the text takes
 * the writer's layout. Arrays and objects recurse between matching Begin and End calls, and object
 * members keep their stored order, duplicates included.
 */
#include "Tools/JsonTreeWriter.h"

#include <cmath>

namespace
{
// True only for integral values in [-2^63, 2^63), so the int64_t cast cannot overflow: 3.0 passes,
// while 3.5, 1e19, infinities and NaN fail.
bool IsWholeInt64(double Value)
{
    // -0 stays a number, so that its sign survives.
    return Value == std::trunc(Value) && Value >= -9223372036854775808.0 && Value < 9223372036854775808.0 &&
           !(Value == 0.0 && std::signbit(Value));
}
} // namespace

void WriteJsonValue(FJsonWriter& Writer, const FJsonValue& Value)
{
    switch (Value.Kind)
    {
    case EJsonKind::Null:
        // Null has no writer method of its own, so Separator places the line start and the literal
        // is appended raw.
        Writer.Separator();
        Writer.Text += "null";
        break;
    case EJsonKind::Bool:
        Writer.Bool(Value.Bool);
        break;
    case EJsonKind::Number:
        if (IsWholeInt64(Value.Number))
        {
            Writer.Int(static_cast<int64_t>(Value.Number));
        }
        else
        {
            Writer.Number(Value.Number);
        }
        break;
    case EJsonKind::String:
        Writer.String(Value.String);
        break;
    case EJsonKind::Array:
        Writer.BeginArray();
        for (const auto& Item : Value.Items)
        {
            WriteJsonValue(Writer, Item);
        }
        Writer.EndArray();
        break;
    case EJsonKind::Object:
        Writer.BeginObject();
        for (const auto& [Key, Member] : Value.Members)
        {
            Writer.Key(Key);
            WriteJsonValue(Writer, Member);
        }
        Writer.EndObject();
        break;
    }
}
