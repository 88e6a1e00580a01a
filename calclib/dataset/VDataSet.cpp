/*
 * Keeps the parameters of one ride in memory by code and ties them to the ride file. The
 * constructor makes the empty entries; Open attaches the file, takes the car orientation from the
 * speed and reads the file's a-priori data; Load fills an entry when it is needed. The typed
 * getters return references to the entries without loading them, so callers load first and check
 * the result. Edits made through those references have to be reported with MarkChanged, which
 * records the code as changed and drops stale caches. The file's a-priori data is held apart from
 * the working one.
 */
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VCourse.h"

#include <cmath>
#include <stdexcept>

#include <boost/format.hpp>

#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/RunningStatistics.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VSpeeds.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VAnpModel.h"
#include "calclib/dataset/VAnpReal.h"
#include "calclib/dataset/VClimbingSpeed.h"
#include "calclib/dataset/VDataSetCodes.h"
#include "calclib/dataset/VDataSetLists.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/dataset/VIdealCourse.h"
#include "calclib/dataset/VJaggyPlan.h"
#include "calclib/dataset/VLevelWeight.h"
#include "calclib/dataset/VPlanOffset.h"
#include "calclib/params/CarOrientation.h"
#include "calclib/profile/VProfile.h"

namespace
{
const wchar_t* const NotLoadedStatus = L"Загрузка не производилась";

// Being noreturn, it can end a getter that has no value to return.
[[noreturn]] void ThrowWrongKind(std::int32_t code, const wchar_t* kind)
{
    throw VSimpleException(L"Параметр " + GetParameterCodeName(code) + L" не может быть возвращен как " + kind, L"");
}

// Accepts kilometres -500 to 30000, both ends included, so a slightly negative start of a line
// passes while NaN and garbage from a damaged coordinate do not.
bool IsPlausibleCoordinate(double x)
{
    return !std::isnan(x) && x >= -500000.0 && x <= 3e7;
}
} // namespace

std::wstring MakeNotLoadedText(std::int32_t code, const std::wstring& detail)
{
    std::wstring text = L"Не загружен параметр: " + GetParameterDisplayName(code);
    if (!detail.empty())
        text += L" (" + detail + L")";
    return text;
}

std::wstring MakeParameterErrorText(std::int32_t code, VParameterOperation operation, const std::wstring& detail)
{
    // The general wording stays for Other and for a value outside the enumeration.
    const wchar_t* word = L"обработки параметра (общая)";
    switch (operation)
    {
    case VParameterOperation::InitBlock:
        word = L"инициализации блока";
        break;
    case VParameterOperation::Load:
        word = L"загрузки параметра";
        break;
    case VParameterOperation::Copy:
        word = L"копирования параметра";
        break;
    case VParameterOperation::Other:
        break;
    }
    std::wstring text = std::wstring(L"Ошибка ") + word + L" " + GetParameterDisplayName(code);
    if (!detail.empty())
        text += L": " + detail;
    return text;
}

