#pragma once

// A private folder per fuzzing process for readers that find their files in
// a folder by name. It lives in memory (/dev/shm when there is one) and is
// removed when the process ends.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

class FFuzzFolder
{
public:
    FFuzzFolder()
    {
        const std::filesystem::path Base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string Template = (Base / "talox-fuzz-XXXXXX").string();
        if (::mkdtemp(Template.data()) == nullptr)
        {
            std::abort();
        }
        Root = Template;
    }
    ~FFuzzFolder()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(Root, Ignored);
    }
    FFuzzFolder(const FFuzzFolder&) = delete;
    FFuzzFolder& operator=(const FFuzzFolder&) = delete;

    const std::filesystem::path& Path() const { return Root; }

    // Empties the folder for the next input.
    void Clear() const
    {
        std::error_code Ignored;
        for (const auto& Entry : std::filesystem::directory_iterator(Root, Ignored))
        {
            std::filesystem::remove_all(Entry.path(), Ignored);
        }
    }

    // Writes a file below the folder, making the folders on the way; false
    // when the name cannot be a file there.
    bool Write(const std::filesystem::path& Relative, const uint8_t* Data, size_t Size) const
    {
        const std::filesystem::path Path = Root / Relative;
        std::error_code Ignored;
        std::filesystem::create_directories(Path.parent_path(), Ignored);
        std::ofstream File(Path, std::ios::binary | std::ios::trunc);
        File.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
        return static_cast<bool>(File);
    }

    // For the files a target always writes: failing to is the harness's own fault.
    void WriteOrAbort(const std::filesystem::path& Relative, const uint8_t* Data, size_t Size) const
    {
        if (!Write(Relative, Data, Size))
        {
            std::abort();
        }
    }

private:
    std::filesystem::path Root;
};
