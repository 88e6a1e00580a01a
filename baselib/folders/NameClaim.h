#pragma once

// The claim of a free name in a folder: of runs and programs that name their files there at once, each gets a name of
// its own, and none writes over or appends to another's files.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

// The claim file of a held claim, open under its lock: while it lives nobody takes the claim over; it removes the
// claim file and closes it at its end. Empty for a claim that is not held.
class VClaimHold
{
public:
    VClaimHold() = default;
    VClaimHold(std::filesystem::path claim, int handle) : claim(std::move(claim)), handle(handle) {}
    ~VClaimHold();
    VClaimHold(VClaimHold&& other) noexcept;
    VClaimHold& operator=(VClaimHold&& other) noexcept;
    VClaimHold(const VClaimHold&) = delete;
    VClaimHold& operator=(const VClaimHold&) = delete;

    // The claim file; empty for a claim that is not held.
    const std::filesystem::path& Path() const { return claim; }

private:
    void Release();

    std::filesystem::path claim;
    int handle = -1;
};

// A base name claimed in a folder (ClaimFreeName), and the file the folder refused when it could claim none.
struct VBaseNameClaim
{
    std::wstring baseName;
    // Empty when claimed; else the user's message of the folder's refusal (a full disk, a folder gone): the file whose
    // name could not be claimed and the system's reason. baseName is then the first one from the start time on that
    // names no file of the folder yet.
    std::wstring refused;
    // The lock of a held claim.
    VClaimHold hold;
    // The number the name was made of (the second of ClaimFreeBaseName).
    std::int64_t number = 0;
};

// Keeps a held claim in the process for the writer of the file under its name, which may come after its claimer has
// gone (a ride's section claims its file's name at its start; the file is written after the stop): the next held
// claim of that name for a writer in this process takes it (ClaimFreeName) instead of passing on to the next second;
// any other claimer passes on, as it does for a claim held. A claim kept and never taken goes when the data of its file
// go unwritten (ReleaseWritersClaim), or else when the process ends; one that is empty does nothing.
void KeepClaimForWriter(VClaimHold hold);
// Removes the claim file at the path once the data of its file are gone without the file: the claim kept for its
// writer in this process, or one that a claimer killed before its writer came left behind; a claim that a live
// claimer holds stays. An empty path does nothing.
void ReleaseWritersClaim(const std::filesystem::path& claim);

// The stem of any numbered names claimed in the folder: stemOf(n) for n from first on (the second of a start, a count),
// each number's stem another; the first number whose "<stem><suffix>" nobody has created there, created empty and
// exclusively before anything is written under the stem; of runs or programs that look at once, one gets the name and
// the others take the next. The file made then takes the place of the empty one.
// held: the claim is a file "<stem><suffix>.claim" beside the name (a name too long for it cut to fit, with the digest
// of the whole name), held under its lock (hold) until the file made under the name has taken its place, and a number
// is free only while no file has its name either. A claim file that nobody holds is that of a claimer killed before its
// file took its place: the next held claim in the folder removes it, whichever name it claimed (a name of a second gone
// by is never claimed again), so that the section it was written for keeps its name. The claim file of its own that a
// claimer killed before it moved it into place left in the folder (ClaimInMaking) is removed by the next held claim
// there, unless a live process holds it. Claims that are not held are the files' own empty first versions and are never
// taken over (the pages' claims, whose killed runs the spooler's cleaner clears).
// forWriter: the writer of the file itself, which takes the claim of its name kept for it (KeepClaimForWriter).
VBaseNameClaim ClaimFreeName(const std::wstring& folder, std::int64_t first,
                             const std::function<std::wstring(std::int64_t number)>& stemOf,
                             const std::wstring& suffix, bool held = false, bool forWriter = false);

// The file of its own under which the process makes the claim file at the path, locked before it is moved there; the
// number tells the claims of one process apart.
std::filesystem::path ClaimInMaking(const std::filesystem::path& claim, pid_t process, unsigned number);
