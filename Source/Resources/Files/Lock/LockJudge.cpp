#include "Resources/Files/Lock/LockJudge.h"

#include "Platform/Process/ProcessStamp.h"
#include "Resources/Files/WriteSteps.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace
{
constexpr std::string_view ProcessWord = "process ";
constexpr std::string_view TakerWord = "taker ";
constexpr std::string_view HoldWord = "locked ";
// The three lines, with room to spare; a longer text is nobody's lock file.
constexpr size_t LongestText = 512;

// The rest of the text's line that begins with Word; nothing without one
// that ends.
std::optional<std::string_view> LineOf(std::string_view Text, std::string_view Word)
{
    for (size_t Start = 0; Start < Text.size();)
    {
        const size_t End = Text.find('\n', Start);
        if (End == std::string_view::npos)
        {
            return std::nullopt;
        }
        const std::string_view Line = Text.substr(Start, End - Start);
        if (Line.starts_with(Word))
        {
            return Line.substr(Word.size());
        }
        Start = End + 1;
    }
    return std::nullopt;
}

// Whether the text says that its lock was taken on this boot through the
// mount that File was opened through.
bool SaysHeldHere(std::string_view Text, const FFileIdentity& File)
{
    const auto Hold = LineOf(Text, HoldWord);
    const std::string Boot = CurrentBootId();
    const size_t Space = Hold ? Hold->find(' ') : std::string_view::npos;
    if (Space == std::string_view::npos || Boot.empty() || Hold->substr(0, Space) != Boot)
    {
        return false;
    }
    const std::string_view Device = Hold->substr(Space + 1);
    uint64_t Number = 0;
    const auto [End, Error] = std::from_chars(Device.data(), Device.data() + Device.size(), Number);
    return Error == std::errc() && End == Device.data() + Device.size() && Number == File.Device;
}

EStampedProcess ProcessIn(std::string_view Text)
{
    const auto Stamp = LineOf(Text, ProcessWord);
    return Stamp ? StampedProcessState(*Stamp) : EStampedProcess::Unknown;
}

bool IsStale(std::optional<std::chrono::system_clock::time_point> Written,
             std::chrono::system_clock::time_point FolderNow)
{
    return Written && (*Written + StaleLockAge < FolderNow || *Written > FolderNow + StaleLockAge);
}

// The taker line's rest; empty where the text has none.
std::string TakerOf(std::string_view Text)
{
    return std::string(LineOf(Text, TakerWord).value_or(std::string_view()));
}

// Whether another open file holds the lock of File. The failure point hears
// of the test as part of it, once it is made: whatever it does then (a
// holder that takes its lock and notes it, say), the text read before the
// test stands.
ELockAnswer TestLockHeard(const FLockFile& File, const std::filesystem::path& Path, const FWriteFaults& Faults)
{
    const ELockAnswer Answer = File.TestLock();
    return StepFails(Faults, EWriteStep::Lock, Path) ? ELockAnswer::Unsupported : Answer;
}

ELockHolder HolderOf(ELockFileError Error)
{
    switch (Error)
    {
    case ELockFileError::Missing:
        return ELockHolder::None;
    case ELockFileError::NotAFile:
        return ELockHolder::NotALockFile;
    default:
        return ELockHolder::AtWork;
    }
}
} // namespace

std::string TakerText(std::string_view Owner)
{
    return std::string(ProcessWord) + CurrentProcessStamp() + "\n" + std::string(TakerWord) + std::string(Owner) + "\n";
}

std::string HoldLine(const FFileIdentity& File)
{
    const std::string Boot = CurrentBootId();
    return Boot.empty() ? std::string() : std::string(HoldWord) + Boot + " " + std::to_string(File.Device) + "\n";
}

std::optional<std::string> TakerAt(const std::filesystem::path& Path)
{
    const auto File = FLockFile::Open(Path);
    if (!File)
    {
        return std::nullopt;
    }
    return TakerOf(File->ReadText(LongestText));
}

FFoundLock JudgeLockFile(const std::filesystem::path& Path, std::chrono::system_clock::time_point FolderNow,
                         const FWriteFaults& Faults, std::string_view Owner)
{
    auto File = FLockFile::Open(Path);
    if (!File)
    {
        return {HolderOf(File.error()), std::nullopt, {}};
    }
    // The text first: a holder notes its lock only once it holds it. A file
    // that this game may not read (another user's, made without rights for
    // others) tells its age only.
    const std::string Text = File->ReadText(LongestText);
    std::string Taker = TakerOf(Text);
    if (!Owner.empty() && Taker == Owner)
    {
        return {ELockHolder::Own, std::move(*File), std::move(Taker)};
    }
    const ELockAnswer Lock = TestLockHeard(*File, Path, Faults);
    if (Lock == ELockAnswer::Held)
    {
        return {ELockHolder::AtWork, std::move(*File), std::move(Taker)};
    }
    // A free lock tells only of a holder that this game cannot see: on some
    // file systems (gocryptfs) the name may lead to another node of the file
    // than the one whose lock its holder took, while others save beside it.
    const EStampedProcess Process = ProcessIn(Text);
    const bool bFreeHere =
        Process == EStampedProcess::Unknown && Lock == ELockAnswer::Taken && SaysHeldHere(Text, File->Identity());
    const bool bEnded = Process == EStampedProcess::Ended || bFreeHere || IsStale(File->LastWritten(), FolderNow);
    return {bEnded ? ELockHolder::Ended : ELockHolder::AtWork, std::move(*File), std::move(Taker)};
}

bool RemoveLockName(const std::filesystem::path& Path, FLockFile File, std::string_view Taker,
                    const std::filesystem::path& Private, const FWriteFaults& Faults,
                    const std::function<void(const FLockFile& File)>& Stays)
{
    if (TakerAt(Path) != Taker)
    {
        return true;
    }
    if (!RenameEntry(Path, Private, Faults))
    {
        const bool bStays = TakerAt(Path) == Taker;
        if (bStays && Stays)
        {
            Stays(File);
        }
        return !bStays;
    }
    if (TakerAt(Private) != Taker)
    {
        // Another taker's file took the name between the look and the
        // rename: it goes back where it was.
        RenameToNewName(Private, Path, Faults);
        return true;
    }
    {
        const FLockFile Going = std::move(File);
    }
    // Should the removal fail, the file is a leftover of this writer's.
    RemoveEntry(Private, Faults);
    return true;
}