// Makes an entry for each code of the lists up front, so a getter finds an empty series even
// before a load, and an unknown code can be told from one not loaded. A derived parameter gets its
// own class here, since that class carries the calculation.
VDataSet::VDataSet()
    : aprinfo(PRM_APRINFO), fileAprinfo(PRM_APRINFO), lists(std::make_unique<VDataSetLists>()),
      oversteps(std::make_unique<VDataSetOversteps>()), lastError(NotLoadedStatus)
{
    // The way-bounds record starts with its size word even in a fresh data set.
    VWaySection empty;
    SetHeaderWayBounds(empty);
    for (std::int32_t code : dataset_codes::FloatMapCodes)
        floatMap.emplace(code, std::make_shared<VParameter>());
    for (std::int32_t code : dataset_codes::FixedSeriesCodes)
    {
        // Speed is a member of its own, and the two acceleration series are kept per speed
        // category in their own maps. A code listed twice is made once.
        if (code == PRM_SPEED || code == PRM_ANP_REAL || code == PRM_PSI_REAL || fixedSeries.contains(code))
            continue;
        if (code == PRM_TIMESTAMP)
            fixedSeries.emplace(code, std::make_unique<VTimestampData>());
        else if (code == PRM_COURSE)
            fixedSeries.emplace(code, std::make_unique<VCourse>());
        else if (code == PRM_COURSE_LEFT || code == PRM_COURSE_RIGHT)
            fixedSeries.emplace(code, std::make_unique<VCourseRich>());
        else if (code == PRM_PROFILE)
            fixedSeries.emplace(code, std::make_unique<VProfile>());
        else if (code == PRM_PLAN_OFFSET || code == PRM_MODEL_PLAN_OFFSET)
            fixedSeries.emplace(code, std::make_unique<VPlanOffset>(code == PRM_MODEL_PLAN_OFFSET));
        else if (code == PRM_IDEAL_COURSE)
            fixedSeries.emplace(code, std::make_unique<VIdealCourse>());
        else if (code == PRM_CURVE_SECTIONS)
            fixedSeries.emplace(code, std::make_unique<VCurveSections>());
        else if (code == PRM_LEVEL_WEIGHT)
            fixedSeries.emplace(code, std::make_unique<VLevelWeight>());
        else if (code == PRM_WEIGHTED_LEVEL)
            fixedSeries.emplace(code, std::make_unique<VWeightedLevel>());
        else if (code == PRM_CLIMBING_SPEED)
            fixedSeries.emplace(code, std::make_unique<VClimbingSpeed>());
        else if (code == PRM_JAGGY_PLAN)
            fixedSeries.emplace(code, std::make_unique<VJaggyPlan>());
        else if (code == PRM_JAGGY_ACCELERATION_HORIZONTAL)
            fixedSeries.emplace(code, std::make_unique<VAccelerationHorizontal>());
        else
            fixedSeries.emplace(code, std::make_unique<VParameter>());
    }
    for (std::int32_t code : dataset_codes::DoubleCodes)
        doubleSeries.try_emplace(code);
    for (std::int32_t code : dataset_codes::UlongCodes)
        ulongSeries.try_emplace(code);
    for (std::int32_t code : dataset_codes::CorruptMaskCodes)
        corruptMasks.try_emplace(code);
    for (std::int32_t code : dataset_codes::UgonCodes)
        ugonLists.try_emplace(code);
    for (const VZazorListKind& kind : ZAZOR_LISTS)
        zazorLists.try_emplace(kind.code);
    for (std::int32_t code : dataset_codes::PictureCodes)
        pictureLists.try_emplace(code);
}

VDataSet::~VDataSet() = default;

bool VDataSet::Open(const std::wstring& fileName, VFileOpenMode mode)
{
    return Open(fileName, mode, VAprinfoPart::Whole);
}

// Can be called again on the file that is already open: it then returns at once or reads only the
// a-priori data again. False does not mean the file is closed, since a ride whose a-priori data
// fails to load stays open.
bool VDataSet::Open(const std::wstring& fileName, VFileOpenMode mode, VAprinfoPart aprinfoPart)
{
    if (IsOpen())
    {
        if (fileName != VBaseDataFile::GetFileName())
        {
            // The members belong to the open ride; mixing in another file would lose or garble them.
            lastError = L"Набор данных уже открыт на файле (" + VBaseDataFile::GetFileName() + L")";
            return false;
        }
        // The kilometres only, asked for whole: the a-priori data is read again, whole.
        const bool holdsPart = fileAprinfoPart == VAprinfoPart::Whole || aprinfoPart == VAprinfoPart::Kilometres;
        if (openCompleted && holdsPart)
            return true;
        // Raised but never lowered here, so a retry that asks for the kilometres does not narrow a
        // ride opened whole.
        if (!holdsPart)
            fileAprinfoPart = VAprinfoPart::Whole;
        // A failed open of this file: only its a-priori data is missing, try that again.
        return LoadFileAprinfo();
    }
    VBaseDataFile::Open(fileName, mode);
    fileAprinfoPart = aprinfoPart;
    if (!IsOpen())
    {
        lastError = L"Не удалось открыть файл для чтения (" + fileName + L")";
        return false;
    }
    // The header bytes are replaced only when the file has a user header; without one the present
    // bytes stay.
    if (const std::uint8_t* stored = GetUserHeader())
        std::copy(stored, stored + header.size(), header.begin());
    openMode = static_cast<int>(mode);
    // The speed is needed here only for the orientation and is unloaded again straight after. A
    // ride without speed gets orientation 0.
    if (Load(PRM_SPEED))
    {
        TakeOrientationFromSpeed();
        UnloadParameter(PRM_SPEED);
    }
    else
        orientation = 0;
    // The result is ignored: a ride without this block still opens.
    Load(PRM_HEADER_ADDON);
    return LoadFileAprinfo();
}

