/*
 * Opens one ride, derives the info.xml header texts and the packet name from it, and packs the
 * files staged for a part into a ZIP packet. The constructor loads the coordinate and passport
 * blocks first, because the header texts, the track distance in packetPch and with it the name and
 * password of later packets rest on them. Files reach a packet through the staging folder and the
 * stagedFiles list, which SavePicture extends and WritePacket reads in order. A ride that cannot
 * be exported throws, while an archive that cannot be created only leaves a status. The remaining
 * functions are helpers for measuring parameter spread, finding side tracks and merging and
 * printing curve speeds.
 */
#include "uilib/sdmi/VSDMI_Processor.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <zip.h>

#include "baselib/digest/PacketPassword.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/ArchiveReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VPicture.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/common/CaptionedPicture.h"
#include "uilib/sdmi/VSDMI_CSV.h"

namespace
{

// Compared with the text that GetPchCode returns, so the spelling must match it exactly; otherwise
// this text itself would become the track distance in the header and the packet name.
const std::wstring OUT_OF_DIRECTION = L"Выход за пределы направления";

[[noreturn]] void Fail(const std::wstring& details)
{
    throw VSIMPLE_EXCEPTION(L"Ошибка", details);
}

std::wstring RideTypeText(std::int32_t type)
{
    switch (type)
    {
    case 0:
        return L"Рабочая";
    case 1:
        return L"Контрольная";
    case 2:
        return L"Сверочная";
    case 3:
        return L"Дополнительная";
    case 4:
        return L"Отладочная";
    default:
        return L"Другая";
    }
}

// The header add-on's value, else the detection option of the same key.
std::wstring HeaderOrOption(VDataSet& dataSet, const wchar_t* key)
{
    const std::wstring& value = dataSet.GetHeaderAddon().Get(key);
    return value.empty() ? VDetectOptions::Instance().GetVar(key).GetValue() : value;
}

// The first frame at which the ride's clock (RIDE_TIME, else LOCAL_TIME, else TIMESTAMP) moves on; 0 when the
// ride has no clock, its clock never moves, or stands still from the first to the last frame.
template <class Series> std::uint64_t FirstChange(const Series& series)
{
    const std::uint64_t n = series.GetCount();
    if (n == 0 || series.GetItem(0) == series.GetItem(n - 1))
        return 0;
    // Starting at 1 leaves 0 free to mean that no change was found. Clock values 7, 7, 7, 8 give
    // frame 3.
    for (std::uint64_t i = 1; i < n; ++i)
        if (series.GetItem(i) != series.GetItem(i - 1))
            return i;
    return 0;
}

// The first clock that is present and loads decides alone: if it never moves the result is 0, and
// the later clocks are not tried.
std::uint64_t GetRideStartFrame(VDataSet& dataSet)
{
    for (const std::int32_t code : {PRM_RIDE_TIME, PRM_LOCAL_TIME})
        if (dataSet.HasBlock(code) && dataSet.Load(code))
            return FirstChange(dataSet.GetUlongParameter(code));
    if (dataSet.HasBlock(PRM_TIMESTAMP) && dataSet.Load(PRM_TIMESTAMP))
        return FirstChange(dataSet.GetParameter(PRM_TIMESTAMP));
    return 0;
}

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    // The length test must come first: for a shorter text the unsigned subtraction would wrap
    // round and compare would throw std::out_of_range.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The characters that no file name may hold become '-'; VFileName's own rule then leaves nothing it forbids.
std::wstring CleanPacketName(std::wstring name)
{
    // Replacing the separators matters most, since a way called 1/2 would otherwise split the
    // packet path into a folder and a file; it becomes 1-2.
    for (wchar_t& c : name)
        if (std::wstring(L":*?\"<>|/\\").find(c) != std::wstring::npos)
            c = L'-';
    return VFileName::SanitizeName(name);
}

std::wstring WholeMetres(float m)
{
    // Halves round away from zero, so 250.5 gives 251.
    return std::to_wstring(std::lround(m));
}

// The file layer's own error (a missing file, another file type) is logged; the caller hears only that the ride
// did not open. A file that opened without its a-priori data counts as open: the load of that data says so.
bool OpenRide(VDataSet& dataSet, const std::wstring& rideFile)
{
    try
    {
        return dataSet.OpenWithLosses(VFileName(rideFile).GetFullName(), VFileOpenMode::Read);
    }
    catch (const VException& e)
    {
        WriteLog(LogLevelError, L"СДМИ: " + e.GetText());
        return false;
    }
}

// A file that the ride layer refuses only because its passport block is missing: it holds the coordinate and no
// a-priori block.
bool LacksOnlyAprinfo(const std::wstring& rideFile)
{
    try
    {
        // The file is opened through the base layer here, because the data set has already refused
        // it. The answer only selects the message the constructor throws, so a file that fails
        // here too simply counts as false.
        VBaseDataFile file;
        file.Open(VFileName(rideFile).GetFullName(), VFileOpenMode::Read);
        const auto has = [&file](std::int32_t code)
        { return file.FindBlock(static_cast<std::uint32_t>(GetParameterDataType(code)), 0) >= 0; };
        return has(PRM_ABS_COORD) && !has(PRM_APRINFO) && !has(PRM_APRINFO_2);
    }
    catch (const VException&)
    {
        return false;
    }
}
} // namespace

