// Loading by parameter code: the loading table and Load.
//
// Every code from 1 to 265 has a row. A stored code is read from its block; a derived code loads its inputs by
// calling Load again and then computes.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "baselib/log/VLogMute.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/VException.h"
#include "c4flib/VBlockHeader.h"
#include "c4flib/VTagTreeBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VWayMarkerCollectors.h"
#include "calclib/dataset/VCourse.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"

namespace
{
enum class VLoadKind
{
    Unknown,
    Aprinfo,
    AbsCoord,
    Corrupt,
    Speed,
    Comment,
    Options,
    MaskedFloat,
    Float,
    Double,
    Ulong,
    Ushort,
    FaultMask,
    History,
    HeaderAddon,
    TagTree,
    AxleBoxSum,
    Timestamp,
    Course,
    CourseRich,
    Plan,
    AnpRow, // unbalanced acceleration per train category and the climbing speed (VDataSetAnpLoad.cpp)
    MarkList,
    UgonList,
    ZazorList,
    JointsAlias,
    ZazorAlias,
    Wear,
    WayMarkers,
    MarkerBinding,
    ListRow,    // situation and profile lists (VDataSetListLoad.cpp)
    ProfileRow, // the profile and its derived series and oversteps (VDataSetListLoad.cpp)
    SignalRow,  // series and lists derived from the measured channels (VDataSetSignalLoad.cpp)
    OverstepRow, // overstep lists of the derived and measured channels (VDataSetOverstepLoad.cpp)
    DerivedRow,  // SDMI curvatures, pictures, outside joints, joint defects and control areas (VDataSetDerivedLoad.cpp)
    SwitchWear,  // stock-rail side wear of the switches (VSwitchWear.cpp)
    JaggyPlanRow, // plan irregularities, their accelerations and oversteps (VDataSetJaggyPlanLoad.cpp)
    Corrections, // the stored oversteps with their manual corrections
    ComplexJoints,
};

struct VRow
{
    VLoadKind kind = VLoadKind::Unknown;
};

using VLoadTable = std::array<VRow, PARAMETER_CODE_COUNT>;

void Set(VLoadTable& table, std::initializer_list<std::int32_t> codes, VLoadKind kind)
{
    for (std::int32_t code : codes)
        table[static_cast<std::size_t>(code)] = VRow{kind};
}

void SetRange(VLoadTable& table, std::int32_t first, std::int32_t last, VLoadKind kind)
{
    for (std::int32_t code = first; code <= last; ++code)
        table[static_cast<std::size_t>(code)] = VRow{kind};
}

VLoadTable BuildLoadTable()
{
    using K = VLoadKind;
    VLoadTable t{};
    // Codes with no reader at all stay Unknown: 0, 5, 11, 12, 54, 55, 56, 64, 187, 188, 258, 259.
    Set(t, {1, 2}, K::Aprinfo);
    Set(t, {4}, K::AbsCoord);
    Set(t, {6}, K::Corrupt);
    Set(t, {7}, K::Speed);
    Set(t, {8}, K::Comment);
    Set(t, {9}, K::Options);
    Set(t, {10, 167, 168, 169, 219, 220, 221, 222, 240, 244, 245}, K::Ulong);
    Set(t, {13}, K::Corrections);
    Set(t, {14, 15, 18}, K::MarkList);
    Set(t, {16, 17, 236, 237, 238}, K::UgonList);
    Set(t, {3, 19, 20, 22, 23, 24, 92, 93, 95, 96, 97, 103, 109, 110, 123, 124}, K::ListRow);
    Set(t, {21}, K::History);
    Set(t, {25}, K::DerivedRow);
    Set(t, {26}, K::MaskedFloat);
    SetRange(t, 28, 39, K::MaskedFloat);
    SetRange(t, 46, 48, K::MaskedFloat);
    SetRange(t, 65, 77, K::MaskedFloat);
    SetRange(t, 209, 218, K::MaskedFloat);
    SetRange(t, 228, 231, K::MaskedFloat);
    Set(t, {243}, K::MaskedFloat);
    Set(t, {27, 40, 41, 185, 186}, K::Float);
    SetRange(t, 49, 53, K::Float);
    SetRange(t, 61, 63, K::Float);
    SetRange(t, 159, 164, K::Float);
    SetRange(t, 191, 196, K::Float);
    SetRange(t, 232, 235, K::Float);
    SetRange(t, 246, 254, K::Float);
    for (const VZazorListKind& kind : ZAZOR_LISTS)
        Set(t, {kind.code}, K::ZazorList);
    SetRange(t, 57, 60, K::Double);
    Set(t, {78, 79, 80, 81, 82, 116, 117, 118, 119, 120, 121, 122, 138, 139, 140}, K::SignalRow);
    Set(t, {83, 94, 101, 102, 104, 105, 106, 107, 108, 112, 125, 128}, K::ProfileRow);
    SetRange(t, 84, 89, K::Wear);
    Set(t, {90}, K::OverstepRow);
    Set(t, {170}, K::SwitchWear);
    Set(t, {100, 111, 126, 127}, K::JaggyPlanRow);
    Set(t, {91}, K::Plan);
    Set(t, {113}, K::Course);
    Set(t, {114, 115}, K::CourseRich);
    SetRange(t, 133, 136, K::DerivedRow);
    SetRange(t, 199, 207, K::OverstepRow);

    Set(t, {130, 131, 132, 137, 176, 179, 180, 182, 183, 255}, K::SignalRow);
    Set(t, {129, 141, 142, 143, 149, 150, 151, 152, 153, 154, 181, 184}, K::OverstepRow);
    Set(t, {144}, K::OverstepRow);
    Set(t, {173, 174}, K::SignalRow);
    Set(t, {239}, K::Wear);
    Set(t, {98, 99, 145, 146}, K::AnpRow);
    Set(t, {PRM_WAY_MARKERS}, K::WayMarkers);
    Set(t, {PRM_WAY_MARKERS_DEVIATION}, K::MarkerBinding);
    Set(t, {165, 166, 208, 260}, K::DerivedRow);
    Set(t, {189, 263}, K::DerivedRow);
    Set(t, {175}, K::ComplexJoints);
    SetRange(t, 155, 158, K::FaultMask);
    Set(t, {177}, K::Ushort);
    Set(t, {178}, K::Timestamp);
    Set(t, {190}, K::HeaderAddon);
    Set(t, {197, 198}, K::AxleBoxSum);
    SetRange(t, 223, 226, K::ListRow);
    Set(t, {227}, K::TagTree);
    Set(t, {261, 262}, K::JointsAlias);
    Set(t, {264, 265}, K::ZazorAlias);
    return t;
}

const VLoadTable& LoadTable()
{
    static const VLoadTable table = BuildLoadTable();
    return table;
}

const VRow& RowOf(std::int32_t code)
{
    static const VRow unknown;
    if (code < 0 || code >= PARAMETER_CODE_COUNT)
        return unknown;
    return LoadTable()[static_cast<std::size_t>(code)];
}

// Runs every fetch once, on up to VDataSet::ReadAheadThreads threads that take them in turn, and returns when all
// have run: the threads are joined on the way out whatever happens. A fetch throws nothing and writes only its own
// series' read ahead; the log is muted while they run, as the Loads that take the values write the log. A thread
// that cannot be started leaves its share to the others. The loading thread first runs its own work, unmuted, while
// the other threads fetch.
template <class Own> void FetchAll(const std::vector<std::function<void()>>& fetches, Own&& own)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&fetches, &next]
    {
        const VLogMute quiet;
        for (std::size_t i = next++; i < fetches.size(); i = next++)
            fetches[i]();
    };
    std::vector<std::jthread> helpers;
    const std::size_t helperCount = std::min(fetches.size(), VDataSet::ReadAheadThreads) - 1;
    try
    {
        helpers.reserve(helperCount);
        for (std::size_t i = 0; i < helperCount; ++i)
            helpers.emplace_back(work);
    }
    catch (const std::system_error&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
    own();
    work();
}