// Accepts a ride whose a-priori data could not be read, which Open reports as false while leaving
// the file open. The open state and the file name tell that case from a file that did not open or
// was refused.
bool VDataSet::OpenWithLosses(const std::wstring& fileName, VFileOpenMode mode)
{
    if (Open(fileName, mode))
        return true;
    // A data set open on another file refuses this one.
    if (!IsOpen() || VBaseDataFile::GetFileName() != fileName)
        return false;
    // A ride without an a-priori block (a station ride) has lost nothing.
    if (IsLostBlock(PRM_APRINFO))
        VProgramLog::Instance().Write(VLogRecord(fileName + L": " + lastError, LogLevelError));
    return true;
}

// Tries the PRM_APRINFO_2 block first and falls back to the older block type when it is absent or
// does not load. The completed flag is cleared first and set only on success, so after a failure
// the next Open of the same file tries again.
bool VDataSet::LoadFileAprinfo()
{
    openCompleted = false;
    const std::uint32_t type2 = static_cast<std::uint32_t>(GetParameterDataType(PRM_APRINFO_2));
    if (type2 != 0 && FindBlock(type2, 0) >= 0 &&
        fileAprinfo.LoadFromFileBlock(*this, GetRideDate(), type2, fileAprinfoPart))
    {
        lastError.clear();
        openCompleted = true;
        return true;
    }
    if (fileAprinfo.LoadFromFileBlock(*this, GetRideDate(), VAprinfo::BLOCK_TYPE_APRINFO, fileAprinfoPart))
    {
        lastError.clear();
        openCompleted = true;
        return true;
    }
    // The detail comes from the last attempt, that on the older block.
    lastError = MakeNotLoadedText(PRM_APRINFO, fileAprinfo.message);
    return false;
}

void VDataSet::TakeOrientationFromSpeed()
{
    const std::uint64_t n = speed.GetCount();
    if (n == 0)
    {
        orientation = 0;
        return;
    }
    // About ten evenly spaced samples stand for the ride: 1005 frames give step 100 and 11
    // samples, from 0 to 1000. Below 20 frames the step is 1 and every frame is summed; without
    // the lower bound of 1, fewer than 10 frames would give step 0 and an endless loop.
    const std::uint64_t step = std::max<std::uint64_t>(n / 10, 1);
    double sum = 0;
    for (std::uint64_t i = 0; i < n; i += step)
        sum += speed.GetItem(i);
    orientation = CarOrientationOfSpeed(sum);
}

// Also resets the open state when no file is open, so the next Open starts with the whole a-priori
// data as its default.
void VDataSet::CloseFile()
{
    if (IsOpen())
        Close();
    openMode = 0;
    openCompleted = false;
    fileAprinfoPart = VAprinfoPart::Whole;
}

