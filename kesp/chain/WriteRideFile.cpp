#include "kesp/chain/WriteRideFile.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "baselib/folders/NameClaim.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/BaseNameClaim.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetExport.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VCurveList.h"
#include "kesp/chain/ChainOptions.h"
#include "kesp/chain/RideFileHeader.h"
#include "kesp/chain/SectionLists.h"
#include "kesp/chain/SectionParameters.h"
#include "kesp/chain/VSectionWrite.h"

using namespace ride_file;

namespace
{
namespace fs = std::filesystem;

// The detection options the section was recorded with, as its chain saved them when the section began; a section
// without them (left by an older run) takes the program's.
VOptionSet SectionOptions(const VRideDirectory& directory, std::uint64_t index)
{
    VOptionSet options = DetectOptions();
    const fs::path file = directory.TempFilePath(index, OPTIONS_KEY);
    std::error_code error;
    if (fs::is_regular_file(file, error))
        options.Load(platform::ToWide(file));
    return options;
}

// The name goes down to the second of the section's start: a section that starts within the second of another of
// the same way takes the next second that names no file yet, so that its ride file never replaces the other's. The
// name is claimed beside it (ClaimFreeBaseName, held), until the ride file has taken its place: of programs that
// write into one folder at once, each gets a name of its own, and the claim of a write that was killed is the next
// write's; the claim its section made at its start (KeepClaimForWriter) is its own. An unclaimed name (a folder that
// refuses new files) is tried all the same, so that the data set tells why the folder refuses the file.
bool CreateClaimedFile(VDataSet& data, VFileName& fileName, VClaimHold& hold, const std::wstring& folder,
                       const VAprinfo& aprinfo, std::int64_t time)
{
    VBaseNameClaim claim = ClaimFreeBaseName(aprinfo, folder, time, L".c4f", true, true);
    fileName = VFileName(folder, claim.baseName, L".c4f");
    if (!data.CreateFile(fileName.GetFullName()))
        return false;
    hold = std::move(claim.hold);
    return true;
}

// Into the folder, or into the fallback folder when the folder refuses it.
bool CreateRideFile(VDataSet& data, VFileName& fileName, VClaimHold& hold, const std::wstring& folder,
                    const std::wstring& fallbackFolder, const VAprinfo& aprinfo, std::int64_t time,
                    const VRideFileMessage& show)
{
    if (CreateClaimedFile(data, fileName, hold, folder, aprinfo, time))
        return true;
    VLogStream(LogLevelError) << data.GetLastError();
    if (show)
        show(L"Предупреждение", data.GetLastError() + L"\nФайл будет сохранен в папку " + fallbackFolder);
    if (CreateClaimedFile(data, fileName, hold, fallbackFolder, aprinfo, time))
        return true;
    VLogStream(LogLevelError) << data.GetLastError();
    if (show)
        show(L"Ошибка", data.GetLastError());
    return false;
}
} // namespace

std::wstring ShortParametersText(const std::vector<VShortParameter>& shortened)
{
    if (shortened.empty())
        return {};
    std::wstring text = L"Потеряны кадры параметров:";
    for (const VShortParameter& parameter : shortened)
        if (parameter.dropped)
            text += L"\nПоездка сохранена до кадра " + std::to_wstring(parameter.frames) +
                    L": отброшено последних кадров " + std::to_wstring(parameter.of - parameter.frames) + L" из " +
                    std::to_wstring(parameter.of);
        else
            text += L"\n" + parameter.name + L": " +
                    (parameter.emptyFile.empty() ? std::wstring() : L"файл " + parameter.emptyFile + L" пуст, ") +
                    L"записано " + std::to_wstring(parameter.frames) + L" из " + std::to_wstring(parameter.of);
    return text;
}

