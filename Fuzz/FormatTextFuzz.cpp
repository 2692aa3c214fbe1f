// Formats from outside data with arguments of any kind and count: the
// formatter must read only the arguments it was given and keep its output
// bounded.

#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"
#include "Services/ProcessGlobals.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Input: a language byte, the format up to the first zero byte, then
// arguments, each a kind byte followed by 8 value bytes (a text argument
// takes its length from the low value byte and its bytes after that).
class FArgumentReader
{
public:
    explicit FArgumentReader(std::string_view InBytes) : Bytes(InBytes) {}

    bool Next(FFormatArg& Argument)
    {
        if (Bytes.size() < 9)
        {
            return false;
        }
        const uint8_t Kind = static_cast<uint8_t>(Bytes[0]) % 3;
        uint64_t Word = 0;
        std::memcpy(&Word, Bytes.data() + 1, sizeof(Word));
        Bytes.remove_prefix(9);
        if (Kind == 0)
        {
            Argument = FFormatArg(static_cast<int64_t>(Word));
        }
        else if (Kind == 1)
        {
            double Value = 0.0;
            std::memcpy(&Value, &Word, sizeof(Value));
            Argument = FFormatArg(Value);
        }
        else
        {
            const size_t Length = std::min<size_t>(Word & 0xFF, Bytes.size());
            Argument = FFormatArg(Bytes.substr(0, Length));
            Bytes.remove_prefix(Length);
        }
        return true;
    }

private:
    std::string_view Bytes;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
    {
        return 0;
    }
    std::string_view Input(reinterpret_cast<const char*>(Data), Size);
    TextLanguage = static_cast<uint8_t>(Input[0] & 1 ? ELanguage::Russian : ELanguage::English);
    Input.remove_prefix(1);
    const size_t FormatEnd = std::min(Input.find('\0'), Input.size());
    const std::string_view Format = Input.substr(0, FormatEnd);
    FArgumentReader Reader(Input.substr(std::min(FormatEnd + 1, Input.size())));
    std::vector<FFormatArg> Arguments;
    FFormatArg Argument;
    while (Arguments.size() < 64 && Reader.Next(Argument))
    {
        Arguments.push_back(Argument);
    }
    const std::string Text = FormatText(Format, Arguments);
    (void)Translate(Format);
    (void)Utf8ToCp1251(Format);
    // Every byte of the format yields at most one field of bounded size.
    if (Text.size() > (Format.size() + 1) * (static_cast<size_t>(MaxFormatField) + 400) + 64 * 256)
    {
        __builtin_trap();
    }
    return 0;
}
