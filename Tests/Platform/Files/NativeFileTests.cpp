/*
 * Runs one typed suite over FPosixFile and FPortableFile, so that both file types answer the same
 * calls alike: sequential writes and reads, positioned reads, copies of a range, refused opens,
 * use after close or move, and positioned reads from several threads. Each test builds its files
 * in a fresh FTempFolder and checks the bytes on disk with ReadWholeFile. Pattern gives long byte
 * runs whose values vary with position, so that a misplaced piece shows, and Text turns a string
 * into the byte vector the file calls take and give back.
 */
#include "Platform/Files/PortableFile.h"
#include "Platform/Files/PosixFile.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using Fixture::FTempFolder;
using Fixture::ReadWholeFile;

namespace
{
// The fixture is a template, so the tests reach its folder as this->Folder; each test gets a
// folder of its own.
template <typename FFile>
class NativeFile : public testing::Test
{
protected:
    FTempFolder Folder;
};

using FFileTypes = testing::Types<FPosixFile, FPortableFile>;
// Each TYPED_TEST below runs twice, with TypeParam as FPosixFile and then as FPortableFile.
TYPED_TEST_SUITE(NativeFile, FFileTypes);

// Byte i is i*7 plus i/251, kept to its low eight bits: byte 3 is 21, and byte 251 is 1758 & 0xFF,
// which is 222. The i/251 term keeps the bytes from repeating every 256, so byte 0 is 0 but byte
// 256 is 1.
std::vector<uint8_t> Pattern(size_t Size)
{
    std::vector<uint8_t> Bytes(Size);
    for (size_t Index = 0; Index < Size; ++Index)
    {
        Bytes[Index] = static_cast<uint8_t>((Index * 7 + Index / 251) & 0xFF);
    }
    return Bytes;
}

// The string's bytes as they stand, with no terminator, in the form WriteAll takes and the reads
// are compared against.
std::vector<uint8_t> Text(std::string_view Value)
{
    return {Value.begin(), Value.end()};
}
} // namespace

// Truncate must drop the 25 bytes of old content, so the two writes leave exactly the 11 bytes of
// hello world and nothing after them.
TYPED_TEST(NativeFile, WritesOverALongerFileAndReadsItBackPieceByPiece)
{
    const auto Path = this->Folder.WriteText("data.bin", "a much longer old content");
    auto File = TypeParam::CreateForWrite(Path, EFileCreateMode::Truncate);
    ASSERT_TRUE(File);
    EXPECT_TRUE(File->WriteAll(Text("hello ")));
    EXPECT_TRUE(File->WriteAll(Text("world")));
    EXPECT_TRUE(File->Sync());
    EXPECT_TRUE(File->Close());
    EXPECT_EQ(ReadWholeFile(Path), Text("hello world"));

    auto Reader = TypeParam::OpenForRead(Path);
    ASSERT_TRUE(Reader);
    std::vector<uint8_t> Seen;
    uint8_t Piece[4];
    // The loop gathers pieces of at most four bytes until a read of 0 marks the end; a failed read
    // stops the test instead.
    for (;;)
    {
        const std::optional<size_t> Read = Reader->ReadSome(Piece, sizeof(Piece));
        ASSERT_TRUE(Read);
        if (*Read == 0)
        {
            break;
        }
        Seen.insert(Seen.end(), Piece, Piece + *Read);
    }
    EXPECT_EQ(Seen, Text("hello world"));
    // Once at the end, a further read keeps answering 0 instead of failing.
    EXPECT_EQ(Reader->ReadSome(Piece, sizeof(Piece)), 0u);
}