// How one row ended: recorded or not, and whether the last error text is still to be written.
enum class VOutcome
{
    Loaded, // recorded in the loaded-code map
    LoadedUnrecorded,
    Failed,         // the not-loaded text with the detail becomes the last error
    FailedKeepText, // an input failed or the row wrote its own text: the last error stays
};
} // namespace

bool VDataSet::Fail(std::int32_t code, const std::wstring& detail)
{
    lastError = MakeNotLoadedText(code, detail);
    return false;
}

template <class Visit> void VDataSet::VisitStoredSeries(std::int32_t code, Visit&& visit)
{
    switch (RowOf(code).kind)
    {
    case VLoadKind::MaskedFloat:
    case VLoadKind::Float:
        visit(GetParameter(code));
        break;
    case VLoadKind::Speed:
        visit(speed);
        break;
    case VLoadKind::Double:
        visit(doubleSeries.at(code));
        break;
    case VLoadKind::Ulong:
        visit(ulongSeries.at(code));
        break;
    case VLoadKind::Ushort:
        visit(gpsStatus);
        break;
    default:
        break;
    }
}

bool VDataSet::Load(std::int32_t code, std::uint16_t category)
{
    // Each load gathers the lost blocks of its own inputs; the first one met goes up to the load that called it.
    const std::wstring outer = std::exchange(lossText, std::wstring());
    const bool wasLoaded = IsLoaded(code);
    const std::uint64_t refusedBefore = refusedLoads;
    bool loaded = LoadReachable(code, category);
    // A code whose block is in the file but which an input refused (a block the ride does not have) lost nothing:
    // only a failure of its own block is a loss.
    if (!loaded && lossText.empty() && refusedLoads == refusedBefore && IsLostBlock(code))
        lossText = lastError;
    std::wstring met = std::exchange(lossText, outer);
    // A code loaded before this call keeps what it was made from then.
    if (wasLoaded || met.empty())
    {
        refusedLoads += loaded ? 0 : 1;
        return loaded;
    }
    if (loaded)
    {
        UnloadMember(code);
        loadedCodes.erase(code);
    }
    lastError = met;
    if (lossText.empty())
        lossText = std::move(met);
    ++refusedLoads;
    return false;
}