namespace
{
// The curve marks of a ride file already saved whole, saved a second time with it. A marking the data refuses
// puts back what it changed and is said why; the ride and the markings made before it are saved all the same.
void SaveCurveMarks(VDataSet& data, const VOptionSet& options, const std::wstring& file)
{
    try
    {
        data.MarkCurvesByZeroLines(nullptr, PRM_CURVE_MARKS);
        if (data.GetCurveList(PRM_CURVE_MARKS).GetCount() > 0)
            data.MarkChanged(PRM_CURVE_MARKS);
        else
            VLogStream(LogLevelWarn) << L"Отсутствуют кривые для записи в файл";
        if (options.GetVar(L"SAVE_MODEL_CURVES").IsYes())
        {
            data.MarkCurvesByZeroLines(nullptr, PRM_MODEL_CURVES);
            if (data.GetCurveList(PRM_MODEL_CURVES).GetCount() > 0)
                data.MarkChanged(PRM_MODEL_CURVES);
            else
                VLogStream(LogLevelWarn) << L"Отсутствуют модельные кривые для записи в файл";
        }
    }
    catch (...)
    {
        VLogStream(LogLevelError) << L"Разметка кривых не записана в файл " << file << L": "
                                  << CurrentErrorText(VErrorText::FullText);
    }
    data.Save(file);
}

bool NamesAWay(const VAprinfo& aprinfo)
{
    return !aprinfo.dirCode.empty() && !aprinfo.wayName.empty();
}
} // namespace

bool SectionNamesItsWay(const VRideDirectory& directory, std::uint64_t index)
{
    // A passport that cannot be read may name a way: the section is not taken for one that never can be written.
    const std::optional<VAprinfo> aprinfo = ReadAprinfo(directory.TempFilePath(index, L"aprInfo"));
    return !aprinfo || NamesAWay(*aprinfo);
}

bool WriteFile(const VRideDirectory& directory, std::uint64_t index, VFileName& fileName, const std::wstring& folder,
               const std::wstring& fallbackFolder, std::uint32_t& frameCount, std::wstring& text,
               std::vector<VShortParameter>& shortened, const VRideFileMessage& show)
{
    text.clear();
    shortened.clear();
    const std::filesystem::path passport = directory.TempFilePath(index, L"aprInfo");
    const std::optional<VAprinfo> read = ReadAprinfo(passport);
    if (!read)
    {
        text = L"Не удалось прочитать файл " + platform::ToWide(passport) + L". Файл не может быть сохранён";
        VLogStream(LogLevelError) << text;
        return false;
    }
    const VAprinfo& aprinfo = *read;
    const VSectionDescr descr = directory.ReadSectionDescr(index);
    const VClientInfo ids = directory.ReadSectionIds(index);
    // A ride file names its way. A section that names none keeps its data and is told for what it lacks, before any
    // file is made for it.
    if (!NamesAWay(aprinfo))
    {
        text = L"Для участка не указаны направление и путь. Файл не может быть сохранён";
        VLogStream(LogLevelError) << text;
        return false;
    }
    const VOptionSet options = SectionOptions(directory, index);
    fileName = MakeRideFileName(folder, aprinfo, descr.fileTime.ToTimeT());

    // The claim of the file's name, held until the file has taken its place: it goes after the data set that writes
    // the file.
    VClaimHold claim;
    auto data = std::make_shared<VDataSet>();
    VSectionWrite w{directory, index, *data};
    VDateTime rideTime = RideTime(w, descr.rideTime);
    const std::wstring source = SourceText(w, descr.source);

    VDoubleFileContainer coords;
    const fs::path coordPath = w.Path(L"absCoord");
    const bool coordsOpened = coords.Open(coordPath);
    // A file shorter than one coordinate holds no frame either.
    if (!coordsOpened || coords.Count() == 0)
    {
        text = (coordsOpened || IsEmptyFile(coordPath) ? L"Файл " + PathText(coordPath) + L" пуст. " : std::wstring()) +
               L"Отсутствует абсолютная координата. Файл не может быть сохранён";
        VLogStream(LogLevelError) << text;
        return false;
    }
    w.frames = coords.Count();
    w.n = RideEnd(w);
    frameCount = static_cast<std::uint32_t>(w.n);
    const double first = coords[0];
    const double last = coords[w.n - 1];
    w.d = first < last ? 1 : -1;
    w.lastKept = last;
    const double lo = std::min(first, last);
    const double hi = std::max(first, last);
    VAbsCoordData& absCoord = data->GetAbsCoord();
    absCoord.Create(w.n, 1, 0.0);
    FillArray(w, coords, absCoord, w.n);
    coords.Close();
    data->MarkChanged(PRM_ABS_COORD);

    WriteCorruptArrays(w);
    WriteOperatorMarks(w);
    WriteOversteps(w);
    WriteMeasuredParameters(w);
    WriteRfidTags(w);
    WriteWordParameters(w);
    WriteSideways(w);
    WriteZeroLines(w);
    WriteTapePictures(w);
    MarkLostFrames(w);
    shortened = w.shortened;
    if (w.recorded > w.frames)
        shortened.insert(shortened.begin(), {GetParameterDisplayName(PRM_ABS_COORD), w.frames, w.recorded, {}});
    if (w.n < w.frames)
    {
        shortened.push_back({GetParameterDisplayName(PRM_ABS_COORD), w.n, w.frames, {}, true});
        VLogStream(LogLevelError) << L"Поездка сохранена до кадра " << w.n << L" из " << w.frames
                                  << L": не все параметры без отметок сбоя записаны до конца";
    }

    data->GetAprinfo() = aprinfo;
    data->MarkChanged(PRM_APRINFO);
    data->AddHistoryOfKind(-1, L"Файл создан " + VDateTime::Now().FormatDot(VTimeKind::Seconds) +
                                   L" программой Кесп версии " + GetProgramVersion());
    if (options.GetVar(L"SAVE_CORRECTED_COORDINATE").IsYes())
        data->AddHistory(L"В файл сохранена скорректированная координата");
    data->MarkChanged(PRM_HISTORY);
    data->GetOptionsText().text = Utf8ToWString(options.GetText(VLineEnd::Lf));
    data->MarkChanged(PRM_OPTIONS);
    if (rideTime.ToTimeT() < 1)
        rideTime = descr.fileTime;

    if (!CreateRideFile(*data, fileName, claim, folder, fallbackFolder, aprinfo, descr.fileTime.ToTimeT(), show))
        return false;
    WriteHeader(*data, aprinfo, options, descr, ids, rideTime, source, w.d, first, last);
    std::wstring start;
    data->FillStartCoordinates(start);
    VLogStream(LogLevelInfo) << start;
    data->AddHistory(start);

    bool saved = false;
    try
    {
        saved = data->Save(fileName.GetFullName());
        text = data->GetLastError();
    }
    catch (const VException& error)
    {
        text = error.GetFullText();
    }
    if (!saved)
    {
        // A file that holds less than its header says is no ride file: it goes, and the section keeps the frames
        // for the next write (a start after the disk has room again makes the one file of the ride).
        text = L"Файл поездки записан не полностью и удалён, данные участка сохранены" +
               (text.empty() ? std::wstring() : L"\n" + text);
        VLogStream(LogLevelError) << text;
        data.reset();
        std::error_code ignored;
        fs::remove(platform::ToPath(fileName.GetFullName()), ignored);
        return false;
    }
    text = ReportText(fileName.GetFullName(), descr, ids, aprinfo, lo, hi);

    if (options.GetVar(L"SAVE_CURVE_MARKS").IsYes())
        SaveCurveMarks(*data, options, fileName.GetFullName());
    return saved;
}

