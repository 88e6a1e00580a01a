#pragma once

// One section of a ride in the ride directory: its folder with the a-priori data, the description and the
// identifiers of the section, and one headerless binary file per key of the frame record, to which every frame
// appends one fixed-size little-endian element through a buffered stream (VKeyFile). Finalizing closes the streams
// and leaves the empty marker file; the files stay until the section is removed after its ride file was written.
//
// A key file that cannot be opened when the section opens is an error of the ride (std::filesystem::
// filesystem_error with the file). A key file that fails later (its disk ran full) stops the recording of the
// whole section: every key file is cut to the frames that all of them hold whole, so that the section stays one
// frame sequence, and the frames that come while it is stopped are counted and lost. A write refused for want of
// room (ENOSPC, EDQUOT) is tried again once the disk has room: the section records on after the lost frames, and its
// files hold a gap, as after a lost connection. Any other refusal (a file too big, an error of the device) ends the
// recording of the section for good. The stop and the recording that goes on again (its first frames handed to the
// disk) are told at once. The frames given to the section and those its files hold are kept in its file of
// FRAME_COUNTS_KEY from the start, overwritten in place, so that a full disk cannot refuse them.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/threads/VWorkerThread.h"
#include "baselib/time/VDateTime.h"
#include "baselib/version/WorkstationId.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/params/VKespParameter.h"
#include "kesp/chain/VKeyFile.h"
#include "kesp/chain/VRideDirectory.h"

class VAprinfo;

// What the ride gives a section when it opens.
struct VSectionOpening
{
    std::wstring source;
    std::wstring chief;
    std::wstring road;
    std::wstring dfxPath;
    VDateTime rideStart;
    std::int64_t rideType = 0;
    VClientInfo ids;
    // The section's place in the route and the folder its ride file goes to.
    std::uint64_t routeIndex = 0;
    std::wstring ridesFolder;
};

// The bits of the corrupt-mark words that carry the failure marks of a gap or rail-length channel: the ride
// file writer reads the marks of each gap parameter from the same bits of "handCorrupt" (ext false) or
// "handCorruptExt" (ext true) that the section writes them to.
struct VGapMaskBit
{
    const wchar_t* key;
    bool ext;
    std::uint32_t bit;
};
extern const std::vector<VGapMaskBit> GAP_MASK_BITS;

// The bit of the corrupt-mark words that carries the flags of a parameter: of "corrupt" and "handCorrupt" (ext
// false) or of "corruptExt" and "handCorruptExt" (ext true); none for a parameter without one.
struct VCorruptBit
{
    bool ext;
    std::uint32_t bit;
};
std::optional<VCorruptBit> CorruptBitOf(std::int32_t code);

// The keys of the per-frame files in the order in which a section creates them.
const std::vector<std::wstring>& SectionKeys();

// What a section tells of its recording: it stopped (a write of `file` failed) or it goes on (its frames reach the
// disk again); the frames given to it and those its files hold then.
struct VRecordingEvent
{
    bool stopped = false;
    std::filesystem::path file;
    // Of a stop: the system's error number of the refused write, and whether room on the disk lets it go on.
    int error = 0;
    bool resumable = false;
    VSectionFrames frames;
};
using VRecordingReport = std::function<void(const VRecordingEvent& event)>;

class VTempSection
{
public:
    // Opens section `index` of the directory: the folder and its "graph" subfolder, the files
    // of "aprInfo", "descr" and "ids", and every key file, created empty. std::filesystem::filesystem_error
    // when a folder or file cannot be made.
    VTempSection(const VRideDirectory& directory, std::uint64_t index, const VAprinfo& aprinfo,
                 const VSectionOpening& opening, VRecordingReport report = {});
    VTempSection(const VTempSection&) = delete;
    VTempSection& operator=(const VTempSection&) = delete;