bool VDataSet::LoadOrDoWithout(std::int32_t code)
{
    const std::wstring kept = lossText;
    const bool loaded = Load(code);
    lossText = kept;
    return loaded;
}

bool VDataSet::LoadUnlessLost(std::initializer_list<std::int32_t> codes)
{
    std::wstring lost;
    for (std::int32_t code : codes)
    {
        // Each load in a scope of its own: only the losses it meets count, not those of an earlier load.
        const std::wstring outer = std::exchange(lossText, std::wstring());
        Load(code);
        std::wstring met = std::exchange(lossText, outer);
        if (lost.empty())
            lost = std::move(met);
    }
    if (lost.empty())
        return true;
    lastError = lost;
    if (lossText.empty())
        lossText = std::move(lost);
    return false;
}

void VDataSet::RequireInputs(std::initializer_list<std::int32_t> codes)
{
    if (!LoadUnlessLost(codes))
        throw VSimpleException(lastError, L"", CharsToWString(__FILE__), __LINE__);
}

bool VDataSet::IsLostBlock(std::int32_t code) const
{
    // The a-priori data is read from the block of the new form when the ride has one, the corrupt marks from the
    // corrupt blocks.
    return HasBlock(code) || (code == PRM_APRINFO && HasBlock(PRM_APRINFO_2)) ||
           (code == PRM_CORRUPT && HasBlock(PRM_CORRUPT_BLOCK));
}

void VDataSet::DependOnAprinfo(const VAprinfo& used)
{
    if (used.isLoaded || fileAprinfo.isLoaded || !IsLostBlock(PRM_APRINFO) || !lossText.empty())
        return;
    lossText = MakeNotLoadedText(PRM_APRINFO, fileAprinfo.message);
}

