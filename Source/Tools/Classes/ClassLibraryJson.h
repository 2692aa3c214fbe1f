#pragma once

// Class libraries (".3dc" block texts) as JSON that mirrors the block tree,
// the way back from that JSON to block text, and a deep comparison of two
// block trees. The level export and rebuild use the same mapping for the
// level object and patrol path files.

#include "Resources/BlockText/BlockText.h"
#include "Tools/CodePage.h"
#include "Tools/Extract/ExtractTypes.h"
#include "Tools/JsonValue.h"
#include "Tools/JsonWriter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct FBlockTextStyle
{
    std::string LineEnd = "\r\n";
    // Root properties as "Key [Value]" (the level object files).
    bool bRootBrackets = false;
};

// A property such as "1.3" with no value: the format line that the block
// parser keeps as the root's first property.
bool IsFormatLine(std::string_view Key, std::string_view Value);

// The block's JSON object at the writer's position. Only the first property
// of the document's root can be the format line ("Format"); a property of
// any other place that merely looks like one stays among the "Fields", so
// that nothing is lost on the way back.
void BlockToJson(FJsonWriter& Writer, const FBlock& Block, bool bDocumentRoot = true);

bool ExportClassLibrary(FExtractContext& Context, FExtractedEntry& Entry, std::string_view BasePath,
                        std::span<const uint8_t> Bytes, const FCodePageTable& Table);

// Missing or mistyped members read as empty; never fails.
FBlock JsonToBlock(const FJsonValue& Value);

// Appends the block's lines. Each property takes the layout that reads back
// as the same key and value: "Key<tab>= Value" or the bare key, else "Key
// [Value]"; false when a keyword, name, key or value holds what block text
// cannot carry (a line break, a comment mark, a bracket in a key), so that an
// edited file cannot smuggle lines or blocks into the text.
bool FormatBlockText(std::string& Out, const FBlock& Block, uint32_t Depth, const FBlockTextStyle& Style);

// The whole text: the format line ("1.3" when empty), then the root; none
// when FormatBlockText refuses a text.
std::optional<std::string> FormatBlockList(const FBlock& Root, std::string_view FormatText,
                                           const FBlockTextStyle& Style);

// The ".3dc" text in UTF-8; none when the text is not a JSON object or holds
// a text that block text cannot carry.
std::optional<std::string> JsonToClassText(const std::string& JsonText);
// The same for a document already parsed.
std::optional<std::string> JsonDocumentToClassText(const FJsonValue& Document);

bool CompareBlocks(const FBlock& A, const FBlock& B);