VSDMI_Processor::VSDMI_Processor(const std::wstring& rideFile, const std::wstring& output)
    : dataSet(std::make_shared<VDataSet>()), deviationTypes{1,  2,  3,  4,  5,  6,  7,  8,  9,  11,    12,   13,
                                                            14, 17, 18, 21, 22, 37, 38, 56, 57, 58,    59,   76,
                                                            77, 84, 85, 86, 88, 89, 90, 92, 93, 10011, 10012}
{
    if (!OpenRide(*dataSet, rideFile))
        Fail(LacksOnlyAprinfo(rideFile) ? L"Не удалось загрузить априорную информацию"
                                        : L"Не удалось открыть файл проезда");
    // The middle frame names the track distance: a ride needs one frame at least.
    if (!dataSet->Load(PRM_ABS_COORD) || dataSet->GetAbsCoord().GetCount() == 0)
        Fail(L"Не удалось загрузить абсолютную координату");
    // Required like the coordinate: FillHeaderTexts takes the track distance, the asset number and
    // the next way coordinate from this block.
    if (!dataSet->Load(PRM_APRINFO))
        Fail(L"Не удалось загрузить априорную информацию");
    // Not fatal, because HeaderOrOption falls back to the detection options when the add-on gives
    // an empty text.
    if (!dataSet->Load(PRM_HEADER_ADDON))
        WriteLog(LogLevelError, L"Не удалось загрузить C4F header");
    // The result is kept because TouchesSideway must not consult the side-track list unless the
    // block loaded.
    hasSideways = dataSet->Load(PRM_SIDEWAYS);
    outputFolder = output + VFileName::GetSeparator();
    stagingFolder = VDirectory::Instance().GetEkasuiSdmiDir().GetFullName() + VFileName::GetSeparator();
    // Must follow the loads above and precede any GetPacketName or WritePacket, which read
    // packetPch and the way set here.
    FillHeaderTexts();
    gapSourceLeft = GetZazorSourceCode(-1);
    gapSourceRight = GetZazorSourceCode(1);
    temperatureSourceLeft = GetTemperatureSourceCode(-1);
    temperatureSourceRight = GetTemperatureSourceCode(1);
}