bool VDataSet::LoadReachable(std::int32_t code, std::uint16_t category)
{
    if (!IsOpen())
    {
        lastError = L"Не загружен файл.";
        return false;
    }
    // The list readers that take the frame count read it from ABS_COORD, loaded first for every code.
    if (code != PRM_ABS_COORD && !Load(PRM_ABS_COORD))
        return false;
    if (code < 1 || code >= PARAMETER_CODE_COUNT)
        return Fail(code, L"Неизвестный параметр");
    std::wstring detail;
    // A load that runs out of memory (a hostile file whose blocks pass every check, a machine short of it) is a
    // refused load: the member it was building goes, so that a half-filled one is never taken for a loaded one.
    try
    {
        return LoadByRow(code, category, detail);
    }
    catch (const std::bad_alloc&)
    {
        UnloadMember(code);
        return Fail(code, L"Ошибка при выделении памяти");
    }
}

bool VDataSet::LoadAll(std::span<const std::int32_t> codes)
{
    // A read ahead that no Load took (its Load failed before reading, or threw) goes with the call.
    std::vector<std::function<void()>> drops;
    struct VDrops
    {
        std::vector<std::function<void()>>& drops;
        ~VDrops()
        {
            for (const auto& drop : drops)
                drop();
        }
    } dropOnExit{drops};
    bool all = true;
    bool readAhead = false;
    for (std::size_t i = 0; i < codes.size(); ++i)
    {
        // The checks of a read ahead want the frame count: the first Load reads the coordinate when it is not.
        if (!readAhead && IsOpen() && IsLoaded(PRM_ABS_COORD))
        {
            ReadAhead(codes.subspan(i), drops);
            readAhead = true;
        }
        all = Load(codes[i]) && all;
    }
    return all;
}

void VDataSet::ReadAhead(std::span<const std::int32_t> codes, std::vector<std::function<void()>>& drops)
{
    // Only looks: whatever fails here, the Load of the code meets it again in its turn, with its own texts.
    std::optional<VLogMute> quiet(std::in_place);
    std::vector<std::function<void()>> fetches;
    std::set<const void*> prepared;
    // A masked channel is read ahead: its Load loads the fault flags.
    bool masked = false;
    const auto prepare = [&](auto& series, std::int32_t code)
    {
        std::wstring status;
        if (series.loaded || prepared.contains(&series) || !SeriesFitsFrames(code, status) ||
            !series.PrepareReadAhead(*this, static_cast<std::int32_t>(GetBlockType(code))))
            return;
        prepared.insert(&series);
        masked = masked || RowOf(code).kind == VLoadKind::MaskedFloat;
        drops.push_back([&series] { series.DropReadAhead(); });
        fetches.push_back([&series] { series.FetchReadAhead(); });
    };
    for (std::int32_t code : codes)
    {
        try
        {
            VisitStoredSeries(code, [&](auto& series) { prepare(series, code); });
        }
        catch (...)
        {
        }
    }
    if (fetches.empty())
        return;
    quiet.reset();
    // The fault flags that the masked channels take their masks from are loaded on this thread, which the file is,
    // while the others unpack the channels: the Load that the first masked channel's Load makes, with its texts and
    // its log, which a failed one makes again in its turn.
    FetchAll(fetches,
             [this, masked]
             {
                 if (masked)
                     Load(PRM_CORRUPT);
             });
}

bool VDataSet::LoadInputs(std::initializer_list<std::int32_t> inputs, bool& keepText)
{
    for (std::int32_t input : inputs)
        if (!Load(input))
        {
            keepText = true;
            return false;
        }
    return true;
}

