// The class-library and demo descriptions that people edit by hand: any
// bytes give a text or none, and a class text that is given must read back
// as the very tree the JSON describes, so that no edit can smuggle lines or
// blocks into it. The recording reader takes any bytes too.
#include "Tools/Classes/ClassLibraryJson.h"
#include "Tools/Demo/DemoJson.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
// What the block text can hold of a tree: a property with neither key nor
// value is an empty line, which the parser skips; the root has no header
// line, so no keyword or name.
FBlock Representable(FBlock Block)
{
    std::erase_if(Block.Properties,
                  [](const FBlockProperty& Property) { return Property.Key.empty() && Property.Value.empty(); });
    for (FBlock& Child : Block.Children)
    {
        Child = Representable(std::move(Child));
    }
    return Block;
}

void CheckClassText(const std::string& Json)
{
    const auto Text = JsonToClassText(Json);
    const auto Document = ParseJsonText(Json);
    if (!Text || !Document)
    {
        return;
    }
    const std::string& Format = FindJsonMember(*Document, "Format").String;
    if (!Format.empty() && Format != "1.3")
    {
        return;
    }
    FBlock Expected = Representable(JsonToBlock(*Document));
    Expected.Keyword.clear();
    Expected.Name.clear();
    Expected.Properties.insert(Expected.Properties.begin(), {"1.3", ""});
    const auto Parsed = ParseBlockFile(*Text);
    if (!Parsed || !CompareBlocks(*Parsed, Expected))
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    CheckClassText(Text);
    (void)JsonToDemo(Text);
    (void)ParseDemoRecording(std::span(Data, Size), "fuzz.3dr");
    return 0;
}