// Call after changing a parameter's data. It throws before recording anything when the file has a
// block for the code that cannot be read and nothing was loaded in its place, so new data does not
// get written over the damaged block.
void VDataSet::MarkChanged(std::int32_t code)
{
    // The working a-priori data may come from elsewhere (the database, another ride) over a lost block.
    const bool heldElsewhere = (code == PRM_APRINFO || code == PRM_APRINFO_2) && aprinfo.isLoaded;
    // The cheap tests come first; the block is read only when the code is not loaded and the file
    // does have it.
    if (!IsLoaded(code) && !heldElsewhere && HasBlock(code) && !CanReadBlock(code))
        throw VSimpleException(MakeNotLoadedText(code, L"блок повреждён, изменения не будут записаны поверх него"), L"",
                               CharsToWString(__FILE__), __LINE__);
    changedCodes.insert(code);
    // Data put in by a caller counts as loaded from now on, even if it never came from the file.
    loadedCodes[code] = true;
    if (auto found = floatMap.find(code); found != floatMap.end())
        found->second->ResetCaches();
    else if (auto fixed = fixedSeries.find(code); fixed != fixedSeries.end())
        fixed->second->ResetCaches();
    else if (code == PRM_SPEED)
        speed.ResetCaches();
    else if (code == PRM_ANP_REAL)
        for (const auto& [category, series] : anpReal)
            series->ResetCaches();
    else if (code == PRM_PSI_REAL)
        for (const auto& [category, series] : psiReal)
            series->ResetCaches();
}

// The category matters only for the two acceleration parameters. The call does not load, so the
// returned series may be empty; its loaded flag tells.
VParameter& VDataSet::GetParameter(std::int32_t code, std::uint16_t category)
{
    if (auto found = floatMap.find(code); found != floatMap.end())
        return *found->second;
    if (code == PRM_SPEED)
        return speed;
    if (code == PRM_ANP_REAL)
    {
        // A category whose series has not been made is an error here, not an empty series.
        if (auto found = anpReal.find(category); found != anpReal.end())
            return *found->second;
        throw VSimpleException(L"Некорректный код параметра",
                               L"Фактическое Анп для скорости " + SpeedCategoryText(category));
    }
    if (code == PRM_PSI_REAL)
        return GetPsiParameter(category);
    if (auto found = fixedSeries.find(code); found != fixedSeries.end())
        return *found->second;
    ThrowWrongKind(code, L"VParameter");
}

VDoubleParameter& VDataSet::GetDoubleParameter(std::int32_t code)
{
    if (auto found = doubleSeries.find(code); found != doubleSeries.end())
        return found->second;
    ThrowWrongKind(code, L"VDoubleParameter");
}

VUlongParameter& VDataSet::GetUlongParameter(std::int32_t code)
{
    if (auto found = ulongSeries.find(code); found != ulongSeries.end())
        return found->second;
    ThrowWrongKind(code, L"VUlongParameter");
}

VUlongParameter& VDataSet::GetCorruptMaskParameter(std::int32_t code)
{
    if (auto found = corruptMasks.find(code); found != corruptMasks.end())
        return found->second;
    ThrowWrongKind(code, L"VUlongParameter");
}

VUgonList& VDataSet::GetUgonList(std::int32_t code)
{
    if (auto found = ugonLists.find(code); found != ugonLists.end())
        return found->second;
    throw std::runtime_error((boost::format("Bad parameter code %1%:%2%") % __FILE__ % __LINE__).str());
}

VZazorList& VDataSet::GetZazorList(std::int32_t code)
{
    // The joint codes have no list of their own: they stand for whichever source list
    // GetZazorSourceCode names for that side, and the call repeats with that code.
    if (code == PRM_JOINTS_LEFT || code == PRM_JOINTS_RIGHT)
        return GetZazorList(GetZazorSourceCode(code == PRM_JOINTS_LEFT ? -1 : 1));
    if (auto found = zazorLists.find(code); found != zazorLists.end())
        return found->second;
    throw VSimpleException(L"Параметр " + GetParameterCodeName(code) + L" не может быть возвращен как VZazorList",
                           L"");
}

VZazorList& VDataSet::GetZazorListLeft()
{
    return GetZazorList(GetZazorSourceCode(-1));
}

VZazorList& VDataSet::GetZazorListRight()
{
    return GetZazorList(GetZazorSourceCode(1));
}