bool VDataSet::SeriesFitsFrames(std::int32_t code, std::wstring& status)
{
    // A loaded series is not read again; a missing block, or one cut short by the end of the file (its listed header
    // may be partly zero bytes), is the load's own failure, with its own text.
    const std::int64_t index = FindBlock(GetBlockType(code), 0);
    if (IsLoaded(code) || index < 0 || !IsWhole(*GetEntry(static_cast<std::size_t>(index))))
        return true;
    // The header as the block list read it: its record count is checked before the payload is mapped or
    // unpacked, so that a block of millions of records beside a short coordinate takes no memory. A header
    // without the record fields stands for one record, as the block reader takes it.
    const VBlockHeader& header = GetEntry(static_cast<std::size_t>(index))->copy;
    const bool hasRecords = header.HasFlag(VBlockFlag::RecordCount) || header.HasFlag(VBlockFlag::RecordSize);
    const std::uint64_t records = hasRecords ? header.GetRecordCount() : 1;
    const std::uint64_t frames = absCoord.GetCount();
    if (records == 0 || records == frames)
        return true;
    status = L"Число записей блока " + GetParameterDisplayName(code) + L" (" + std::to_wstring(records) +
             L") не совпадает с числом кадров поездки (" + std::to_wstring(frames) + L")";
    return false;
}

bool VDataSet::LoadMaskedFloat(std::int32_t code, std::wstring& detail)
{
    VParameter& series = GetParameter(code);
    if (series.loaded)
        return true;
    const auto type = static_cast<std::int32_t>(GetBlockType(code));
    const VCorruptMaskPtr mask = corruptBlocks.GetParameterById(code);
    if (!series.Load(*this, type, mask))
    {
        detail = series.message;
        return false;
    }
    if (mask->empty() || mask->size() == series.GetCount())
        return true;
    // Fault flags of another length than the channel (a damaged file): the channel takes a copy of its flags
    // cut or padded with valid frames to its own length, so that every frame of it can be asked.
    VProgramLog::Instance().Write(VLogRecord(
        L"Длина блока сбоев не совпадает с длиной параметра: " + GetParameterDisplayName(code), LogLevelWarn));
    auto own = std::make_shared<VCorruptMask>(*mask);
    own->resize(static_cast<std::size_t>(series.GetCount()));
    series.Unload();
    if (series.Load(*this, type, own))
        return true;
    detail = series.message;
    return false;
}

bool VDataSet::LoadAxleBoxSum(std::int32_t code, std::wstring& detail)
{
    const std::int32_t first = code == PRM_USK_BUKS_SUM_LEFT ? PRM_USK_BUKS_X_LEFT : PRM_USK_BUKS_X_RIGHT;
    const VParameter& x = GetParameter(first);
    const VParameter& y = GetParameter(first + 1);
    const VParameter& z = GetParameter(first + 2);
    VParameter& sum = GetParameter(code);
    const std::uint64_t n = GetFrameCount();
    sum.Create(n, 1, 0.0f);
    // Axis series of another length than the coordinate (a damaged file) give sums only where all three exist.
    const std::uint64_t m = std::min({n, x.GetCount(), y.GetCount(), z.GetCount()});
    for (std::uint64_t i = 0; i < m; ++i)
    {
        const double a = x.GetItem(i);
        const double b = y.GetItem(i);
        const double c = z.GetItem(i);
        sum.GetItem(i) = static_cast<float>(std::sqrt(a * a + b * b + c * c));
    }
    sum.ResetCaches();
    detail.clear();
    return true;
}

