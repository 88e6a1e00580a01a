#pragma once

// One section of a ride in the ride directory: its folder with the a-priori data, the description and the
// identifiers of the section, and one headerless binary file per key of the frame record, to which every frame
// appends one fixed-size little-endian element through a buffered stream (VKeyFile). Finalizing closes the streams
// and leaves the empty marker file; the files stay until the section is removed after its ride file was written.
//
// A key file that cannot be opened when the section opens is an error of the ride (std::filesystem::
// filesystem_error with the file). A key file that fails later (its disk ran full) loses that key's data from then
// on: the loss is logged once per key and reported once per section, and the frames go on into the other keys and
// through the chain; the section still finalizes, so that its ride file holds what was kept. The file of a failed key
// ends at the last whole element that reached it before the failure.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// Told once per section, with the file of the first key that lost data.
using VLostDataReport = std::function<void(const std::filesystem::path& file)>;

class VTempSection
{
public:
    // Opens section `index` of the directory: the folder and its "graph" subfolder, the files
    // of "aprInfo", "descr" and "ids", and every key file, created empty. std::filesystem::filesystem_error
    // when a folder or file cannot be made.
    VTempSection(const VRideDirectory& directory, std::uint64_t index, const VAprinfo& aprinfo,
                 const VSectionOpening& opening, VLostDataReport reportLoss = {});
    VTempSection(const VTempSection&) = delete;
    VTempSection& operator=(const VTempSection&) = delete;

    // Opens the key's file empty (an existing one is truncated) and keeps its stream under the key.
    void OpenStream(const std::wstring& key);
    // Appends the bytes to the stream of the key.
    void Write(const std::wstring& key, const void* bytes, std::size_t length);
    // Appends one element of the frame to every key file; every 100th frame flushes all streams.
    void WriteFrame(const VKespParameter& frame);
    // Appends the overstep's 2048-byte record to "oversteps".
    void WriteOverstep(const VBasicOverstepPtr& overstep);
    // Creates the marker, closes every stream and empties the map; the section stays closed. A stream that fails
    // to close loses its key's data as a failed write does.
    void Finalize();
    bool IsOpen() const { return !streams.empty(); }

    void WriteIds(const VClientInfo& ids) const;

    std::uint64_t Index() const { return index; }
    const VDateTime& StartTime() const { return creationTimes.front(); }
    std::filesystem::path Folder() const { return directory.TempSectionFolder(index); }
    std::filesystem::path FilePath(const std::wstring& key) const { return directory.TempFilePath(index, key); }
    const std::wstring& Source() const { return source; }
    // The keys whose data were lost in this section, in the order of loss.
    const std::vector<std::wstring>& LostKeys() const { return lostKeys; }

private:
    VKeyFile& Stream(std::size_t keyPosition);
    template <class T> void Put(std::size_t keyPosition, T value);
    void Append(VKeyFile& stream, const std::wstring& key, const void* bytes, std::size_t length);
    // Notes the key as lost (once) when its stream failed; returns sound.
    bool Check(bool sound, const std::wstring& key);
    void FlushAll();

    VRideDirectory directory;
    std::uint64_t index;
    std::wstring source;
    std::vector<VDateTime> creationTimes;
    std::map<std::wstring, std::unique_ptr<VKeyFile>> streams;
    // The streams of SectionKeys by position, so that a frame costs no lookup by key.
    std::vector<VKeyFile*> keyStreams;
    std::uint32_t frameCounter = 0;
    VLostDataReport reportLoss;
    std::vector<std::wstring> lostKeys;
};