// Reads the block from the file on each call and returns a new tree, so changes to the result do
// not reach the data set. A closed file, a missing block, an unreadable block and a block without
// the multi-record flag all throw.
VTagTree VDataSet::GetMultiData(std::int32_t code)
{
    if (!IsOpen())
        throw VSimpleException(L"Файл данных не загружен", VBaseDataFile::GetFileName());
    const std::uint32_t type = GetBlockType(code);
    if (type == 0 || FindBlock(type, 0) < 0)
        throw VSimpleException(L"Отсутствует блок данных в файле", GetParameterDisplayName(code));
    VDataBlock block;
    if (!block.LoadByType(*this, static_cast<std::int32_t>(type), VPayloadUse::Copy))
        throw VSimpleException(L"Некорректная запись в файле", GetParameterDisplayName(code));
    if ((block.GetFlags() & VBlockFlag::MultiRecord) == 0)
        ThrowWrongKind(code, L"VMultiData");
    VTagTree tree;
    if (!VTagTreeBlock::Deserialize(tree, block))
        throw VSimpleException(L"Некорректная запись в файле", GetParameterDisplayName(code));
    return tree;
}

// Makes the set on first use, so merely asking for it turns the shared defaults of
// GetOptionValueText into a set of this ride's own.
VDetectOptions& VDataSet::RideOptions()
{
    if (!rideOptions)
        rideOptions = std::make_unique<VDetectOptions>();
    return *rideOptions;
}

std::wstring VDataSet::GetOptionValueText(const std::wstring& optionName) const
{
    // Read only: the defaults of a set not made yet are those of one shared set.
    static const VDetectOptions defaults;
    const VDetectOptions& options = rideOptions ? *rideOptions : defaults;
    if (!options.HasVar(optionName))
        return L"Опция недоступна";
    return options.GetVar(optionName).GetValue();
}

// Loads the coordinate if needed and returns a default section when it is missing, empty, zero at
// both ends or implausible.
VWaySection VDataSet::GetRideBounds()
{
    if (!Load(PRM_ABS_COORD) || absCoord.GetCount() == 0)
        return VWaySection();
    const double first = absCoord.GetItem(0);
    const double last = absCoord.GetLast();
    if ((first == 0 && last == 0) || !IsPlausibleCoordinate(first) || !IsPlausibleCoordinate(last))
        return VWaySection();
    // The working a-priori data is preferred to the file's, because it may have been replaced.
    // With either, the real kilometre posts decide the split.
    const VAprinfo* source = aprinfo.isLoaded ? &aprinfo : (fileAprinfo.isLoaded ? &fileAprinfo : nullptr);
    if (source != nullptr)
        return VWaySection(source->GetWayCoord(first), source->GetWayCoord(last));
    // Without a-priori data each kilometre is taken as 1000 m: 12345.5 gives km 12 and 345.5 m.
    // The cast drops the fraction towards zero, so -250 gives km 0 and -250 m.
    const auto split = [](double x)
    {
        const auto km = static_cast<std::int32_t>(x / 1000);
        return VWayCoord(km, static_cast<float>(x - km * 1000.0));
    };
    return VWaySection(split(first), split(last));
}

// Does not load, so 0 may also mean that the coordinate is not loaded yet. The span is negative
// when the coordinate falls along the ride.
double VDataSet::GetAbsCoordSpan() const
{
    if (!IsLoaded(PRM_ABS_COORD) || absCoord.GetCount() == 0)
        return 0;
    return absCoord.GetLast() - absCoord.GetItem(0);
}