TYPED_TEST(NativeFile, ReadsAtPositionsWithoutMovingTheSequentialPosition)
{
    const auto Path = this->Folder.WriteText("data.bin", "0123456789");
    auto File = TypeParam::OpenForRead(Path);
    ASSERT_TRUE(File);
    struct FCase
    {
        uint64_t Offset;
        uint64_t Count;
        const char* Expected; // nullptr: the read fails
    };
    // Each case asks for Count bytes at Offset in a ten-byte file. A read either gives everything
    // asked or fails, so 8+3, which runs one byte past the end, fails, while 10+0 at the very end
    // succeeds empty. Offsets far past the end, up to the largest one, also fail.
    const FCase Cases[] = {
        {0, 10, "0123456789"}, {3, 4, "3456"},           {9, 1, "9"},         {10, 0, ""}, {8, 3, nullptr},
        {10, 1, nullptr},      {1ull << 62, 1, nullptr}, {~0ull, 1, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        std::vector<uint8_t> Buffer(Case.Count);
        const bool bRead = File->ReadAt(Case.Offset, Buffer.data(), Case.Count);
        EXPECT_EQ(bRead, Case.Expected != nullptr) << Case.Offset << "+" << Case.Count;
        if (bRead && Case.Expected)
        {
            EXPECT_EQ(Buffer, Text(Case.Expected)) << Case.Offset;
        }
    }
    uint8_t First[3];
    ASSERT_EQ(File->ReadSome(First, sizeof(First)), 3u);
    EXPECT_EQ(std::vector<uint8_t>(First, First + 3), Text("012"));
    uint8_t Later[2];
    // ReadAt leaves the sequential position alone: after ReadSome has given 012, a positioned read
    // at 7 comes between, and the next ReadSome still goes on at 3.
    ASSERT_TRUE(File->ReadAt(7, Later, 2));
    ASSERT_EQ(File->ReadSome(First, sizeof(First)), 3u);
    EXPECT_EQ(std::vector<uint8_t>(First, First + 3), Text("345"));
}

TYPED_TEST(NativeFile, CopiesARangeLongerThanOneBufferBetweenWrites)
{
    // Longer than the copy buffer, so that the range goes over in pieces.
    const std::vector<uint8_t> Source = Pattern((3u << 20) / 2 + 17);
    const auto SourcePath = this->Folder.WriteFile("source.bin", Source);
    const auto TargetPath = this->Folder / "target.bin";
    auto From = TypeParam::OpenForRead(SourcePath);
    auto To = TypeParam::CreateForWrite(TargetPath, EFileCreateMode::Truncate);
    ASSERT_TRUE(From && To);
    // The copy starts at byte 5 and stops 4 bytes short of the end, so neither end of the range
    // lines up with an end of the file.
    const uint64_t Offset = 5;
    const uint64_t Count = Source.size() - 9;
    // The copy lands at the target's current write position, between head and tail, as Expected
    // below lays out.
    EXPECT_TRUE(To->WriteAll(Text("head")));
    EXPECT_TRUE(From->CopyRangeTo(*To, Offset, Count));
    EXPECT_TRUE(To->WriteAll(Text("tail")));
    // This asks for 3 bytes starting 2 before the end, one more than the file holds, so the copy
    // must fail.
    EXPECT_FALSE(From->CopyRangeTo(*To, Source.size() - 2, 3));
    ASSERT_TRUE(To->Close());

    std::vector<uint8_t> Expected = Text("head");
    Expected.insert(Expected.end(), Source.begin() + Offset, Source.begin() + Offset + Count);
    const std::vector<uint8_t> Tail = Text("tail");
    Expected.insert(Expected.end(), Tail.begin(), Tail.end());
    const std::vector<uint8_t> Written = ReadWholeFile(TargetPath);
    // A failed copy may have appended part of its range: only what came
    // before it is promised.
    ASSERT_GE(Written.size(), Expected.size());
    EXPECT_TRUE(std::equal(Expected.begin(), Expected.end(), Written.begin()));
}

// Exclusive must refuse a name that is already taken and leave its content as it was; Truncate
// still refuses a path whose folder is missing, or one that names a folder.
TYPED_TEST(NativeFile, RefusesMissingFilesFoldersAndTakenNames)
{
    const auto Taken = this->Folder.WriteText("taken.txt", "keep me");
    std::filesystem::create_directory(this->Folder / "sub");
    EXPECT_FALSE(TypeParam::OpenForRead(this->Folder / "missing.bin"));
    EXPECT_FALSE(TypeParam::CreateForWrite(this->Folder / "no" / "such" / "file", EFileCreateMode::Truncate));
    EXPECT_FALSE(TypeParam::CreateForWrite(this->Folder / "sub", EFileCreateMode::Truncate));
    EXPECT_FALSE(TypeParam::CreateForWrite(Taken, EFileCreateMode::Exclusive));
    EXPECT_EQ(ReadWholeFile(Taken), Text("keep me"));
    auto Fresh = TypeParam::CreateForWrite(this->Folder / "fresh.txt", EFileCreateMode::Exclusive);
    ASSERT_TRUE(Fresh);
    EXPECT_TRUE(Fresh->WriteAll(Text("new")));
    EXPECT_TRUE(Fresh->Close());
    EXPECT_EQ(ReadWholeFile(this->Folder / "fresh.txt"), Text("new"));

    // A folder may open on some systems, but never reads as a file.
    if (auto Folder = TypeParam::OpenForRead(this->Folder / "sub"))
    {
        uint8_t Buffer[8];
        EXPECT_FALSE(Folder->ReadSome(Buffer, sizeof(Buffer)));
        EXPECT_FALSE(Folder->ReadAt(0, Buffer, 1));
    }
}

TYPED_TEST(NativeFile, AClosedOrMovedFromFileRefusesEverything)
{
    const auto Path = this->Folder.WriteText("data.bin", "abc");
    auto Opened = TypeParam::OpenForRead(Path);
    ASSERT_TRUE(Opened);
    TypeParam Moved = std::move(*Opened);
    EXPECT_TRUE(Moved.IsOpen());
    EXPECT_FALSE(Opened->IsOpen());

    // A second Close on a file that is already closed still returns true.
    TypeParam Closed = TypeParam::CreateForWrite(this->Folder / "out.bin", EFileCreateMode::Truncate).value();
    EXPECT_TRUE(Closed.Close());
    EXPECT_TRUE(Closed.Close());
    uint8_t Byte = 0;
    // The moved-from handle and the closed handle must both refuse every call, including a copy
    // into the open file Moved.
    for (TypeParam* File : {&*Opened, &Closed})
    {
        EXPECT_FALSE(File->ReadAt(0, &Byte, 1));
        EXPECT_FALSE(File->ReadSome(&Byte, 1));
        EXPECT_FALSE(File->WriteAll(Text("x")));
        EXPECT_FALSE(File->Sync());
        EXPECT_FALSE(File->CopyRangeTo(Moved, 0, 1));
    }
    // The moved-to file keeps reading the same file: byte 1 of abc is b.
    ASSERT_TRUE(Moved.ReadAt(1, &Byte, 1));
    EXPECT_EQ(Byte, 'b');
}

TYPED_TEST(NativeFile, ServesPositionedReadsFromSeveralThreadsAtOnce)
{
    const std::vector<uint8_t> Source = Pattern(64 * 1024);
    const auto Path = this->Folder.WriteFile("data.bin", Source);
    const auto File = TypeParam::OpenForRead(Path);
    ASSERT_TRUE(File);
    // Each thread counts only into its own slot, so the counters need no lock.
    std::vector<int> Failures(4, 0);
    std::vector<std::thread> Readers;
    for (size_t Reader = 0; Reader < Failures.size(); ++Reader)
    {
        Readers.emplace_back(
            [&, Reader]
            {
                uint8_t Buffer[97];
                for (size_t Round = 0; Round < 500; ++Round)
                {
                    // Each reader starts 4099 bytes further in and steps by 131 per round,
                    // wrapping within the file less one buffer, so every 97-byte read lies inside
                    // the 65536 bytes. The threads share one open file, and each read must match
                    // the source at its own offset.
                    const size_t Offset = (Reader * 4099 + Round * 131) % (Source.size() - sizeof(Buffer));
                    if (!File->ReadAt(Offset, Buffer, sizeof(Buffer)) ||
                        !std::equal(Buffer, Buffer + sizeof(Buffer), Source.begin() + Offset))
                    {
                        ++Failures[Reader];
                    }
                }
            });
    }
    for (std::thread& Reader : Readers)
    {
        Reader.join();
    }
    EXPECT_EQ(Failures, std::vector<int>(4, 0));
}
