/*
 * Serializes the manifest as JSON in the order of its records. It writes a version, then for each
 * archive its file, source, encoding and entries. Each entry has its name, its size, an Error key
 * only when it failed, and its files with path and hash. Names and messages pass through the
 * archive's code page so the output stays UTF-8.
 */
#include "Tools/Extract/Manifest.h"

#include "Tools/CodePage.h"
#include "Tools/JsonWriter.h"
#include "Tools/ToolFiles.h"

#include <fmt/format.h>

std::string EntryNameAsUtf8(const FExtractedArchive& Archive, const FExtractedEntry& Entry)
{
    return CodePageToUtf8(Entry.Name, CodePageTable(Archive.TextEncoding));
}

std::string MessageAsUtf8(const FExtractedArchive& Archive, const std::string& Message)
{
    // A message that quotes raw archive bytes may not be valid UTF-8 and is then read in the code
    // page; other messages pass unchanged.
    return IsValidUtf8(Message) ? Message : CodePageToUtf8(Message, CodePageTable(Archive.TextEncoding));
}

std::string BuildManifestText(const FExtractManifest& Manifest)
{
    FJsonWriter Writer;
    Writer.BeginObject();
    Writer.KeyInt("Version", 1);
    Writer.Key("Archives");
    Writer.BeginArray();
    for (const FExtractedArchive& Archive : Manifest.Archives)
    {
        Writer.BeginObject();
        Writer.KeyString("File", Archive.File);
        Writer.KeyString("Source", Archive.Source);
        Writer.KeyString("TextEncoding", Archive.TextEncoding);
        Writer.Key("Entries");
        Writer.BeginArray();
        for (const FExtractedEntry& Entry : Archive.Entries)
        {
            Writer.BeginObject();
            Writer.KeyString("Name", EntryNameAsUtf8(Archive, Entry));
            Writer.KeyUnsigned("Size", Entry.Size);
            if (!Entry.Error.empty())
            {
                Writer.KeyString("Error", MessageAsUtf8(Archive, Entry.Error));
            }
            Writer.Key("Files");
            Writer.BeginArray();
            for (const FExtractedFile& File : Entry.Files)
            {
                Writer.BeginObject();
                Writer.KeyString("Path", File.Path);
                // Zero-padded to 16 hex digits, so every hash has the same width.
                Writer.KeyString("Hash", fmt::format("{:016x}", File.Hash));
                Writer.EndObject();
            }
            Writer.EndArray();
            Writer.EndObject();
        }
        Writer.EndArray();
        Writer.EndObject();
    }
    Writer.EndArray();
    Writer.EndObject();
    return std::move(Writer.Text);
}
