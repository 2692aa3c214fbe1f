#pragma once

// A private folder per fuzzing process for readers that find their files in
// a folder by name. It lives in memory (/dev/shm when there is one) and is
// removed when the process ends. Files are written with plain system calls
// and cleared by the list of what was written: a stream's buffers and a
// directory walk per input would cost more than the readers' own work.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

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

    // Removes the files written since the last clear, for the next input.
    // The folders made on the way stay.
    void Clear()
    {
        std::error_code Ignored;
        for (const std::filesystem::path& Path : Written)
        {
            std::filesystem::remove(Path, Ignored);
        }
        Written.clear();
    }

    // Writes a file below the folder, making the folders on the way; false
    // when the name cannot be a file there.
    bool Write(const std::filesystem::path& Relative, const uint8_t* Data, size_t Size)
    {
        const std::filesystem::path Path = Root / Relative;
        std::error_code Ignored;
        std::filesystem::create_directories(Path.parent_path(), Ignored);
        const int File = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (File < 0)
        {
            return false;
        }
        if (std::find(Written.begin(), Written.end(), Path) == Written.end())
        {
            Written.push_back(Path);
        }
        bool bWhole = true;
        for (size_t Done = 0; bWhole && Done < Size;)
        {
            const ssize_t Count = ::write(File, Data + Done, Size - Done);
            bWhole = Count > 0;
            Done += bWhole ? static_cast<size_t>(Count) : 0;
        }
        return ::close(File) == 0 && bWhole;
    }

    // For the files a target always writes: failing to is the harness's own fault.
    void WriteOrAbort(const std::filesystem::path& Relative, const uint8_t* Data, size_t Size)
    {
        if (!Write(Relative, Data, Size))
        {
            std::abort();
        }
    }

private:
    std::filesystem::path Root;
    std::vector<std::filesystem::path> Written;
};
