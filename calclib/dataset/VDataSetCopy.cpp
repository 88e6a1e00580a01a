// Copying a stretch of one ride into another data set, code by code, and the coordinate recount of a ride.
//
// The destination frames are the source frames a..b of the range; lists tied to frames are placed by coordinate
// through both ABS_COORD parameters, so ABS_COORD is copied before every list.

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/VException.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetCodes.h"

namespace
{
// The codes of the standard copy, in the order they are copied: APRINFO and ABS_COORD first.
const std::vector<std::int32_t>& CopyOrder()
{
    // Built once, on the first call, by the lambda that is called in place; later calls return a
    // reference to the same vector, so callers must treat the order as shared and fixed.
    static const std::vector<std::int32_t> order = []
    {
        // Position matters here only relative to ABS_COORD: a code whose copy places entries
        // through destination.absCoord has to stand after it, while plain series could stand
        // anywhere behind it. A new list code can therefore be added at the end, but never in
        // front of ABS_COORD.
        std::vector<std::int32_t> codes{1,   4,   6,   7,   10,  240, 190, 165, 166, 208, 167, 168, 169, 177, 219,
                                        221, 220, 222, 244, 245, 21,  8,   9,   26,  27,  28,  29,  185, 186, 31,
                                        32,  33,  34,  35,  30,  36,  37,  38,  39,  40,  41,  46,  47,  48,  49,
                                        50,  51,  52,  53,  65,  66,  67,  68,  69,  70,  71,  74,  75,  72,  73,
                                        76,  77,  253, 254, 159, 160, 161, 162, 163, 164};
        // Both ends are included: range(191, 196) appends the six codes 191, 192, 193, 194, 195
        // and 196.
        const auto range = [&codes](std::int32_t first, std::int32_t last)
        {
            for (std::int32_t code = first; code <= last; ++code)
                codes.push_back(code);
        };
        range(191, 196);
        range(209, 218);
        range(228, 235);
        codes.push_back(243);
        range(246, 252);
        for (std::int32_t code : {61, 62, 63, 57, 58, 59, 60, 14, 16, 17, 24, 18, 19, 42, 43, 15, 44, 45, 241, 242,
                                  171, 172, 236, 237, 238, 256, 257, 13, 22, 23, 25, 20, 175, 223, 224, 225, 226})
            codes.push_back(code);
        return codes;
    }();
    return order;
}

// Linear search; N is deduced from the argument, so one template serves code lists of any length.
// A code that stands twice in its list does no harm, as the first hit ends the search.
template <std::size_t N> bool IsIn(const std::array<std::int32_t, N>& codes, std::int32_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Values a..b of the source (as far as it has them) into a new array of b - a + 1 values with the source's
// record version; with flags, the corrupt flags of those values too.
template <class T>
void CopyValues(VTemplateParameter<T>& to, const VTemplateParameter<T>& from, std::uint64_t a, std::uint64_t b,
                bool flags)
{
    // Needs a <= b: the subtraction is unsigned and would wrap otherwise. Both callers swap their
    // indices beforehand. Frames 10..14 give 5 values, and source frame 10 becomes frame 0 of the
    // copy.
    const std::uint64_t count = b - a + 1;
    to.Create(count, from.recordVersion, T{});
    // The comparison with a comes before the subtraction so that a series ending before the range
    // gives 0 instead of a wrapped huge number. With a = 10, b = 14 and 13 source values, held is
    // min(5, 3) = 3, and the last two values of the copy keep T{}.
    const std::uint64_t held = from.GetCount() > a ? std::min(count, from.GetCount() - a) : 0;
    // The mask may be absent or shorter than the values, so it gets its own bound. Continuing the
    // example, a mask of 12 flags gives min(3, 2) = 2 flags to copy; it can never exceed held.
    const std::uint64_t flagged = from.GetMask() && from.GetMask()->size() > a
                                      ? std::min<std::uint64_t>(held, from.GetMask()->size() - a)
                                      : 0;
    for (std::uint64_t i = 0; i < held; ++i)
        to.GetItem(i) = from.GetItem(a + i);
    // Flags are set after the values and one by one, clear ones included, because the source mask
    // is offset by a against that of the copy.
    if (flags)
        for (std::uint64_t i = 0; i < flagged; ++i)
            to.SetCorrupt(i, from.IsCorrupt(a + i));
}

// Used for the history notes, which thus name the source file without its folders.
std::wstring FileNameOnly(const std::wstring& path)
{
    return platform::ToWide(platform::ToPath(path).filename());
}
} // namespace

// Walks the fixed code order, has the source load each code, and fills the matching member of the
// destination with the part inside the range. Problems are not thrown by this method itself but
// collected into destination.lastError. The two early returns set that text and leave the data of
// the destination alone. The source is not const: its parameters are loaded on the way, and
// unreadable corrupt flags are replaced in it by empty ones.
void VDataSet::CopyParameters(VDataSet& destination, VDataSet& source, const VWaySection& range,
                              VProgressInterface* progress)
{
    // 1. The frame range of the source.
    if (!source.Load(PRM_ABS_COORD) || source.absCoord.GetCount() == 0)
    {
        destination.lastError = L"Не удалось скопировать параметры:\n" + GetParameterDisplayName(PRM_ABS_COORD) +
                                L" (" + source.absCoord.message + L")\n";
        return;
    }
    const VAbsCoordData& from = source.absCoord;
    // Both ends are converted unclamped, so that a position beyond the ride stays beyond it and
    // the check below can tell it from one at the edge.
    double start = source.fileAprinfo.GetAbsCoord(range.start, VAprinfoKmRecord::VClamp::Unclamped);
    double end = source.fileAprinfo.GetAbsCoord(range.end, VAprinfoKmRecord::VClamp::Unclamped);
    // After this start <= end holds, which the outside check relies on. The ride itself may run
    // towards falling coordinates, which is why that check takes the smaller and larger of its
    // first and last values.
    if (start > end)
        std::swap(start, end);
    // A range wholly outside the ride would otherwise give one edge frame.
    if (end < std::min(from.GetItem(0), from.GetLast()) || start > std::max(from.GetItem(0), from.GetLast()))
    {
        destination.lastError = L"Участок копирования вне поездки";
        return;
    }
    // Clamping is right at this point, because the range is known to overlap the ride: an end
    // sticking out is cut to the edge frame. On a ride from 1000 to 2000, a range of 1500 to 2500
    // passes the check and ends at the last frame.
    std::uint64_t a = from.FindIndex(start, VClamp::On);
    std::uint64_t b = from.FindIndex(end, VClamp::On);
    // On a ride with falling coordinates the smaller coordinate lies at the later frame, so the
    // indices come out reversed. On one running from 2000 to 1000, start = 1200 is found behind
    // end = 1500.
    if (a > b)
        std::swap(a, b);
    const std::uint64_t count = b - a + 1;

    // 2. Progress over the codes that have a block in the source.
    const std::vector<std::int32_t>& order = CopyOrder();
    // Sized to match the loop, which steps only for codes that have a block in the source; codes
    // without one change the message but not the bar.
    const auto stored = static_cast<unsigned>(
        std::count_if(order.begin(), order.end(), [&source](std::int32_t code) { return source.HasBlock(code); }));
    ProgressSetRange(progress, 0, stored);

    // Kept in copy order and turned into text at the very end, so one code that fails does not
    // stop the rest.
    std::vector<std::pair<std::int32_t, std::wstring>> failures;
    // Set when the flags do not load and also when they do not copy; being a single flag, it
    // yields one history line even if both happen.
    bool corruptReplaced = false;
    // Finds the status text held by the destination member for a code. Single members are answered
    // by the switch, the rest by trying one container after another. The maps are searched with
    // find, so asking for a status never adds an entry. A code with no member gives an empty
    // string.
    const auto statusOf = [&destination](std::int32_t code) -> std::wstring
    {
        switch (code)
        {
        case PRM_APRINFO:
            return destination.aprinfo.message;
        case PRM_ABS_COORD:
            return destination.absCoord.message;
        case PRM_CORRUPT:
            return destination.corruptBlocks.GetStatusText();
        case PRM_COMMENT:
            return destination.comment.message;
        case PRM_OPTIONS:
            return destination.optionsText.message;
        case PRM_HISTORY:
            return destination.history.message;
        case PRM_HEADER_ADDON:
            return VRideInfoFields::GetMissingBlockText();
        case PRM_OP_MARKS:
            return destination.opMarks.message;
        case PRM_MAG_ZAZOR:
            return destination.magZazor.message;
        case PRM_RFID:
            return destination.spalaMarkers.message;
        case PRM_OVRS3:
            return destination.overstepCorrections.GetStatus();
        case PRM_GPS_STATUS:
            return destination.gpsStatus.message;
        default:
            break;
        }
        // An empty optional means the code is not one of the lists behind GetListStatus, and the
        // search goes on; a list with an empty status text still ends it here.
        if (const std::optional<std::wstring> list = destination.GetListStatus(code))
            return *list;
        if (auto found = destination.ugonLists.find(code); found != destination.ugonLists.end())
            return found->second.message;
        if (auto found = destination.zazorLists.find(code); found != destination.zazorLists.end())
            return found->second.message;
        if (auto found = destination.doubleSeries.find(code); found != destination.doubleSeries.end())
            return found->second.message;
        if (auto found = destination.ulongSeries.find(code); found != destination.ulongSeries.end())
            return found->second.message;
        if (auto found = destination.floatMap.find(code); found != destination.floatMap.end())
            return found->second->message;
        if (code == PRM_SPEED)
            return destination.speed.message;
        if (auto found = destination.fixedSeries.find(code); found != destination.fixedSeries.end())
            return found->second->message;
        if (auto found = destination.pictureLists.find(code); found != destination.pictureLists.end())
            return found->second.message;
        if (code == PRM_CONTROL_AREA)
            return destination.controlAreas.message;
        return std::wstring();
    };

    // Two ways out of each pass matter: a break from the switch below leads to MarkChanged at the
    // bottom, while a continue skips it, so the code is not marked there. A new branch has to pick
    // the right one.
    for (std::int32_t code : order)
    {
        if (progress)
        {
            progress->SetMessage(0, L"Загрузка параметра: " + GetParameterDisplayName(code));
            if (source.HasBlock(code))
                progress->Step(0);
        }
        // 3. The code by its rule.
        if (code == PRM_APRINFO)
        {
            // A-priori data the destination already has is kept and not replaced by that of the
            // source. Otherwise it is parsed directly from the source file, from the APRINFO_2
            // block when there is one. In both cases the code is then marked as changed.
            if (!destination.aprinfo.isLoaded &&
                !destination.aprinfo.LoadFromFileBlock(source, source.GetRideDate(),
                                                       source.HasBlock(PRM_APRINFO_2) ? VAprinfo::BLOCK_TYPE_APRINFO_2
                                                                                      : VAprinfo::BLOCK_TYPE_APRINFO))
            {
                failures.emplace_back(code, destination.aprinfo.message);
                continue;
            }
            destination.MarkChanged(code);
            continue;
        }
        if (code == PRM_CORRUPT)
        {
            // Corrupt flags are handled apart from the general load below because their failure is
            // not fatal: flags with one entry per source frame are created in the source, and the
            // copy then goes the usual way.
            if (!source.Load(code))
            {
                source.corruptBlocks.Create(from.GetCount());
                corruptReplaced = true;
            }
            // CopyRange can fail in two ways, by returning false or by throwing std::out_of_range.
            // The empty handler leaves copied at false, so both end in the same replacement.
            bool copied = false;
            try
            {
                copied = destination.corruptBlocks.CopyRange(source.corruptBlocks, a, b);
            }
            catch (const std::out_of_range&)
            {
            }
            // Flag blocks shorter than the ride (a damaged file): the copy gets empty ones, as for a block that
            // does not read.
            if (!copied)
            {
                // Sized to the copy, not to the source ride: count is the number of frames a..b.
                destination.corruptBlocks.Create(count);
                corruptReplaced = true;
            }
            destination.MarkChanged(code);
            continue;
        }
        // Everything below relies on the source member being loaded. A code that does not load is
        // noted and left unmarked, and the loop goes on with the next one.
        if (!source.Load(code))
        {
            failures.emplace_back(code, code == PRM_COMPLEX_JOINTS ? source.complexJoints.GetErrorText()
                                                                   : statusOf(code));
            continue;
        }
        switch (code)
        {
        case PRM_ABS_COORD:
            // From here on frame 0 of the destination stands for source frame a, and the list
            // copies below can place their entries through destination.absCoord.
            CopyValues(destination.absCoord, source.absCoord, a, b, false);
            break;
        case PRM_COMMENT:
            // The text has no frames, so it is taken whole whatever the range is. The message is
            // cleared so that no earlier status stays beside the new text; the options below
            // follow the same rule.
            destination.comment.text = source.comment.text;
            destination.comment.message.clear();
            break;
        case PRM_OPTIONS:
            destination.optionsText.text = source.optionsText.text;
            destination.optionsText.message.clear();
            break;
        case PRM_OP_MARKS:
            destination.opMarks.CopyFrom(source.opMarks, source.absCoord, destination.absCoord);
            break;
        case PRM_OVRS3:
            // Corrections are cut by the way range itself, not by the frames a..b.
            destination.overstepCorrections.CopyRange(source.overstepCorrections, &range);
            break;
        case PRM_COMPLEX_JOINTS:
            // Joints are placed through both coordinates, and the defects are then gathered from
            // the joints that arrived, so the two can't disagree about which joints are in the
            // copy.
            destination.complexJoints.CopyJoints(source.complexJoints, source.absCoord, destination.absCoord);
            // The defects go with their joints; a copy without joints has nothing to write.
            if (destination.complexJoints.GetCount() == 0)
                continue;
            // The records are filled in by hand, without a load, so loaded has to be set here as
            // well. The mark is needed too, because the one after the switch covers only the code
            // of the joints.
            destination.jointDefects.records = destination.complexJoints.CollectDefects();
            destination.jointDefects.loaded = true;
            destination.MarkChanged(PRM_JOINT_DEFECTS);
            break;
        case PRM_MAG_ZAZOR:
            destination.magZazor.CopyFrom(source.magZazor, source.absCoord, destination.absCoord);
            break;
        case PRM_RFID:
            destination.spalaMarkers.CopyFrom(source.spalaMarkers, source.absCoord, destination.absCoord);
            break;
        case PRM_HISTORY:
            // Replaces the whole history of the destination, which is why the note about this copy
            // is added only after the loop.
            destination.history = source.history;
            break;
        case PRM_GPS_STATUS:
            CopyValues(destination.gpsStatus, source.gpsStatus, a, b, false);
            break;
        case PRM_HEADER_ADDON:
            destination.headerAddon = source.headerAddon;
            break;
        // The remaining codes are told apart by family, and the order of the tests counts.
        // TRACKMEASURE is also in PictureCodes, so it has to be caught first: it is cut by
        // kilometre, from range.start.km to range.end.km, whereas the other picture lists are cut
        // by the frames a..b.
        default:
            // Two answers come back: the return value says whether the code is a list member at
            // all, and copied says whether the copy worked. Only a false return value lets the
            // tests below run.
            if (bool copied = false; destination.CopyListMember(source, code, copied))
            {
                // Line marks that do not copy are left out without a failure; any other list is reported.
                if (!copied)
                {
                    if (code != PRM_LINE_MARKS)
                        failures.emplace_back(code, destination.GetListStatus(code).value_or(L""));
                    // Continues the loop over the codes, not just the switch, so a list that did
                    // not copy is not marked as changed.
                    continue;
                }
            }
            else if (IsIn(dataset_codes::UgonCodes, code))
                destination.GetUgonList(code).CopyFrom(source.GetUgonList(code), source.absCoord,
                                                       destination.absCoord);
            else if (IsIn(dataset_codes::ZazorCodes, code))
            {
                VZazorList& list = destination.GetZazorList(code);
                list.CopyFrom(source.GetZazorList(code), source.absCoord, destination.absCoord);
                // An empty list is not written: Save leaves such a block out of the new file.
                if (list.GetCount() == 0)
                    continue;
            }
            else if (IsIn(dataset_codes::UlongCodes, code))
            {
                VUlongParameter& values = destination.GetUlongParameter(code);
                CopyValues(values, source.GetUlongParameter(code), a, b, false);
                // The first and last counter values of the copy go to the debug log; the count is
                // checked first because an empty series has neither.
                if (code == PRM_DPP && values.GetCount() != 0)
                    VProgramLog::Instance().Write(VLogRecord(
                        L"Границы файла назначения в ДПП: " + std::to_wstring(values.GetItem(0)) + L" / " +
                            std::to_wstring(values.GetLast()),
                        LogLevelDebug));
            }
            else if (IsIn(dataset_codes::DoubleCodes, code))
                CopyValues(destination.GetDoubleParameter(code), source.GetDoubleParameter(code), a, b, false);
            else if (code == PRM_TRACKMEASURE)
                destination.pictureLists.at(code).CopyByKm(source.pictureLists.at(code), range.start.km,
                                                           range.end.km);
            else if (IsIn(dataset_codes::PictureCodes, code))
                destination.pictureLists.at(code).CopyRange(source.pictureLists.at(code), a, b);
            else if (code == PRM_CONTROL_AREA)
                destination.controlAreas.CopyFrom(source.controlAreas, range);
            else if (destination.floatMap.contains(code) || destination.fixedSeries.contains(code) ||
                     code == PRM_SPEED)
            {
                // Float series are the one kind copied together with their corrupt flags, hence
                // the last argument true. GetParameter hides whether the series sits in the float
                // map, among the fixed series or is the speed.
                VParameter& values = destination.GetParameter(code);
                CopyValues(values, source.GetParameter(code), a, b, true);
                // Has to follow the copy, since the values were replaced one by one underneath
                // whatever the series had cached.
                values.ResetCaches();
            }
            else
            {
                // A code without a member of values to copy: it cannot have loaded, but say so if it did.
                failures.emplace_back(code, std::wstring());
                continue;
            }
            break;
        }
        // Reached only by branches that ended in break, that is, by codes whose data was handed
        // over.
        destination.MarkChanged(code);
    }

    // 4. - 6. The header, and what was done in the history.
    destination.header = source.header;
    // Added after the loop, because copying the history code assigns the source's history over the
    // destination's and would wipe an earlier note.
    destination.AddHistory(L"Измерения скопированы из файла " + FileNameOnly(source.VBaseDataFile::GetFileName()));
    if (corruptReplaced)
        destination.AddHistory(L"Исходный блок отбраковок поврежден и был заменен на пустой.");

    // 7. What could not be copied.
    destination.lastError.clear();
    // An empty lastError means no failure was recorded. Line marks that did not copy and replaced
    // corrupt flags do not show up here; the latter are told only by the history.
    if (!failures.empty())
    {
        destination.lastError = L"Не удалось скопировать параметры:\n";
        for (const auto& [code, text] : failures)
            destination.lastError += GetParameterDisplayName(code) + L" (" + text + L")\n";
    }
}

// Corrects the loaded coordinate in place through CorrectLinear.
void VDataSet::ApplyCoordinateCorrection(double shift, double stretch)
{
    RequireLoaded(PRM_ABS_COORD);
    MarkCoordinateChanged();
    // The result is not checked: the correction goes ahead whether or not the course could be
    // loaded.
    Load(PRM_COURSE);
    absCoord.CorrectLinear(shift, stretch);
    // The curves keep no angle of their own: their marks are frame indices and move with the coordinate.
}

namespace
{
// Copies records o..t of a block of fixed-size elements into a new array (values past the block's records stay
// zero); false when the element type or the record size is not that of T.
template <class T>
bool CopyBlockValues(VTemplateParameter<T>& to, const VDataBlock& block, std::initializer_list<std::int32_t> types,
                     std::uint64_t o, std::uint64_t t)
{
    // Tested before Create, so a block of the wrong kind leaves the target array as it was.
    // Several element types may be allowed for one T, but the record size must match in any case.
    if (std::find(types.begin(), types.end(), block.GetElementType()) == types.end() ||
        block.GetRecordSize() != sizeof(T))
        return false;
    const std::uint64_t count = t - o + 1;
    to.Create(count, block.GetRecordVersion(), T{});
    // The record count of the header is not taken on its own: only whole records that the data
    // really holds are counted. A header claiming 100 floats over 250 bytes gives min(100, 62) =
    // 62; with o = 60 and t = 69, held is then 2 of 10 values.
    const std::uint64_t records = std::min(block.GetRecordCount(), block.GetDataLength() / sizeof(T));
    const std::uint64_t held = records > o ? std::min(count, records - o) : 0;
    for (std::uint64_t i = 0; i < held; ++i)
        to.GetItem(i) = le::Load<T>(block.GetData() + (o + i) * sizeof(T));
    // True also when the block ends before frame o: the kind was right, and the copy is an array
    // of zeros of full length.
    return true;
}
} // namespace

// Goes through the blocks found in the source file instead of a fixed code order. Plain number
// series are read straight from their blocks, most lists through a second view of the file as a
// loaded ride. Failures go to the log and not into lastError, so a caller can't learn of them from
// the destination. Coordinate and pulse counter must be in place before the block loop starts.
void VDataSet::CopyParametersToNewFile(VDataSet& destination, const std::wstring& sourceFile,
                                       const VWaySection& range, VProgressInterface* progress)
{
    ProgressSetMessage(progress, 0, L"Подготовка файла");
    ProgressSetPosition(progress, 0, 0);

    // 2. - 4. The source ride, its coordinate and a-priori data.
    VDataSet source;
    // Without a readable source nothing can be copied; at this point the destination is still
    // untouched.
    try
    {
        source.Open(sourceFile, VFileOpenMode::Read);
    }
    catch (const VException& error)
    {
        WriteLog(LogLevelError, error.GetFullText());
        return;
    }
    if (!source.Load(PRM_ABS_COORD) || source.absCoord.GetCount() == 0)
    {
        WriteLog(LogLevelError, MakeParameterErrorText(PRM_ABS_COORD, VParameterOperation::Load, source.lastError));
        return;
    }
    // APRINFO_2 is tried first, and APRINFO is loaded only if that fails; the method gives up when
    // neither can be read.
    if (!source.Load(PRM_APRINFO_2) && !source.Load(PRM_APRINFO))
    {
        WriteLog(LogLevelError, MakeParameterErrorText(PRM_APRINFO, VParameterOperation::Load, source.lastError));
        return;
    }
    // The pulse counter is optional. Its absence is logged once here, and hasDpp later keeps the
    // complex joints from being copied, since they are selected by counter values.
    const bool hasDpp = source.Load(PRM_DPP);
    if (!hasDpp)
        WriteLog(LogLevelError, MakeParameterErrorText(PRM_DPP, VParameterOperation::Load, source.lastError));

    // 5. The frames o..t of the range.
    const VAbsCoordData& from = source.absCoord;
    // The section may come back with begin above end, so it is put in order before the comparison
    // with the ride, whose own coordinate may rise or fall.
    const VRange section = source.aprinfo.GetAbsSection(range, VAprinfoKmRecord::VClamp::Unclamped);
    const double start = std::min(section.begin, section.end);
    const double end = std::max(section.begin, section.end);
    if (end < std::min(from.GetItem(0), from.GetLast()) || start > std::max(from.GetItem(0), from.GetLast()))
    {
        WriteLog(LogLevelError, L"Участок копирования вне поездки");
        return;
    }
    // Clamped like in CopyParameters: a range that only partly overlaps the ride is cut to its
    // edge frame. Frames 200..499 make a copy of 300 frames.
    std::uint64_t o = from.FindIndex(start, VClamp::On);
    std::uint64_t t = from.FindIndex(end, VClamp::On);
    if (o > t)
        std::swap(o, t);

    // 6. The header, and the source file as plain blocks, one of each type: of two copies that a cut save left,
    // the newer, as the source ride reads it.
    destination.header = source.header;
    // The same file is opened a second time, for reading only, because the loop needs its raw
    // blocks in file order while source offers them as decoded members.
    VMainFile blocks;
    try
    {
        blocks.Open(sourceFile, VFileOpenMode::Read);
    }
    catch (const VException& error)
    {
        WriteLog(LogLevelError, error.GetFullText());
        return;
    }
    // The comparison guards the unsigned subtraction: 12 blocks give a range of 10, and 2 or fewer
    // give 0 rather than a wrapped number.
    ProgressSetRange(progress, 0, static_cast<unsigned>(blocks.GetBlockCount() > 2 ? blocks.GetBlockCount() - 2 : 0));
    ProgressSetMessage(progress, 0, GetParameterDisplayName(PRM_APRINFO));

    // 7. - 8. A-priori data, coordinate and pulse counter.
    destination.aprinfo.Assign(source.fileAprinfo);
    destination.MarkChanged(PRM_APRINFO);
    ProgressStep(progress, 0);
    ProgressSetMessage(progress, 0, GetParameterDisplayName(PRM_ABS_COORD));
    // Done ahead of the loop because the file order is not known: a list block may stand before
    // the coordinate block, yet its entries can only be placed with destination.absCoord already
    // filled.
    CopyValues(destination.absCoord, source.absCoord, o, t, false);
    destination.MarkChanged(PRM_ABS_COORD);
    ProgressStep(progress, 0);
    ProgressSetMessage(progress, 0, GetParameterDisplayName(PRM_DPP));
    if (hasDpp)
    {
        // Cut to the same frames as the coordinate; the first and last values of this copy later
        // bound the complex joints.
        VUlongParameter& dpp = destination.GetUlongParameter(PRM_DPP);
        CopyValues(dpp, source.GetUlongParameter(PRM_DPP), o, t, false);
        destination.MarkChanged(PRM_DPP);
    }
    ProgressStep(progress, 0);

    // 9. Every block of the source in file order.
    const auto copyList = [&](std::int32_t code) -> bool
    {
        // Serves operator marks, UgonCodes and ZazorCodes. The last branch takes any other code
        // for a zazor list, so the caller has to test the code before calling.
        if (!source.Load(code))
        {
            WriteLog(LogLevelError, MakeParameterErrorText(code, VParameterOperation::Load, source.lastError));
            return false;
        }
        if (code == PRM_OP_MARKS)
            destination.opMarks.CopyFrom(source.opMarks, source.absCoord, destination.absCoord);
        else if (IsIn(dataset_codes::UgonCodes, code))
        {
            // Sorts the list inside the loaded source before its entries are taken over.
            source.GetUgonList(code).SortByIndex();
            destination.GetUgonList(code).CopyFrom(source.GetUgonList(code), source.absCoord, destination.absCoord);
        }
        else
            destination.GetZazorList(code).CopyFrom(source.GetZazorList(code), source.absCoord, destination.absCoord);
        destination.MarkChanged(code);
        return true;
    };
    // Each block is handled by itself: one that can't be read or copied is logged, and the loop
    // goes on with the next.
    for (std::size_t i = 0; i < blocks.GetBlockCount(); ++i)
    {
        const VBlockEntry* entry = nullptr;
        VDataBlock block;
        try
        {
            entry = blocks.GetBlock(i);
        }
        catch (const VException& error)
        {
            // A block cut short by the end of the file is skipped with its text, as a damaged one is.
            WriteLog(LogLevelError, L"Не удалось подготовить блок данных: " + std::wstring(error.what()));
            continue;
        }
        if (entry == nullptr || !block.ReadHeader(entry))
        {
            WriteLog(LogLevelError, L"Не удалось подготовить блок данных: " + block.GetStatusText());
            continue;
        }
        // From here on the parameter id decides, not the stored data type; an id that no branch
        // knows ends in the message about an unhandled parameter.
        const std::int32_t code = GetParameterIdByDataType(block.GetDataType());
        ProgressSetMessage(progress, 0, GetParameterDisplayName(code));

        // Left empty on purpose: these codes were dealt with before the loop, and copying them
        // again would be wasted work. The pass only moves the progress on.
        if (code == PRM_APRINFO || code == PRM_APRINFO_2 || code == PRM_ABS_COORD || code == PRM_DPP)
        {
        }
        else if (IsIn(dataset_codes::ZazorCodes, code) || code == PRM_OP_MARKS || IsIn(dataset_codes::UgonCodes, code))
            copyList(code);
        else if (code == PRM_HISTORY)
        {
            // Read whole and directly from the block file, since history has no frames to cut by.
            if (destination.history.Load(blocks))
                destination.MarkChanged(code);
            else
                WriteLog(LogLevelError,
                         MakeParameterErrorText(code, VParameterOperation::Load, destination.history.message));
        }
        else if (code == PRM_OPTIONS)
        {
            if (destination.optionsText.Load(blocks, block.GetDataType()))
                destination.MarkChanged(code);
            else
                WriteLog(LogLevelError,
                         MakeParameterErrorText(code, VParameterOperation::Load, destination.optionsText.message));
        }
        else if (code == PRM_SIDEWAYS || code == PRM_CURVE_MARKS || code == PRM_MODEL_CURVES ||
                 code == PRM_PROF_MARKS || IsIn(dataset_codes::ZeroLineCodes, code))
        {
            // The list counts as copied only when CopyListMember both knows the code and reports
            // success; either one missing is logged as a copy error.
            bool copied = false;
            if (!source.Load(code))
                WriteLog(LogLevelError, MakeParameterErrorText(code, VParameterOperation::Load, source.lastError));
            else if (destination.CopyListMember(source, code, copied) && copied)
                destination.MarkChanged(code);
            else
                WriteLog(LogLevelError, MakeParameterErrorText(code, VParameterOperation::Copy,
                                                               destination.GetListStatus(code).value_or(L"")));
        }
        else if (IsIn(dataset_codes::PictureCodes, code))
        {
            // A list that does not read is left out of the copy, never written into it as an empty one.
            VPictureList read;
            if (!read.Load(blocks, block.GetDataType()))
                WriteLog(LogLevelError, MakeParameterErrorText(code, VParameterOperation::Load, read.message));
            else
            {
                destination.pictureLists.at(code).CopyRange(read, o, t);
                destination.MarkChanged(code);
            }
        }
        else if (code == PRM_RA_RAILGAP)
        {
            // Read into a local list first, so that the destination is touched only after both the
            // block and its contents were accepted.
            VFeatureMarkList read;
            if (!block.Read(entry, VPayloadUse::InPlace) || !read.LoadFromBuffer(block))
                WriteLog(LogLevelError, MakeParameterErrorText(code, VParameterOperation::Load, read.message));
            else
            {
                VProgramLog::Instance().Write(
                    VLogRecord(L"RA_RAILGAP: " + std::to_wstring(read.GetCount()), LogLevelInfo));
                destination.raRailgap.CopyFrom(read, source.absCoord, destination.absCoord);
                destination.MarkChanged(code);
            }
        }
        else if (code == PRM_JOINT_DEFECTS)
        {
            // Defects come from their own block here and are placed by coordinate, unlike in
            // CopyParameters, where they are gathered from the copied joints.
            if (source.Load(code))
            {
                destination.jointDefects.CopyFrom(source.jointDefects.records, source.absCoord, destination.absCoord);
                destination.MarkChanged(code);
            }
            else
                WriteLog(LogLevelError, MakeParameterErrorText(code, VParameterOperation::Load, source.lastError));
        }
        else if (code == PRM_OVRS3)
        {
            if (source.Load(code))
            {
                destination.overstepCorrections.CopyRange(source.overstepCorrections, &range);
                destination.MarkChanged(code);
            }
            else
                WriteLog(LogLevelError, MakeParameterErrorText(code, VParameterOperation::Load, source.lastError));
        }
        else if (code == PRM_COMPLEX_JOINTS)
        {
            // The stored records of the joints within the odometer range of the copy.
            if (!hasDpp)
                WriteLog(LogLevelError, MakeParameterErrorText(code, VParameterOperation::Load, source.lastError));
            else if (!LoadComplexJointEvaluation(source))
                WriteLog(LogLevelError,
                         MakeParameterErrorText(code, VParameterOperation::Load, source.complexJoints.GetErrorText()));
            else
            {
                // The counter may run downwards along the ride, so its ends are put in order:
                // values from 5000 to 4200 give first = 4200 and last = 5000. No check for an
                // empty series is needed, because hasDpp holds here and the copy has t - o + 1
                // values, at least one.
                const VUlongParameter& dpp = destination.GetUlongParameter(PRM_DPP);
                const std::uint32_t first = std::min(dpp.GetItem(0), dpp.GetLast());
                const std::uint32_t last = std::max(dpp.GetItem(0), dpp.GetLast());
                destination.complexJoints.CopyStoredRecords(source.complexJoints, first, last);
                destination.MarkChanged(code);
            }
        }
        else if (code == PRM_HEADER_ADDON)
        {
            if (block.Read(entry, VPayloadUse::InPlace) && destination.headerAddon.ReadPairs(block))
                destination.MarkChanged(code);
            else
                WriteLog(LogLevelError,
                         MakeParameterErrorText(code, VParameterOperation::Load, L"Отсутствует блок данных в файле"));
        }
        else
        {
            // Sorts the remaining codes by the width and kind of their values, which decides the
            // member to fill and the type that CopyBlockValues insists on.
            const bool isFloat = code == PRM_SPEED || IsIn(dataset_codes::FloatMapCodes, code);
            const bool isDouble = IsIn(dataset_codes::DoubleCodes, code);
            const bool isUlong = IsIn(dataset_codes::UlongCodes, code) || IsIn(dataset_codes::CorruptMaskCodes, code);
            if (!isFloat && !isDouble && !isUlong && code != PRM_GPS_STATUS)
            {
                WriteLog(LogLevelError, L"Необработанный параметр: " + GetParameterDisplayName(code));
                // The continue jumps over the step at the end of the loop body, so the progress is
                // moved here; the branch for an unreadable block does the same.
                ProgressStep(progress, 0);
                continue;
            }
            if (!block.Read(entry, VPayloadUse::InPlace))
            {
                WriteLog(LogLevelError,
                         MakeParameterErrorText(code, VParameterOperation::InitBlock, block.GetStatusText()));
                ProgressStep(progress, 0);
                continue;
            }
            const std::wstring& name = GetParameterDisplayName(code);
            bool copied = false;
            if (isFloat)
            {
                // Only the values are taken from the block, without corrupt flags; the mask blocks
                // of CorruptMaskCodes pass through this loop as codes of their own.
                VParameter& values = destination.GetParameter(code);
                copied = CopyBlockValues<float>(values, block, {VElementType::Float}, o, t);
                values.ResetCaches();
                if (!copied)
                    WriteLog(LogLevelError, MakeParameterErrorText(code, VParameterOperation::Load,
                                                                   L"Неверный тип данных или размер записи (float)"));
            }
            else if (isDouble)
            {
                copied = CopyBlockValues<double>(destination.GetDoubleParameter(code), block, {VElementType::Double},
                                                 o, t);
                if (!copied)
                    WriteLog(LogLevelError, L"Неверный тип данных или размер записи (double) для параметра " + name);
            }
            else if (isUlong)
            {
                // Corrupt masks hold 32-bit values like the ulong series and share their copy
                // code, but live in members of their own.
                VUlongParameter& values = IsIn(dataset_codes::CorruptMaskCodes, code)
                                              ? destination.GetCorruptMaskParameter(code)
                                              : destination.GetUlongParameter(code);
                // Either element type is accepted, provided that its records are 4 bytes long.
                copied = CopyBlockValues<std::uint32_t>(
                    values, block, {VElementType::UnsignedInt, VElementType::UnsignedLong}, o, t);
                if (!copied)
                    WriteLog(LogLevelError, L"Неверный тип данных или размер записи (uint32_t) для параметра " + name);
            }
            else
            {
                // Only GPS_STATUS can get here, as the test further up turned away every code that
                // fits none of the four kinds.
                copied = CopyBlockValues<std::uint16_t>(destination.gpsStatus, block, {VElementType::UnsignedShort},
                                                        o, t);
                if (!copied)
                    WriteLog(LogLevelError, L"Неверный тип данных или размер записи (uint16_t) для параметра " + name);
            }
            // One mark for all four kinds; a block of the wrong type or record size leaves its
            // code unmarked.
            if (copied)
                destination.MarkChanged(code);
        }
        ProgressStep(progress, 0);
    }

    // 10.
    destination.AddHistory(L"Измерения скопированы из файла " + FileNameOnly(sourceFile) + L" программой версии " +
                           GetProgramVersion() + L" (отладка новой процедуры копирования)");
}
