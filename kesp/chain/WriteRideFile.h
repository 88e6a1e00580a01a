#pragma once

// The ride files written at stop: each finalized section of the ride directory becomes one ride file (.c4f)
// through a ride data set, its key files read in place one after the other. The ride file holds its frames in
// increasing absolute coordinate: a section recorded while the coordinate fell is written in reverse order.
// Runs on the user-interface thread after the ride has stopped; no writer touches the section any more.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "kesp/chain/VRideDirectory.h"

// A message box for the operator (caption, text); returns when it was closed.
using VRideFileMessage = std::function<void(const std::wstring& caption, const std::wstring& text)>;

// A parameter whose key file stopped before the last frame of its section (its disk ran full). A parameter whose
// frames the ride file can mark corrupt keeps its first frames, the rest marked as missing values are. The ride
// file stores no frame that a parameter without corrupt marks lost (the distances that the RFID tags are placed by
// among them): the ride ends at the last frame that every such parameter holds, and the frames after it are dropped
// with the oversteps and tags found on them (the entry `dropped`, of the coordinate). An empty file
// of such a parameter holds nothing to keep: the parameter is left out. The coordinate stands for the whole ride
// when its own file stopped before the frames that other files kept: the ride file ends there.
struct VShortParameter
{
    std::wstring name;
    std::uint64_t frames = 0;
    // The frames the section recorded for it.
    std::uint64_t of = 0;
    // The parameter's key file when it is empty (its stream failed before the first frame).
    std::wstring emptyFile;
    // The ride ends after `frames` of the `of` frames of its coordinate: the rest are dropped.
    bool dropped = false;
};

// The operator's lines that name the parameters that lost frames and the frames dropped at the end of the ride;
// empty when none did.
std::wstring ShortParametersText(const std::vector<VShortParameter>& shortened);

// Whether section `index` names the direction and the way its ride file is written under: one that names none (left by
// a former release for a way that its passport database did not know) can never be written.
bool SectionNamesItsWay(const VRideDirectory& directory, std::uint64_t index);

// Writes section `index` into a ride file in the folder (into the fallback folder when the folder refuses it,
// after the warning "Предупреждение"). fileName: the file; frameCount: the frames of the ride file; text: on
// success the report for the control source (one line of JSON), else the reason; shortened: the parameters that
// lost frames and the frames dropped at the end. A file that cannot be written whole is removed. The section
// folder is neither changed nor removed.
bool WriteFile(const VRideDirectory& directory, std::uint64_t index, VFileName& fileName, const std::wstring& folder,
               const std::wstring& fallbackFolder, std::uint32_t& frameCount, std::wstring& text,
               std::vector<VShortParameter>& shortened, const VRideFileMessage& show = {});

struct VWrittenRideFile
{
    std::uint64_t section = 0;
    bool written = false;
    VFileName file;
    std::uint32_t frameCount = 0;
    std::wstring text;
    std::vector<VShortParameter> shortened;
};

// Every finalized section of the directory written by WriteFile, in index order. The folder of a section is
// removed only when its file was written: a section whose write failed keeps its measured data, and the log says
// so.
std::vector<VWrittenRideFile> WriteRideFiles(const VRideDirectory& directory, const std::wstring& folder,
                                             const std::wstring& fallbackFolder, const VRideFileMessage& show = {});