void VSDMI_Processor::FillHeaderTexts()
{
    VAprinfo& aprinfo = dataSet->GetAprinfo();
    // An error in the passport is logged and the export goes on with whatever the passport still
    // answers.
    if (aprinfo.error)
        WriteLog(LogLevelError, L"СДМИ: ошибка априорной информации: " + aprinfo.message);
    VSDMI_HeaderTexts& header = context.header;
    const VDateTime date = dataSet->GetRideDate();
    // Day, month and hour parts are padded to two digits and joined by dots, the time included:
    // seven minutes and five seconds past nine is 09.07.05.
    header.date = FormatSdmi("%02i.", date.day) + FormatSdmi("%02i.", date.month) + FormatSdmi("%04i", date.year);
    header.time = FormatSdmi("%02d.", date.hour) + FormatSdmi("%02d.", date.minute) + FormatSdmi("%02d", date.second);
    header.device = GetCarName();
    if (header.device.empty())
        WriteLog(LogLevelError, L"Название ВПС пустое!");
    header.deviceid = HeaderOrOption(*dataSet, L"VPS_EKASUI");
    if (header.deviceid.empty())
        WriteLog(LogLevelError, L"Идентификатор вагона ЕКАСУИ пустой!");
    if (dataSet->Load(PRM_OVRS3))
        header.instruction = GetInstructionName(dataSet->GetOverstepCorrectionList().GetInstruction());
    else
        WriteLog(LogLevelError, L"Не удалось определить инструкцию!");
    header.manufacturer = HeaderOrOption(*dataSet, L"VPS_VENDOR");
    if (header.manufacturer.empty())
        WriteLog(LogLevelError, L"Производитель ВПС не указан!");

    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    // The middle frame stands for the whole ride, which may cross several track distances. With
    // 1001 frames it is frame 500, with a single frame it is frame 0; the constructor has ruled
    // out an empty coordinate.
    packetPch = aprinfo.GetPchCode(coords.GetItem(coords.GetCount() / 2));
    if (packetPch == OUT_OF_DIRECTION)
    {
        const std::vector<VAprinfoDistRecord> distances = aprinfo.GetAllPch();
        if (distances.empty())
        {
            WriteLog(LogLevelError, L"Проезд за пределами направления");
            Fail(L"Проезд за пределами направления");
        }
        // The middle lies outside the direction, so the first track distance of the passport
        // stands in. The same value goes into the header, the packet name and the password, which
        // keeps the three in agreement.
        packetPch = distances.front().pchCode;
    }
    header.type = RideTypeText(dataSet->GetRideType());
    header.railwaydb = packetPch;
    header.direction = dataSet->GetDirectionCodeText();
    header.way = dataSet->GetWayName();
    // Only these two direction types fill the park; GetPacketName uses the same test to choose the
    // station form of the name, so the two conditions must change together.
    if (const std::uint8_t type = dataSet->GetDirectionType(); type == 1 || type == 2)
        header.park = dataSet->GetStretchName();
    header.assetnum = aprinfo.GetEkasuiCode(header.railwaydb);

    const VWaySection bounds = dataSet->GetRideBounds();
    header.km_begin = std::to_wstring(bounds.start.km);
    header.m_begin = FormatSdmi("%0.0f", bounds.start.m);
    header.km_end = std::to_wstring(bounds.end.km);
    header.m_end = FormatSdmi("%0.0f", bounds.end.m);
    // Frame 0 means no usable start was found; km_next and m_next then stay empty, which leaves
    // them out of info.xml.
    if (const std::uint64_t start = GetRideStartFrame(*dataSet); start != 0)
    {
        const VWayCoord next = aprinfo.GetWayCoord(coords.GetItem(start));
        header.km_next = FormatSdmi("%d", next.km);
        header.m_next = FormatSdmi("%.0f", next.m);
    }
    VRideInfoFields& addon = dataSet->GetHeaderAddon();
    header.nachvag = addon.GetChief();
    header.soprov = addon.GetAccompanied();
    header.softver = addon.GetProgVersion().empty() ? GetProgramVersionAndDate() : addon.GetProgVersion();
}

std::wstring VSDMI_Processor::GetCarName() const
{
    return HeaderOrOption(*dataSet, L"VPS");
}

