// Writes the seed corpora of the fuzz targets into a corpus folder (the
// project's Fuzz/Corpus), one sub-folder per target; with target names after
// the folder, only those. Files of a corpus that no maker gives (inputs a
// fuzzer found) are left alone.
//   WriteFuzzSeeds <corpus folder> [target ...]
#include "Fuzz/Seeds/FuzzSeeds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace
{
// Written beside the final name and moved into place, so an interrupted run
// never leaves a cut seed behind.
bool WriteSeed(const std::filesystem::path& Path, const std::vector<uint8_t>& Bytes)
{
    std::filesystem::path Temporary = Path;
    Temporary += ".partial";
    {
        std::ofstream Out(Temporary, std::ios::binary | std::ios::trunc);
        Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
        if (!Out.flush())
        {
            return false;
        }
    }
    std::error_code Error;
    std::filesystem::rename(Temporary, Path, Error);
    if (Error)
    {
        std::filesystem::remove(Temporary, Error);
        return false;
    }
    return true;
}

bool WriteCorpus(const std::filesystem::path& Root, const FuzzSeeds::FCorpus& Corpus)
{
    const std::filesystem::path Folder = Root / Corpus.Target;
    std::error_code Error;
    std::filesystem::create_directories(Folder, Error);
    if (Error)
    {
        std::fprintf(stderr, "cannot make %s: %s\n", Folder.string().c_str(), Error.message().c_str());
        return false;
    }
    for (const auto& [Name, Bytes] : Corpus.Make())
    {
        if (!WriteSeed(Folder / Name, Bytes))
        {
            std::fprintf(stderr, "cannot write %s\n", (Folder / Name).string().c_str());
            return false;
        }
    }
    return true;
}
} // namespace

int main(int ArgumentCount, char** Arguments)
{
    if (ArgumentCount < 2)
    {
        std::fprintf(stderr, "usage: WriteFuzzSeeds <corpus folder> [target ...]\n");
        return 2;
    }
    const std::filesystem::path Root = Arguments[1];
    const std::vector<std::string> Wanted(Arguments + 2, Arguments + ArgumentCount);
    for (const std::string& Name : Wanted)
    {
        const auto Corpora = FuzzSeeds::AllCorpora();
        if (std::none_of(Corpora.begin(), Corpora.end(),
                         [&Name](const FuzzSeeds::FCorpus& Corpus) { return Corpus.Target == Name; }))
        {
            std::fprintf(stderr, "no seeds for a target named %s\n", Name.c_str());
            return 2;
        }
    }
    int Written = 0;
    for (const FuzzSeeds::FCorpus& Corpus : FuzzSeeds::AllCorpora())
    {
        if (!Wanted.empty() && std::find(Wanted.begin(), Wanted.end(), Corpus.Target) == Wanted.end())
        {
            continue;
        }
        if (!WriteCorpus(Root, Corpus))
        {
            return 1;
        }
        ++Written;
    }
    std::printf("wrote %d seed corpora into %s\n", Written, Root.string().c_str());
    return 0;
}