// Collects what is known about one frame. The coordinate and the parameter itself are required and
// throw when not loaded or too short; the other fields are optional and become 0, so a 0 there
// does not prove a measured zero.
VPoint VDataSet::GetParameterAt(std::int32_t code, std::uint64_t index)
{
    if (!IsLoaded(PRM_ABS_COORD))
        throw VSimpleException(L"Координта не загружена", L"");
    VParameter& series = GetParameter(code);
    if (!series.loaded)
        throw VSimpleException(L"Параметр " + GetParameterCodeName(code) + L" не загружен", L"");
    // A damaged file may store a series shorter than the coordinate.
    if (index >= series.GetCount() || index >= absCoord.GetCount())
        throw VSimpleException(L"Параметр " + GetParameterCodeName(code) + L" короче координаты", L"");
    VPoint point;
    point.coord = absCoord.GetItem(index);
    point.value = series.GetItem(index);
    point.corrupt = series.IsCorrupt(index) ? 1 : 0;
    point.sideway = lists->sideways.loaded && lists->sideways.IsOnSideway(index) ? 1 : 0;
    const auto ulongAt = [this, index](std::int32_t c) -> std::int32_t
    {
        const VUlongParameter& s = GetUlongParameter(c);
        return s.loaded && index < s.GetCount() ? static_cast<std::int32_t>(s.GetItem(index)) : 0;
    };
    const auto doubleAt = [this, index](std::int32_t c)
    {
        const VDoubleParameter& s = GetDoubleParameter(c);
        return s.loaded && index < s.GetCount() ? s.GetItem(index) : 0.0;
    };
    point.dpp = ulongAt(PRM_DPP);
    point.ppr_kadr_code = ulongAt(PRM_PPR_KADR_CODE);
    point.ppr_file_code = ulongAt(PRM_PPR_FILE_CODE);
    point.latitude = doubleAt(PRM_GPS_LATITUDE);
    point.longitude = doubleAt(PRM_GPS_LONGITUDE);
    point.altitude = doubleAt(PRM_GPS_ALTITUDE);
    const VParameter& stamps = GetParameter(PRM_TIMESTAMP);
    point.time = stamps.loaded && index < stamps.GetCount() ? stamps.GetItem(index) : 0.0;
    return point;
}

// Loads each GPS channel on its own, so a ride may give latitude and longitude without altitude.
// Check the flag before using a value.
VGpsRecord VDataSet::GetGpsFlags(std::uint64_t index)
{
    VGpsRecord record;
    const auto take = [this, index](std::int32_t code, double& value, bool& present)
    {
        // The block is tested first, so a channel that is absent or damaged is reported as not
        // present without calling Load on it.
        present = IsLoaded(code) || (CanReadBlock(code) && Load(code));
        const VDoubleParameter& series = GetDoubleParameter(code);
        // A series shorter than the coordinate (a damaged file) has no value at the frame.
        present = present && index < series.GetCount();
        if (present)
            value = series.GetItem(index);
    };
    take(PRM_GPS_LATITUDE, record.latitude, record.hasLatitude);
    take(PRM_GPS_LONGITUDE, record.longitude, record.hasLongitude);
    take(PRM_GPS_ALTITUDE, record.altitude, record.hasAltitude);
    return record;
}

VGpsRecord VDataSet::GetGpsAtCoord(double coord)
{
    if (!IsLoaded(PRM_ABS_COORD) && !Load(PRM_ABS_COORD))
        return VGpsRecord();
    // With clamping off, a coordinate outside the ride is not moved to the nearest end frame; the
    // range check below turns it into an empty record.
    const std::uint64_t index = absCoord.FindIndex(coord, VClamp::Off);
    if (index >= absCoord.GetCount())
        return VGpsRecord();
    return GetGpsFlags(index);
}

// Loads both parameters and correlates them frame by frame. Series of different lengths cannot be
// paired and give 0, the same value as no correlation.
double VDataSet::GetParameterCorrelation(std::int32_t a, std::int32_t b)
{
    const bool loadedA = Load(a);
    const bool loadedB = Load(b);
    if (!loadedA || !loadedB)
        throw VSimpleException(L"Не удалось выполнить расчет параметра. Исходные данные не загружены.", L"",
                               CharsToWString(__FILE__), __LINE__);
    const VParameter& x = GetParameter(a);
    const VParameter& y = GetParameter(b);
    if (x.GetCount() != y.GetCount())
        return 0;
    VCorrelationStat stat;
    // A frame corrupt in either series is left out of both, which keeps the pairs aligned.
    for (std::uint64_t i = 0; i < x.GetCount(); ++i)
        if (!x.IsCorrupt(i) && !y.IsCorrupt(i))
            stat.Add(x.GetItem(i), y.GetItem(i));
    return CorrelationCoefficient(stat);
}