// Builds the name from the track distance, direction or station, way, date, kind, time,
// kilometres, car and metres. For kind grk at 09:07:05, car A_1 and a section from km 12 m 100 to
// km 15 m 250, the part after the date is grk_090705_12_15_A-1_100-250. The way comes from the
// header texts, so changing context.header.way changes the name too.
std::wstring VSDMI_Processor::GetPacketName(const std::wstring& kind) const
{
    std::wstring car = GetCarName();
    if (car.empty())
        WriteLog(LogLevelError, L"Название ВПС пустое!");
    // Underscores separate the fields of the name, so one inside the car name would shift the
    // fields after it.
    std::replace(car.begin(), car.end(), L'_', L'-');
    VWaySection section = dataSet->GetRideBounds();
    // While a repair section is set, its ends replace the ride's bounds in both the kilometre and
    // the metre fields; the date and time remain those of the ride.
    if (repair.set)
        section = VWaySection(VWayCoord(repair.startKm, repair.startM), VWayCoord(repair.endKm, repair.endM));
    const std::wstring suffix = L"_" + std::to_wstring(section.start.km) + L"_" + std::to_wstring(section.end.km) +
                                L"_" + car + L"_" + WholeMetres(section.start.m) + L"-" + WholeMetres(section.end.m);
    const VDateTime date = dataSet->GetRideDate();
    const std::wstring day =
        FormatSdmi("%02d_", date.day) + FormatSdmi("%02d_", date.month) + FormatSdmi("%04d_", date.year);
    const std::wstring time =
        FormatSdmi("_%02d", date.hour) + FormatSdmi("%02d", date.minute) + FormatSdmi("%02d", date.second);
    const std::wstring& way = context.header.way;
    std::wstring name;
    if (const std::uint8_t type = dataSet->GetDirectionType(); type == 1 || type == 2)
    {
        // Station form: the name starts with S and carries the station code and the stretch name.
        // Without a station code the direction code takes its place, so the field is not left
        // blank while a direction code exists.
        std::wstring station = dataSet->GetStationCodeText();
        if (station.empty())
            station = dataSet->GetDirectionCodeText();
        name = L"S" + packetPch + L"_" + station + L"_" + dataSet->GetStretchName() + L"_" + way + L"_";
    }
    else
        name = packetPch + L"_" + dataSet->GetDirectionCodeText() + L"_" + way + L"_";
    // Cleaning comes last, so it covers each field, including way and stretch names that come from
    // the ride.
    return CleanPacketName(name + day + kind + time + suffix);
}

bool VSDMI_Processor::IsEncryptionSupported()
{
    // The second argument asks about writing encrypted entries; 0 would ask about reading them.
    return zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1) != 0;
}

void VSDMI_Processor::SetEncryption(bool on)
{
    // Both checks run before the flag is stored, so a throw leaves the earlier setting in force.
    // Switching encryption off needs neither.
    if (on && !IsEncryptionSupported())
        Fail(NoEncryptionText);
    if (on && !HasPacketPasswordWords())
        Fail(NoPacketPasswordWordsText);
    encryption = on;
}

// Packs stagedFiles under their bare names and leaves the list as it is, so the caller must empty
// it before the next part. Failure to create the archive is recorded in statuses and returns
// normally; a caller has to ask HasStatus to learn of it. Trouble with a single entry throws
// instead.
void VSDMI_Processor::WritePacket(const std::wstring& kind)
{
    const std::wstring path = outputFolder + GetPacketName(kind) + L".zip";
    std::string password;
    if (encryption)
    {
        // The track distance that names the packet: the receiver knows the packet by its name alone.
        const VDateTime date = dataSet->GetRideDate();
        // The kind and the ride date, written year-month-day, enter the password, so packets of
        // different parts of one ride get different inputs. All names are passed as UTF-8.
        password = BuildPasswordFromNames(
            WStringToUtf8(dataSet->GetDirectionCodeText()), WStringToUtf8(packetPch), WStringToUtf8(kind),
            WStringToUtf8(FormatSdmi("%04d-", date.year) + FormatSdmi("%02d-", date.month) +
                          FormatSdmi("%02d", date.day)));
    }
    // Saved whole or not at all: a packet that fails leaves one of its name as it was.
    VArchiveReplacement packet(platform::ToPath(path));
    zip_t* const zip = packet.Archive();
    if (zip == nullptr)
    {
        WriteLog(LogLevelError, L"Не удалось создать ZIP-файл! " + packet.Refusal());
        statuses.insert(STATUS_ZIP_NOT_CREATED);
        return;
    }
    for (const std::wstring& name : stagedFiles)
    {
        // The source is read only at the close: a file that is not there now would fail the whole packet then.
        const std::wstring file = stagingFolder + name;
        zip_source_t* source =
            VFileName(file).Exists() ? zip_source_file(zip, platform::ToPath(file).c_str(), 0, -1) : nullptr;
        if (source == nullptr)
            Fail(L"Не удалось добавить файл в ZIP");
        const zip_int64_t index = zip_file_add(zip, WStringToUtf8(name).c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
        {
            // libzip takes ownership of the source only when the add succeeds; after a failure it
            // still belongs to the caller and would leak.
            zip_source_free(source);
            Fail(L"Не удалось добавить файл в ZIP");
        }
        // Encryption is set for each entry by its index, not once for the archive, so an entry
        // that skipped this step would be stored in plain form.
        if (encryption &&
            zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, password.c_str()) != 0)
            Fail(L"Не удалось зашифровать файл в ZIP");
    }
    // The staged files are read only now, so they must stay in the staging folder unchanged until
    // this call returns.
    if (!packet.Place())
    {
        WriteLog(LogLevelError, L"Не удалось создать ZIP-файл! " + packet.Refusal());
        statuses.insert(STATUS_ZIP_NOT_CREATED);
        return;
    }
}