std::vector<VWrittenRideFile> WriteRideFiles(const VRideDirectory& directory, const std::wstring& folder,
                                             const std::wstring& fallbackFolder, const VRideFileMessage& show)
{
    std::vector<VWrittenRideFile> results;
    for (const std::uint64_t section : directory.ListTempSections(true))
    {
        VWrittenRideFile result;
        result.section = section;
        // A section the writer fails on keeps its data; the next one is written all the same.
        try
        {
            result.written = WriteFile(directory, section, result.file, folder, fallbackFolder, result.frameCount,
                                       result.text, result.shortened, show);
        }
        catch (...)
        {
            result.written = false;
            result.text = CurrentErrorText(VErrorText::FullText);
            VLogStream(LogLevelError) << result.text;
        }
        if (result.written)
        {
            VLogStream(LogLevelInfo) << L"Записан файл " << result.file.GetFullName() << L", кадров "
                                     << result.frameCount;
            directory.RemoveTempSection(section);
        }
        else
        {
            VLogStream(LogLevelError) << L"Файл участка " << section
                                      << L" не записан, временные файлы участка сохранены в папке "
                                      << PathText(directory.TempSectionFolder(section));
            // Kept, the claim would hold the name until the program ends: the next write claims it again.
            directory.ReleaseSectionClaim(section);
        }
        results.push_back(std::move(result));
    }
    return results;
}
