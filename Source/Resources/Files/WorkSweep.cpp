/*
 * Groups a folder's temporary entries by owner and hands each ended owner's accepted entries to a
 * sweep under that owner's claim. ListOwnedWork reads the folder once, SweepAbandonedWork filters
 * and claims, and RemoveAbandonedWork is that sweep with a removal of each entry.
 */
#include "Resources/Files/WorkSweep.h"

#include "Resources/Files/TemporaryNames.h"

#include <algorithm>
#include <system_error>

std::vector<FOwnedWork> ListOwnedWork(const std::filesystem::path& Folder)
{
    std::vector<FOwnedWork> Owned;
    std::error_code Error;
    // A listing error ends the walk quietly, so owners not reached yet are simply not returned.
    for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Name = It->path().filename().string();
        const auto Parsed = ParseTemporaryName(Name);
        if (!Parsed)
        {
            continue;
        }
        auto Work = std::ranges::find(Owned, Parsed->Owner, &FOwnedWork::Owner);
        if (Work == Owned.end())
        {
            // The owner is recorded before its lock file and draft are skipped, so an owner with
            // nothing but those still appears, with no entries.
            Work = Owned.insert(Owned.end(), FOwnedWork{std::string(Parsed->Owner), {}});
        }
        if (Parsed->Base != OwnerLockBase && Parsed->Base != OwnerDraftBase)
        {
            Work->Entries.push_back({Name, std::string(Parsed->Base)});
        }
    }
    return Owned;
}

void SweepAbandonedWork(const std::filesystem::path& Folder, std::string_view Own,
                        const std::function<bool(std::string_view Base)>& Accepts, const FClaimedWork& Sweep,
                        const FWriteFaults& Faults)
{
    for (const FOwnedWork& Work : ListOwnedWork(Folder))
    {
        std::vector<FTemporaryEntry> Accepted;
        std::ranges::copy_if(Work.Entries, std::back_inserter(Accepted),
                             [&](const FTemporaryEntry& Entry) { return Accepts(Entry.Base); });
        // Another writer's kind of work is left to its own sweeps.
        if (Work.Owner == Own || (Accepted.empty() && !Work.Entries.empty()))
        {
            continue;
        }
        // Claim gives nothing while the owner's holder is at work, so such an owner's entries are
        // left untouched.
        if (const auto Claim = FWriteOwner::Claim(Folder, Work.Owner, Faults))
        {
            Sweep(*Claim, Accepted);
        }
    }
}

void RemoveAbandonedWork(const std::filesystem::path& Folder, std::string_view Own,
                         const std::function<bool(std::string_view Base)>& Accepts, const FWriteFaults& Faults)
{
    SweepAbandonedWork(
        Folder, Own, Accepts,
        [&](const FWriteOwner& Claim, std::span<const FTemporaryEntry> Entries)
        {
            for (const FTemporaryEntry& Entry : Entries)
            {
                Claim.Discard(Folder / Entry.Name);
            }
        },
        Faults);
}