void VSDMI_Processor::SavePicture(const VPicture& picture, const std::wstring& name)
{
    // wxImage can decode and save only formats whose handlers are registered, so this precedes
    // both calls below.
    RegisterPictureHandlers();
    // The comment's ending picks the decoder. The comparison is case-sensitive, so an ending such
    // as PNG keeps the type ANY, with which wxWidgets detects the format from the bytes.
    wxBitmapType type = wxBITMAP_TYPE_ANY;
    if (EndsWith(picture.comment, L"png"))
        type = wxBITMAP_TYPE_PNG;
    else if (EndsWith(picture.comment, L"jpeg") || EndsWith(picture.comment, L"jpg"))
        type = wxBITMAP_TYPE_JPEG;
    // The toolkit's own message boxes stay away: a failure goes to the program log.
    const wxLogNull quiet;
    // The stream reads the picture's own buffer without copying it, so the picture has to outlive
    // the loading.
    wxMemoryInputStream bytes(picture.data.data(), picture.data.size());
    wxImage image;
    if (picture.data.empty() || !image.LoadFile(bytes, type))
    {
        WriteLog(LogLevelError, L"СДМИ: не удалось прочитать изображение " + name);
        return;
    }
    // The format is given explicitly, so the file is JPEG whatever the source format or the
    // extension in the name.
    if (!image.SaveFile(wxString(stagingFolder + name), wxBITMAP_TYPE_JPEG))
    {
        WriteLog(LogLevelError, L"СДМИ: не удалось сохранить изображение " + name);
        return;
    }
    // Staged only after the save succeeded: WritePacket throws for a listed file that does not
    // exist, so one bad picture would otherwise cost the whole packet.
    stagedFiles.push_back(name);
}

bool VSDMI_Processor::TouchesSideway(double start, double end) const
{
    if (!hasSideways)
        return false;
    const VAbsCoordData& coords = dataSet->GetAbsCoord();
    // Clamping maps a coordinate beyond the ride to its nearest end frame, so a stretch that
    // sticks out of the ride is still tested by the part inside it.
    const std::uint64_t last = coords.FindIndex(end, VClamp::On);
    const std::uint64_t first = coords.FindIndex(start, VClamp::On);
    return dataSet->GetSidewayList().HasSidewayIn(first, last);
}