// Reads the older block type only, without trying PRM_APRINFO_2 first. The completed flag and the
// last error stay as they were.
bool VDataSet::LoadFileAprinfoOld()
{
    return fileAprinfo.LoadFromFileBlock(*this, GetRideDate(), VAprinfo::BLOCK_TYPE_APRINFO);
}

// Makes sure the stored history is in memory before a line is added. If it was lost, the line goes
// to the program log with the reason and the caller drops it, so a new short history does not
// replace the damaged one.
bool VDataSet::HistoryTakes(const std::wstring& text)
{
    if (IsLoaded(PRM_HISTORY) || LoadUnlessLost({PRM_HISTORY}))
        return true;
    VProgramLog::Instance().Write(VLogRecord(lastError + L": " + text, LogLevelWarn));
    return false;
}

void VDataSet::AddHistory(const std::wstring& text)
{
    if (!HistoryTakes(text))
        return;
    history.Add(text);
    MarkChanged(PRM_HISTORY);
}

void VDataSet::AddHistoryOfKind(std::int32_t kind, const std::wstring& text)
{
    if (!HistoryTakes(text))
        return;
    history.Add(kind, text);
    MarkChanged(PRM_HISTORY);
}

// Turns zero and negative data types into 0, which the block methods treat as a parameter that has
// no block in the file.
std::uint32_t VDataSet::GetBlockType(std::int32_t code) const
{
    const std::int32_t type = GetParameterDataType(code);
    return type > 0 ? static_cast<std::uint32_t>(type) : 0;
}

// Tells only that the block is listed in the file. A damaged block can still be found here and
// fail in CanReadBlock, and MarkChanged relies on that difference.
bool VDataSet::HasBlock(std::int32_t code) const
{
    const std::uint32_t type = GetBlockType(code);
    return IsOpen() && type != 0 && FindBlock(type, 0) >= 0;
}

bool VDataSet::CanReadBlock(std::int32_t code)
{
    const std::uint32_t type = GetBlockType(code);
    if (type == 0 || !IsOpen())
        return false;
    VDataBlock block;
    return block.LoadByType(*this, static_cast<std::int32_t>(type), VPayloadUse::InPlace);
}

// Returns -1 when there is no open file, no block type or no readable block, so 0 is left for a
// block without records. Multi-record blocks are decoded to be counted, which costs more than
// reading the count of a plain one.
std::int64_t VDataSet::GetBlockRecordCount(std::int32_t code)
{
    const std::uint32_t type = GetBlockType(code);
    if (type == 0 || !IsOpen())
        return -1;
    VDataBlock block;
    if (!block.LoadByType(*this, static_cast<std::int32_t>(type), VPayloadUse::InPlace))
        return -1;
    if (block.IsMultiRecord())
    {
        VTagTree tree;
        VTagTreeBlock::Deserialize(tree, block);
        return tree.GetRecordCount();
    }
    return static_cast<std::int64_t>(block.GetRecordCount());
}

// Takes the change time, else the creation time, else that of the whole file. A null time
// therefore points to a block that could not be read, unless the file has no creation time either.
VDateTime VDataSet::GetBlockTime(std::int32_t code)
{
    const std::uint32_t type = GetBlockType(code);
    if (type == 0 || !IsOpen())
        return VDateTime();
    VDataBlock block;
    if (!block.LoadByType(*this, static_cast<std::int32_t>(type), VPayloadUse::InPlace))
        return VDateTime();
    if (!block.GetChangeTime().IsNull())
        return block.GetChangeTime();
    if (!block.GetCreationTime().IsNull())
        return block.GetCreationTime();
    return GetFileCreationTime();
}

// The length of the coordinate defines the number of frames, and derived series such as the
// courses are sized by it. The first call may therefore read the file. A failed load is not
// reported here, so callers that need the coordinate have to check its load themselves.
std::uint64_t VDataSet::GetFrameCount()
{
    if (!IsLoaded(PRM_ABS_COORD))
        Load(PRM_ABS_COORD);
    return absCoord.GetCount();
}