bool VDataSet::LoadByRow(std::int32_t code, std::uint16_t category, std::wstring& detail)
{
    const VRow& row = RowOf(code);
    const auto type = static_cast<std::int32_t>(GetBlockType(code));
    VOutcome outcome = VOutcome::Failed;
    const auto result = [&outcome](bool ok) { outcome = ok ? VOutcome::Loaded : VOutcome::Failed; };
    // A series already in memory (read before, or made by an import over its stale block) is not read again, as
    // its reader returns at once; one still to be read must hold a record a frame.
    const auto fits = [this, code](auto& series) { return series.loaded || SeriesFitsFrames(code, series.message); };

    switch (row.kind)
    {
    case VLoadKind::Unknown:
        detail = L"Неизвестный параметр";
        break;
    case VLoadKind::Aprinfo:
        result(aprinfo.LoadFromFileBlock(*this, GetRideDate(),
                                         HasBlock(PRM_APRINFO_2) ? VAprinfo::BLOCK_TYPE_APRINFO_2
                                                                 : VAprinfo::BLOCK_TYPE_APRINFO));
        detail = aprinfo.message;
        break;
    case VLoadKind::AbsCoord:
        result(absCoord.Load(*this, type));
        detail = absCoord.message;
        break;
    case VLoadKind::Corrupt:
        result(corruptBlocks.Load(*this));
        detail = corruptBlocks.GetStatusText();
        break;
    case VLoadKind::Comment:
        result(comment.Load(*this, type));
        detail = comment.message;
        break;
    case VLoadKind::Options:
        // The option set keeps no loaded flag of its own: a recorded code is not read again.
        result(IsLoaded(code) || (optionsText.Load(*this, type) && RideOptions().LoadFromBlock(*this, type)));
        detail = optionsText.message;
        break;
    case VLoadKind::MaskedFloat:
        if (!fits(GetParameter(code)))
        {
            detail = GetParameter(code).message;
            break;
        }
        if (!Load(PRM_CORRUPT))
        {
            outcome = VOutcome::FailedKeepText;
            break;
        }
        result(LoadMaskedFloat(code, detail));
        break;
    case VLoadKind::Speed:
    case VLoadKind::Float:
    case VLoadKind::Double:
    case VLoadKind::Ulong:
    case VLoadKind::Ushort:
        VisitStoredSeries(code,
                          [&](auto& series)
                          {
                              if (fits(series))
                                  result(series.Load(*this, type));
                              detail = series.message;
                          });
        break;
    case VLoadKind::FaultMask:
        result(corruptMasks.at(code).Load(*this, type));
        detail = corruptMasks.at(code).message;
        break;
    case VLoadKind::History:
        result(history.Load(*this));
        detail = history.message;
        break;
    case VLoadKind::HeaderAddon:
        result(headerAddon.Load(*this, type));
        detail = VRideInfoFields::GetMissingBlockText();
        break;
    case VLoadKind::TagTree:
        if (!repairEstimation.loaded)
        {
            repairEstimation.loaded = VTagTreeBlock::LoadFromDataFile(repairEstimation.tree, *this, type);
            repairEstimation.message = repairEstimation.loaded ? L"" : VRideInfoFields::GetMissingBlockText();
        }
        result(repairEstimation.loaded);
        detail = VRideInfoFields::GetMissingBlockText();
        break;
    case VLoadKind::AxleBoxSum:
    {
        const std::int32_t first = code == PRM_USK_BUKS_SUM_LEFT ? PRM_USK_BUKS_X_LEFT : PRM_USK_BUKS_X_RIGHT;
        if (!Load(first) || !Load(first + 1) || !Load(first + 2))
        {
            outcome = VOutcome::FailedKeepText;
            break;
        }
        result(IsLoaded(code) || LoadAxleBoxSum(code, detail));
        break;
    }
    case VLoadKind::Timestamp:
    {
        auto& stamps = static_cast<VTimestampData&>(GetParameter(code));
        Load(PRM_SPEED);
        result(stamps.Calculate(speed, absCoord));
        detail = stamps.message;
        break;
    }
    case VLoadKind::Course:
        if (static_cast<VCourse&>(GetParameter(code)).Load(*this))
            outcome = VOutcome::Loaded;
        else
        {
            lastError = L"Не удалось загрузить скорректированный курс";
            outcome = VOutcome::FailedKeepText;
        }
        break;
    case VLoadKind::CourseRich:
    {
        auto& course = static_cast<VCourseRich&>(GetParameter(code));
        if (course.Load(*this, code == PRM_COURSE_LEFT ? -1 : 1))
            outcome = VOutcome::Loaded;
        else
        {
            // The whole text, as the course has it; "правой" follows two blanks as the program has always shown.
            lastError = code == PRM_COURSE_LEFT ? L"Не удалось загрузить курс по левой рихтовке"
                                                : L"Не удалось загрузить курс по  правой рихтовке";
            outcome = VOutcome::FailedKeepText;
        }
        break;
    }
    case VLoadKind::Plan:
        result(plan.Load(*this));
        detail = plan.message;
        break;
    case VLoadKind::AnpRow:
    {
        bool keepText = false;
        const bool ok = LoadAnpRow(code, category, detail, keepText);
        outcome = ok ? VOutcome::Loaded : (keepText ? VOutcome::FailedKeepText : VOutcome::Failed);
        break;
    }
    case VLoadKind::MarkList:
    {
        const std::uint64_t frames = absCoord.GetCount();
        if (code == PRM_OP_MARKS)
        {
            result(opMarks.Load(*this, type, frames));
            detail = opMarks.message;
        }
        else if (code == PRM_MAG_ZAZOR)
        {
            result(magZazor.Load(*this, type, frames));
            detail = magZazor.message;
        }
        else
        {
            result(spalaMarkers.Load(*this, type, frames));
            detail = spalaMarkers.message;
        }
        break;
    }
    case VLoadKind::Corrections:
        result(overstepCorrections.LoadFromRide(*this, type, absCoord.GetCount()));
        detail = overstepCorrections.GetStatus();
        break;
    case VLoadKind::ComplexJoints:
        result(LoadComplexJoints());
        detail = complexJoints.GetErrorText();
        break;
    case VLoadKind::UgonList:
    {
        VUgonList& list = GetUgonList(code);
        result(list.LoadSorted(*this, type, absCoord.GetCount()));
        detail = list.message;
        break;
    }
    case VLoadKind::ZazorList:
    {
        VZazorList& list = zazorLists.at(code);
        const bool ownMask = std::any_of(ZAZOR_LISTS.begin(), ZAZOR_LISTS.end(), [code](const VZazorListKind& kind)
                                         { return kind.code == code && kind.mask == VZazorMask::Own; });
        // The PPR lists come with their own fault marks: the raw fault blocks are not read for them.
        const bool pprList = code == PRM_PPR_ZAZOR_LEFT || code == PRM_PPR_ZAZOR_RIGHT;
        if (!ownMask && !pprList && !Load(PRM_CORRUPT))
        {
            outcome = VOutcome::FailedKeepText;
            break;
        }
        result(ownMask ? list.LoadOwnMask(*this, type)
                       : list.Load(*this, type, corruptBlocks.GetParameterById(code)));
        detail = list.message;
        break;
    }
    case VLoadKind::JointsAlias:
        Load(GetZazorSourceCode(code == PRM_JOINTS_LEFT ? -1 : 1), 0);
        return false;
    case VLoadKind::ZazorAlias:
        return Load(GetZazorSourceCode(code == PRM_ZAZOR_LEFT_FROM_CONFIG ? -1 : 1), category);
    case VLoadKind::Wear:
        result(LoadWear(code));
        detail = GetParameter(code).message;
        break;
    case VLoadKind::WayMarkers:
    case VLoadKind::MarkerBinding:
        // The markers read the detection options; a failure there fails the load with its text.
        try
        {
            result(row.kind == VLoadKind::WayMarkers ? LoadWayMarkers() : LoadMarkerBinding());
        }
        catch (...)
        {
            detail = CurrentErrorText(VErrorText::Text);
        }
        break;
    case VLoadKind::ListRow:
    case VLoadKind::ProfileRow:
    case VLoadKind::SignalRow:
    case VLoadKind::OverstepRow:
    case VLoadKind::DerivedRow:
    {
        bool keepText = false;
        const bool ok = row.kind == VLoadKind::ListRow       ? LoadListRow(code, detail, keepText)
                        : row.kind == VLoadKind::ProfileRow  ? LoadProfileRow(code, detail, keepText)
                        : row.kind == VLoadKind::SignalRow   ? LoadSignalRow(code, detail, keepText)
                        : row.kind == VLoadKind::OverstepRow ? LoadOverstepRow(code, detail, keepText)
                                                             : LoadDerivedRow(code, detail, keepText);
        outcome = ok ? VOutcome::Loaded : (keepText ? VOutcome::FailedKeepText : VOutcome::Failed);
        break;
    }
    case VLoadKind::SwitchWear:
        // The list is built once per load; an input that does not load fails the code with the wear text.
        if (IsLoaded(code))
            outcome = VOutcome::Loaded;
        else if (!Load(PRM_ABS_COORD) || !Load(PRM_OP_MARKS) || !Load(PRM_PPR_IZN_INT_LEFT) ||
                 !Load(PRM_PPR_IZN_INT_RIGHT))
            detail = L"Ошибка при загрузке износа рамного рельса";
        else
        {
            DependOnAprinfo(aprinfo);
            // The marks read the detection options; a failure there fails the load with its text and no list.
            try
            {
                result(LoadSwitchRailWear(switchWear, aprinfo, GetCarNumber(), opMarks, absCoord,
                                          GetParameter(PRM_PPR_IZN_INT_LEFT), GetParameter(PRM_PPR_IZN_INT_RIGHT)));
            }
            catch (...)
            {
                detail = CurrentErrorText(VErrorText::Text);
            }
            if (outcome != VOutcome::Loaded)
                switchWear = VSwitchWearList();
        }
        break;
    case VLoadKind::JaggyPlanRow:
    {
        bool keepText = false;
        const bool ok = LoadJaggyPlanRow(code, detail, keepText);
        outcome = ok ? VOutcome::Loaded : (keepText ? VOutcome::FailedKeepText : VOutcome::Failed);
        break;
    }
    }

    switch (outcome)
    {
    case VOutcome::Loaded:
        RecordLoaded(code);
        return true;
    case VOutcome::LoadedUnrecorded:
        return true;
    case VOutcome::Failed:
        return Fail(code, detail);
    case VOutcome::FailedKeepText:
        break;
    }
    return false;
}

