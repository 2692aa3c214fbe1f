#pragma once

// The programs that must accept what the tools write: ImageMagick for PNG,
// sox for WAV, jq for JSON and Tiled's own renderer for maps. A missing
// program skips the check with a note rather than failing it.

#include "Support/ExternalClient.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ToolClients
{
// The program's standard output, or none when it failed.
inline std::optional<std::string> Capture(const std::string& CommandLine)
{
    std::unique_ptr<FILE, int (*)(FILE*)> Pipe(::popen((CommandLine + " 2>/dev/null").c_str(), "r"), ::pclose);
    if (!Pipe)
    {
        return std::nullopt;
    }
    std::string Out;
    char Buffer[4096];
    while (const size_t Read = std::fread(Buffer, 1, sizeof(Buffer), Pipe.get()))
    {
        Out.append(Buffer, Read);
    }
    if (::pclose(Pipe.release()) != 0)
    {
        return std::nullopt;
    }
    return Out;
}

inline std::string Quote(const std::filesystem::path& Path)
{
    return Fixture::ShellQuote(Path.string());
}

// "WIDTHxHEIGHT" as ImageMagick reads the PNG.
inline std::optional<std::string> PngSize(const std::filesystem::path& Path)
{
    return Capture("identify -format '%wx%h' " + Quote(Path));
}

// "rate channels samples" as sox reads the WAV.
inline std::optional<std::string> WavFacts(const std::filesystem::path& Path)
{
    const auto Rate = Capture("soxi -r " + Quote(Path));
    const auto Channels = Capture("soxi -c " + Quote(Path));
    const auto Samples = Capture("soxi -s " + Quote(Path));
    if (!Rate || !Channels || !Samples)
    {
        return std::nullopt;
    }
    const auto Trim = [](std::string Text)
    {
        while (!Text.empty() && (Text.back() == '\n' || Text.back() == ' '))
        {
            Text.pop_back();
        }
        return Text;
    };
    return Trim(*Rate) + " " + Trim(*Channels) + " " + Trim(*Samples);
}

inline bool JqAccepts(const std::filesystem::path& Path)
{
    return Fixture::RunCommand("jq -e . " + Quote(Path) + " >/dev/null 2>&1") == 0;
}

// Renders the map with Tiled's renderer into Png; true when it did.
inline bool RenderTiledMap(const std::filesystem::path& Map, const std::filesystem::path& Png)
{
    return Fixture::RunCommand("QT_QPA_PLATFORM=offscreen tmxrasterizer " + Quote(Map) + " " + Quote(Png) +
                               " >/dev/null 2>&1") == 0 &&
           std::filesystem::exists(Png);
}

// One output line per file of a program run over many files at once, in
// order; none when it failed or gave another number of lines.
inline std::optional<std::vector<std::string>> LinesForEach(const std::string& Command,
                                                            const std::vector<std::filesystem::path>& Files)
{
    std::vector<std::string> Lines;
    constexpr size_t Batch = 100;
    for (size_t First = 0; First < Files.size(); First += Batch)
    {
        std::string CommandLine = Command;
        for (size_t Index = First; Index < Files.size() && Index < First + Batch; ++Index)
        {
            CommandLine += " " + Quote(Files[Index]);
        }
        const auto Out = Capture(CommandLine);
        if (!Out)
        {
            return std::nullopt;
        }
        size_t Start = 0;
        for (size_t End = Out->find('\n'); End != std::string::npos; End = Out->find('\n', Start))
        {
            Lines.push_back(Out->substr(Start, End - Start));
            Start = End + 1;
        }
    }
    if (Lines.size() != Files.size())
    {
        return std::nullopt;
    }
    return Lines;
}

inline bool Have(const char* Program)
{
    return Fixture::HasProgram(Program);
}
} // namespace ToolClients
