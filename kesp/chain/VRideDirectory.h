#pragma once

// The ride directory: the folders in which a ride's processed frames wait until the ride files are written at
// stop. Every section of a ride has its folder "kesp.<process id>.<index>" in a private per-user folder (mode
// 0700, never a shared temporary folder); a section is complete once the empty file "flag_finalized" lies in
// its folder. A directory object names the sections of one process: the running program's own, or those that a
// process which died left behind. A running program holds the lock of "kesp.<process id>.lock" beside them for its
// life: the kernel drops it when the process ends, by a kill or a cut of power alike, so that sections whose lock
// can be taken are a dead run's even when a later process (after a restart of the computer) has the same id.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/time/VDateTime.h"
#include "baselib/version/WorkstationId.h"
#include "calclib/profile/ZeroLinePoint.h"

class VZeroLine;

// The marker of a finalized section.
inline constexpr const wchar_t* FINALIZED_KEY = L"flag_finalized";
// The detection options a section is recorded with, saved when it begins; its ride file takes them.
inline constexpr const wchar_t* OPTIONS_KEY = L"options";
// The frames given to a section and those its key files hold: 16 bytes, two little-endian u64.
inline constexpr const wchar_t* FRAME_COUNTS_KEY = L"frameCounts";
// Section indices from 0 up to this bound (not included) are listed; a section never takes a higher one.
inline constexpr std::uint64_t SECTION_INDEX_LIMIT = 1000;

// What the file of "descr" tells about a section.
struct VSectionDescr
{
    VDateTime fileTime;
    VDateTime rideTime;
    std::wstring source;
    std::wstring dfxPath;
    std::wstring chief;
    std::wstring road;
    std::int64_t dirType = 0;
    std::int64_t rideType = 0;
    // The folder index of the section.
    std::uint64_t index = 0;
    // The section's place in the route of its ride, which the folder index is not: a folder that an earlier ride
    // left takes an index, and the next ride's sections take the free ones after it.
    std::uint64_t routeIndex = 0;
    // The folder of the section's database into which its ride file goes.
    std::wstring ridesFolder;
    // The claim file of the ride file's name that the section holds from its start (empty when it claimed none); it
    // goes with the section when the section goes unwritten.
    std::wstring fileClaim;
};

// The frames given to a section while it was open (measured) and those its key files hold (kept): the frames that
// found no room on its disk are the difference.
struct VSectionFrames
{
    std::uint64_t measured = 0;
    std::uint64_t kept = 0;
};

class VRideDirectory
{
public:
    // The sections of the running process in the program's private temporary folder.
    static VRideDirectory OfProcess();
    // The sections of the running process in the root, whose lock the process holds from the first call for the
    // root on. Sections found under the process's id at that first call are an earlier process's of that id: they
    // are set aside under a number no process has, for ListLeftoverRideDirectories, and the running process starts
    // with none. While another start holds them (it writes them) they stay its, and the running process keeps its
    // sections under a number no process has, whose lock it holds.
    static VRideDirectory OfProcess(const std::filesystem::path& root);
    // The private folder of the ride directories: the program's temporary folder, created with mode 0700 and
    // brought to it when it exists; std::filesystem::filesystem_error when it cannot be made private.
    static std::filesystem::path PrivateRoot();

    // The sections of the process in the root folder, which is made private (as PrivateRoot) first.
    VRideDirectory(std::filesystem::path root, std::uint32_t processId);

    const std::filesystem::path& Root() const { return root; }
    std::uint32_t ProcessId() const { return processId; }

    std::filesystem::path TempSectionFolder(std::uint64_t index) const;
    // The file of the key: the key followed by ".tmp" in the section folder.
    std::filesystem::path TempFilePath(std::uint64_t index, const std::wstring& key) const;
    // Indices below SECTION_INDEX_LIMIT whose folder exists (and holds the marker, when asked), ascending.
    std::vector<std::uint64_t> ListTempSections(bool finalizedOnly) const;
    // Whether the section holds a frame: its "absCoord" file one coordinate at least.
    bool HasFrames(std::uint64_t index) const;
    // The frame counts of the section; none when its file is missing or short (a section of an older run), or
    // cannot be read (told in the log).
    std::optional<VSectionFrames> ReadSectionFrames(std::uint64_t index) const;
    // Removes the section folder with everything in it, and the claim of its file's name that it left
    // (ReleaseSectionClaim); every failure is logged and the removal goes on.
    void RemoveTempSection(std::uint64_t index) const;
    // Lets the claim of the section's file's name go (ReleaseWritersClaim): the section's file is not written now (it
    // goes unwritten, or its writing failed and it keeps its data for a later write, which claims its name again).
    void ReleaseSectionClaim(std::uint64_t index) const;

    // The key files of a section; std::filesystem::filesystem_error when one cannot be written.
    void WriteSectionDescr(const VSectionDescr& descr) const;
    // Missing keys read as empty texts, 0 and an empty date-time.
    VSectionDescr ReadSectionDescr(std::uint64_t index) const;
    void WriteSectionIds(const VClientInfo& ids, std::uint64_t index) const;
    VClientInfo ReadSectionIds(std::uint64_t index) const;

private:
    std::filesystem::path root;
    std::uint32_t processId;
    // The lock of the sections while this object or a copy lives: a leftover's, taken from a dead run, so that a
    // second start at once does not take its sections too.
    std::shared_ptr<const void> lock;

    friend std::vector<VRideDirectory> ListLeftoverRideDirectories(const std::filesystem::path& root);
};

// The ride directories of processes that no longer run, found in the root: their sections were never written
// into ride files by their own process and are offered for writing (and removal) by the next start. A folder
// of a process that still runs is not touched: one whose lock file another open holds, or without a lock file
// (a run of an older program), one whose process id runs. Each directory returned holds its lock while it lives.
std::vector<VRideDirectory> ListLeftoverRideDirectories(const std::filesystem::path& root);

// A zero line as its file in the section folder: one 16-byte record per point, the number that the line's
// index map gives the point's coordinate (0 without one) and the point's value, both little-endian doubles.
// std::filesystem::filesystem_error when the file cannot be written.
void WriteZeroLineFile(const std::filesystem::path& path, const VZeroLine& line);
// The records of the file as (number, value) pairs in file order; none for a missing or empty file, nor for one not
// read to its end (told in the log), and a tail shorter than a record is ignored.
VPointList ReadZeroLineFile(const std::filesystem::path& path);