bool VDataSet::LoadComplexJoints()
{
    // Every input is optional: the evaluation takes what loads.
    for (std::int32_t input : {PRM_DPP, PRM_ABS_COORD, PRM_APRINFO, PRM_OVRS3, PRM_OP_MARKS, PRM_PICTURES,
                               PRM_ZAZOR_LEFT_FROM_CONFIG, PRM_TEMP_LEFT, PRM_PIT_LEFT, PRM_WEAR_LEFT,
                               PRM_STEP_VERTICAL_LEFT, PRM_STEP_HORIZONTAL_LEFT, PRM_ZAZOR_RIGHT_FROM_CONFIG,
                               PRM_TEMP_RIGHT, PRM_PIT_RIGHT, PRM_WEAR_RIGHT, PRM_STEP_VERTICAL_RIGHT,
                               PRM_STEP_HORIZONTAL_RIGHT, PRM_JOINT_DEFECTS})
        if (!IsLoaded(input))
            Load(input);
    if (const std::int32_t pictures = GetPictureSourceCode(); pictures != 0 && !IsLoaded(pictures))
        Load(pictures);
    // A retry after a failed evaluation reads the stored records afresh instead of adding them a second time.
    complexJoints.storedRecords.clear();
    if (!LoadComplexJointEvaluation(*this) || !EvaluateComplexJoints(*this))
        return false;
    if (IsLoaded(PRM_JOINT_DEFECTS))
        complexJoints.MergeDefects(jointDefects.records);
    return true;
}

bool VDataSet::LoadWayMarkers()
{
    // Every source is optional but the coordinate: the collector takes the markers of what loads. The kilometre
    // posts are numbered by the a-priori kilometres.
    if (!Load(PRM_ABS_COORD))
        return false;
    for (std::int32_t source : {PRM_APRINFO, PRM_SPEED, PRM_CURV, PRM_KURS, PRM_OP_MARKS, PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE,
                                PRM_RFID})
        Load(source);
    return CorrectCoordinatesByMarkers(wayMarkers, *this);
}

bool VDataSet::LoadMarkerBinding()
{
    if (!Load(PRM_APRINFO) || !Load(PRM_WAY_MARKERS))
        return false;
    constexpr auto unlimited = std::numeric_limits<std::uint64_t>::max();
    markerCorrection.Reset(aprinfo, unlimited, unlimited);
    for (const VWayMarker& marker : wayMarkers.GetMarkers())
        markerCorrection.BindMarker(marker);
    markerCorrection.Finish();
    return true;
}