    // Opens the key's file empty (an existing one is truncated) and keeps its stream under the key.
    void OpenStream(const std::wstring& key);
    // Appends the bytes to the stream of the key.
    void Write(const std::wstring& key, const void* bytes, std::size_t length);
    // Appends one element of the frame to every key file; every 100th frame flushes all streams. A stopped
    // section counts the frame and goes on once its disk has room again.
    void WriteFrame(const VKespParameter& frame);
    // Appends the overstep's 2048-byte record to "oversteps".
    void WriteOverstep(const VBasicOverstepPtr& overstep);
    // Hands the buffers to the disk (a failure stops the recording as in WriteFrame), creates the marker, closes
    // every stream and empties the map; the section stays closed.
    void Finalize();
    bool IsOpen() const { return !streams.empty(); }

    void WriteIds(const VClientInfo& ids) const;

    std::uint64_t Index() const { return index; }
    const VDateTime& StartTime() const { return creationTimes.front(); }
    std::filesystem::path Folder() const { return directory.TempSectionFolder(index); }
    std::filesystem::path FilePath(const std::wstring& key) const { return directory.TempFilePath(index, key); }
    const std::wstring& Source() const { return source; }
    // The frames given to the section and those its files hold.
    VSectionFrames Frames() const { return {measured, kept}; }
    // The recording stopped after a failed write and has not yet gone on.
    bool Stopped() const { return recording == VRecording::Stopped; }

private:
    enum class VRecording
    {
        Writing,
        Stopped,
        // Going on after a stop: told once its frames reached the disk.
        Retrying,
    };

    // The file of FRAME_COUNTS_KEY: its 16 bytes, made when the section opens, overwritten in place.
    class VCountsFile
    {
    public:
        explicit VCountsFile(const std::filesystem::path& path);
        ~VCountsFile();
        VCountsFile(const VCountsFile&) = delete;
        VCountsFile& operator=(const VCountsFile&) = delete;
        void Store(const VSectionFrames& frames) const;
        void Close();

    private:
        int descriptor = -1;
    };

    void WriteElements(const VKespParameter& frame);
    VKeyFile& Stream(std::size_t keyPosition);
    template <class T> void Put(std::size_t keyPosition, T value);
    // Appends unless a write of the same frame failed before; a failure is noted for StopOnFailure.
    void Append(VKeyFile& stream, const std::wstring& key, const void* bytes, std::size_t length);
    // Stops the recording when a write failed since the last call.
    void StopOnFailure();
    // Cuts every key file to the frames all of them hold and stops the recording; told unless it was stopped.
    void Stop(const std::filesystem::path& failed, int error);
    // Notes the first failed write of a stream since the last stop.
    void NoteFailure(const VKeyFile& stream, const std::wstring& key);
    // Whether the disk of the section has room for every key file to take a buffer more.
    bool HasRoom() const;
    void FlushAll();
    // Hands every stream's buffer to the disk, the streams shared among the idle flush workers and this thread, which
    // writes every stream that no worker has begun (VSharedParts); true for each stream whose write went through, in
    // the order of the map.
    std::vector<bool> FlushStreams();

    VRideDirectory directory;
    std::uint64_t index;
    std::wstring source;
    std::vector<VDateTime> creationTimes;
    std::map<std::wstring, std::unique_ptr<VKeyFile>> streams;
    // The streams of SectionKeys by position, so that a frame costs no lookup by key.
    std::vector<VKeyFile*> keyStreams;
    std::uint32_t frameCounter = 0;
    VRecordingReport report;
    VRecording recording = VRecording::Writing;
    std::optional<std::filesystem::path> failure;
    int failureError = 0;
    // The recording stopped for a reason that room does not mend.
    bool ended = false;
    std::uint64_t measured = 0;
    std::uint64_t kept = 0;
    std::unique_ptr<VCountsFile> counts;
    // The threads that write the streams' buffers beside this one at a flush, which returns once all are written;
    // one that has not begun by then finds nothing left. Last, so that they are joined before the streams go.
    std::array<VWorkerThread, 2> flushWorkers;
};