// Needs the coordinate and the parameter loaded with one value for each frame. A result of 0 is
// ambiguous: a perfectly constant parameter gives it as well as a window that cannot be measured.
double VSDMI_Processor::GetParameterSpread(const std::shared_ptr<VDataSet>& dataSet, std::int32_t code,
                                           std::uint64_t frame)
{
    constexpr double HALF_WINDOW = 50; // m
    VAbsCoordData& coords = dataSet->GetAbsCoord();
    VParameter& parameter = dataSet->GetParameter(code);
    const std::uint64_t n = coords.GetCount();
    if (n == 0 || parameter.GetCount() != n || frame >= n)
        return 0;
    const double x = coords.GetItem(frame);
    // A window cut short by an end of the ride is refused, not shortened: in a ride from 0 to 1000
    // m, a frame at 30 m gives 0 because the window would start at -20 m.
    if (x - HALF_WINDOW < coords.GetItem(0) || x + HALF_WINDOW > coords.GetItem(n - 1))
        return 0;
    // The mean takes the full width of 100 m, while the frame search below works with the half
    // width on either side.
    const double mean = parameter.GetMeanAround(frame, 2 * HALF_WINDOW, coords);
    // The test above has placed both ends inside the ride, so no clamping is asked for.
    const std::uint64_t a = coords.FindIndex(x - HALF_WINDOW, VClamp::Off);
    const std::uint64_t b = coords.FindIndex(x + HALF_WINDOW, VClamp::Off);
    double sum = 0;
    for (std::uint64_t i = a; i <= b; ++i)
    {
        const double d = parameter.GetItem(i) - mean;
        sum += d * d;
    }
    // Both end frames are counted, hence the plus one, and the divisor is the full count: values 2
    // and 4 about the mean 3 give 1.
    return std::sqrt(sum / static_cast<double>(b - a + 1));
}

const std::wstring& VSDMI_Processor::GetDeviationTypeName(std::int32_t type)
{
    static const std::map<std::int32_t, std::wstring> names{{90, L"ДН проф"}};
    // A static empty text lets the function return a reference that stays valid for a type not in
    // the map.
    static const std::wstring none;
    const auto found = names.find(type);
    return found == names.end() ? none : found->second;
}

VCurveSpeedAreas MergeCurveSpeedAreas(const VCurveSpeedAreas& b, const VCurveSpeedAreas& c, const VCurveSpeedAreas& a)
{
    // The lists are matched by index, so a shorter one would be read past its end in the loop.
    if (b.size() != c.size() || b.size() != a.size())
        throw VSIMPLE_EXCEPTION(L"Ошибка поиска Vдп", L"Разные длины векторов скоростей");
    VCurveSpeedAreas result = b;
    for (std::size_t i = 0; i < result.size(); ++i)
    {
        // The whole record is taken, not just the speed, so the other data of an area stay with
        // the speed they belong to. The test is strict and a is compared with the winner so far:
        // speeds 100, 80 in b, 90, 80 in c and 95, 60 in a give 90 from c and 60 from a.
        if (SpeedLess(c[i].speed, result[i].speed))
            result[i] = c[i];
        if (SpeedLess(a[i].speed, result[i].speed))
            result[i] = a[i];
    }
    return result;
}

VCurveSpeedAreas GetCurveSpeedAreas(VDataSet& dataSet, const VCurve& curve, VSpeedCategory category,
                                    std::int64_t element)
{
    // The argument order settles ties: at equal speeds the unbalanced-acceleration record stays,
    // and the ramp record goes before the one for the rate of change.
    return MergeCurveSpeedAreas(curve.GetSpeedAreasAnp(dataSet, category, element),
                                curve.GetSpeedAreasRamp(dataSet, category, 0, element),
                                curve.GetSpeedAreasPsi(dataSet, category, element));
}

std::wstring SpeedAreasToText(const VCurveSpeedAreas& areas)
{
    std::wstring text;
    // The separator goes before each speed but the first, so none trails at the end: speeds 80 and
    // 60 give 80\60.
    for (std::size_t i = 0; i < areas.size(); ++i)
        text += (i == 0 ? L"" : L"\\") + SpeedToText(areas[i].speed);
    return text;
}

std::wstring JoinSpeedTexts(const std::vector<VSpeed>& speeds)
{
    std::wstring text;
    // An unset speed adds no text but keeps its separator, so the positions still match the input:
    // 80, unset, 60 gives 80\\60. A single unset speed gives an empty text, the same as an empty
    // list.
    for (std::size_t i = 0; i < speeds.size(); ++i)
        text += (i == 0 ? L"" : L"\\") + (speeds[i] == UnsetSpeed ? std::wstring() : SpeedToText(speeds[i]));
    return text;
}
