// The self-checking round trip: it stops at the first step that fails, with
// a line that says which.
#include "Tools/Compress/VerifyExtractCommand.h"
#include "Tools/ToolFiles.h"

#include "Support/DemoGame/DemoGame.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
std::string RunVerify(const std::filesystem::path& Folder, int& Status)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Status = VerifyExtractCommand(Folder);
    testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
}

// The command's temporary root has a fixed name below the system's
// temporary folder; the test points that folder at its own place so that no
// other run on the machine meets it there.
struct FScopedTemporaryFolder
{
    std::optional<std::string> Saved;

    explicit FScopedTemporaryFolder(const std::filesystem::path& Folder)
    {
        if (const char* Value = std::getenv("TMPDIR"))
        {
            Saved = Value;
        }
        ::setenv("TMPDIR", Folder.c_str(), 1);
    }

    ~FScopedTemporaryFolder()
    {
        if (Saved)
        {
            ::setenv("TMPDIR", Saved->c_str(), 1);
        }
        else
        {
            ::unsetenv("TMPDIR");
        }
    }
};

TEST(VerifyExtract, StopsAtTheFirstFailingStepWithItsLine)
{
    const Fixture::FTempFolder Temporary;
    const FScopedTemporaryFolder Scope(Temporary.Path());
    // A damaged archive does not extract.
    {
        const Fixture::FTempFolder Folder;
        WriteDemoGameFolder(Folder.Path());
        auto Bytes = ReadWholeFile(Folder / "qz-data.rsc").value();
        Bytes.resize(Bytes.size() / 2);
        ASSERT_TRUE(WriteWholeFile(Folder / "qz-data.rsc", Bytes));
        int Status = -1;
        const std::string Output = RunVerify(Folder.Path(), Status);
        EXPECT_EQ(Status, 1);
        EXPECT_TRUE(Output.ends_with("Round trip: FAIL, extraction or packing failed\n")) << Output;
    }
    // The synthetic folder goes round the whole trip.
    int Status = -1;
    const std::string Output = RunVerify(DemoGameFolder(), Status);
    EXPECT_EQ(Status, 0) << Output;
    EXPECT_NE(Output.find(" unchanged, 0 rebuilt, 0 failed\n"), std::string::npos) << Output;
    EXPECT_TRUE(Output.ends_with("levels, 6 images and 1 demo rebuilt from their files read the same; an edited "
                                 "text, image and sprite packed\n"))
        << Output;
    EXPECT_FALSE(std::filesystem::exists(Temporary / "OpenTaloxRoundTrip"));
}
} // namespace
