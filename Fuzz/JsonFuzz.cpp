// The tools read JSON that people edit by hand (the manifest, the class,
// sprite, demo and map descriptions): any bytes must give a tree or none,
// never a crash, and the names found in it must be turned into paths only
// through the safe path helper.
#include "Tools/CodePage.h"
#include "Tools/JsonTreeWriter.h"
#include "Tools/ToolFiles.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
void UseStrings(const FJsonValue& Value)
{
    if (Value.Kind == EJsonKind::String)
    {
        (void)EntryNameToSafeRelativePath(Value.String);
        const auto& Table = Windows1251Table();
        const auto Bytes = Utf8ToCodePage(Value.String, Table);
        if (Bytes && Utf8ToCodePage(CodePageToUtf8(*Bytes, Table), Table) != *Bytes)
        {
            std::abort();
        }
    }
    for (const auto& Item : Value.Items)
    {
        UseStrings(Item);
    }
    for (const auto& Member : Value.Members)
    {
        UseStrings(Member.second);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    const auto Root = ParseJson(Text);
    if (!Root)
    {
        return 0;
    }
    (void)FindJsonMember(GetJsonItem(FindJsonMember(*Root, "Archives"), 0), "Entries");
    UseStrings(*Root);
    // Whatever the reader accepts, the writer must write as a document the
    // reader accepts again.
    FJsonWriter Writer;
    WriteJsonValue(Writer, *Root);
    if (!ParseJson(Writer.Text))
    {
        std::abort();
    }
    return 0;
}
