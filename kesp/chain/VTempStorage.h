#pragma once

// The ride directory of one ride: the sections the chain opened, in the order of opening, each receiving every
// frame and overstep while it is open. While the frames lie in a curve every open section receives them; the
// first frame outside a curve closes all sections but the newest. The destructor finalizes what is still open.
//
// A section takes the first index from the one after its predecessor on whose folder nothing lies yet: folders
// that an earlier ride of the process left (its ride file was not written) keep their measured data and are
// written at the next stop. The folder index is therefore not the section's place in the route: that goes with
// the section into its "descr" file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "baselib/time/VDateTime.h"
#include "baselib/version/WorkstationId.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/params/VKespParameter.h"
#include "kesp/chain/VRideDirectory.h"
#include "kesp/chain/VTempSection.h"

class VAprinfo;
class VSituation;

class VTempStorage
{
public:
    // The sections of the running process in the private temporary folder.
    VTempStorage();
    // report: told when the recording of a section stops and when it goes on (VTempSection).
    explicit VTempStorage(VRideDirectory directory, VRecordingReport report = {});
    ~VTempStorage();
    VTempStorage(const VTempStorage&) = delete;
    VTempStorage& operator=(const VTempStorage&) = delete;

    // Opens the next section and returns its creation time. std::filesystem::filesystem_error when its folder or
    // files cannot be made (the earlier sections stay) or when no index below SECTION_INDEX_LIMIT is free.
    VDateTime OpenSection(const VAprinfo& aprinfo, const VSectionOpening& opening);
    void WriteFrame(const VKespParameter& frame);
    void WriteOverstep(const VBasicOverstepPtr& overstep);
    // Rewrites the "ids" file of every open section.
    void WriteIds(const VClientInfo& ids);
    void FinalizeAll();

    // The plan and level zero lines of the situation into "zeroLinePlan" and "zeroLineLevel" of the newest
    // section.
    void WriteZeroLines(const VSituation& situation) const;

    const VRideDirectory& Directory() const { return directory; }
    std::size_t SectionCount() const { return sections.size(); }
    // The newest section; std::out_of_range without one.
    const VTempSection& LastSection() const;
    std::filesystem::path LastSectionFolder() const { return LastSection().Folder(); }
    // The section opened at that position (0 for the first); std::out_of_range beyond the last.
    const VTempSection& SectionAt(std::size_t position) const { return *sections.at(position); }
    // The creation time of the section of that index; std::out_of_range for another index.
    const VDateTime& SectionStartTime(std::uint64_t index) const;
    // The frame number of the last frame written, -1 before the first.
    std::int64_t LastFrame() const { return lastFrame; }

private:
    std::uint64_t NextFreeIndex() const;

    VRideDirectory directory;
    VRecordingReport report;
    std::vector<std::unique_ptr<VTempSection>> sections;
    std::int64_t lastFrame = -1;
    bool closeFlag = true;
};
