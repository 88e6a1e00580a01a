#include "brenk/ekasui/EkasuiPackageChecks.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBField.h"
#include "uilib/common/VMessageBox.h"

#include <boost/format.hpp>

#include <wx/msgdlg.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
struct VRoad
{
    int code;
    const wchar_t* name;
};

constexpr std::array<VRoad, 16> RailwayRoads{{
    {1, L"Октябрьская"},
    {10, L"Калининградская"},
    {17, L"Московская"},
    {24, L"Горьковская"},
    {28, L"Северная"},
    {51, L"Северо-Кавказская"},
    {58, L"Юго-Восточная"},
    {61, L"Приволжская"},
    {63, L"Куйбышевская"},
    {76, L"Свердловская"},
    {80, L"Южно-Уральская"},
    {83, L"Западно-Сибирская"},
    {88, L"Красноярская"},
    {92, L"Восточно-Сибирская"},
    {94, L"Забайкальская"},
    {96, L"Дальневосточная"},
}};

void ShowError(wxWindow* parent, const std::wstring& text)
{
    VMessageBox(text, L"Ошибка", wxOK | wxICON_ERROR, parent);
}

bool AskYes(wxWindow* parent, const std::wstring& title, const std::wstring& text, bool yesFirst)
{
    return VMessageBox(text, title, wxYES_NO | wxICON_QUESTION | (yesFirst ? 0 : wxNO_DEFAULT), parent) == wxID_YES;
}

// The entity file of the package folder, whatever the letter case of its name on disk.
std::optional<std::wstring> PackageFile(const VEkasuiImportContext& context, const std::wstring& name)
{
    const auto found = FindPackageFile(platform::ToPath(context.folder), name);
    if (!found)
        return std::nullopt;
    return platform::ToWide(*found);
}

std::wstring Field(const VEkasuiXmlReader& reader, const std::wstring& name)
{
    return reader.GetAttribute(name).value_or(L"NULL");
}

// A critical file of a full import that did not load: the box, the log, the error and debug rows.
void CriticalFileNotLoaded(wxWindow* parent, VSrvReporter& reporter, const std::wstring& file,
                           const std::wstring& parserText)
{
    ShowError(parent, L"Не загружен критически важный файл " + file + L"\nИмпорт БПД невозможен.");
    const std::wstring message = L"Не загружен критически важный файл " + file;
    VLogStream(LogLevelError) << message;
    reporter.Report(VSrvKind::Error, srv_code::FileNotLoaded, message);
    VLogStream(LogLevelDebug) << L"WXLOG: " << parserText;
    reporter.Report(VSrvKind::Debug, srv_code::FileNotLoaded, file + L" wxLOG: " + parserText);
}

bool FileMissing(VSrvReporter& reporter, const std::wstring& file)
{
    const std::wstring message = L"Файл " + file + L" не существует.";
    VLogStream(LogLevelError) << message;
    reporter.Report(VSrvKind::Error, srv_code::FileMissing, message);
    return false;
}

std::int32_t NextImportNumber(VEkasuiImportContext& context, VIBTransaction& transaction)
{
    // The GORS imports number their runs downward from -1: the numbers of this import go up from 1.
    const std::wstring last =
        QueryFirstValue(context.database, transaction, "select max(import_num) from srv_report where import_num > 0");
    if (last.empty())
        return 1;
    // Beyond the last number the run would write under the GORS imports' numbers: it is refused as a check is.
    const auto number = ParseWholeInt32(last);
    if (!number)
        throw std::runtime_error(WStringToString(L"не удалось определить номер импорта"));
    if (*number == std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error(WStringToString(L"номера импорта ЕКАСУИ исчерпаны"));
    return *number + 1;
}

// The SITEID of the first row of each entity file of the package ("NAME.xml" with the root "NAME_result" and rows
// "name") that names one, by file name in name order.
std::vector<std::pair<std::wstring, std::wstring>> RoadsOfFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (LowerCase(platform::ToWide(it->path().extension())) == L".xml" && it->is_regular_file(error))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::wstring, std::wstring>> roads;
    for (const std::filesystem::path& file : files)
    {
        const std::wstring entity = platform::ToWide(file.stem());
        const VEkasuiXmlReader reader(platform::ToWide(file), entity + L"_result", entity, VEkasuiFields::Attributes);
        if (const auto road = reader.IsValid() ? reader.GetAttribute(L"SITEID") : std::nullopt)
            roads.emplace_back(platform::ToWide(file.filename()), *road);
    }
    return roads;
}

// The package's road is the one its files name (SITEID), wherever UP.xml names none: a package name of another
// road, or files of two roads, would file the package's version, and every later update of both roads, under a road
// that is not the files'. A package whose files name no road keeps the road of its name. False (reported, shown):
// stop.
bool TakeRoadOfFiles(wxWindow* parent, VEkasuiImportContext& context, VSrvReporter& reporter)
{
    // The first file that names each road, by road.
    std::map<std::wstring, std::wstring> roads;
    for (const auto& [file, road] : RoadsOfFiles(platform::ToPath(context.folder)))
        roads.emplace(road, file);
    std::wstring message;
    if (roads.size() > 1)
    {
        std::wstring named;
        for (const auto& [road, file] : roads)
            named += (named.empty() ? L"" : L", ") + road + L" в " + file;
        message = L"Файлы пакета относятся к разным дорогам (SITEID = " + named + L"). Импорт БПД невозможен.";
    }
    else if (roads.size() == 1 && !context.roadCode.empty() && roads.begin()->first != context.roadCode)
        message = L"Номер дороги в имени пакета (" + context.roadCode +
                  L") не совпадает с номером дороги в файлах пакета (SITEID = " + roads.begin()->first +
                  L"). Импорт БПД невозможен.";
    if (message.empty())
    {
        if (context.roadCode.empty() && !roads.empty())
            context.roadCode = roads.begin()->first;
        return true;
    }
    VLogStream(LogLevelError) << message;
    reporter.Report(VSrvKind::Error, srv_code::RoadCodeInvalid, message);
    ShowError(parent, message);
    return false;
}

// The package's road made. Another program may make the same road meanwhile (another import of the road's package,
// the editor's page of roads): the key of the road's code refuses the insert once that program has committed (the
// insert waits for it), and the import goes on into that road, its transaction begun again to see it. False: that
// road is gone again.
bool MakeRoad(VEkasuiImportContext& context, VIBTransaction& transaction, const std::wstring& name)
{
    try
    {
        context.database->ExecuteSqlWithParams(transaction, "insert into adm_road (code, name) values (?, ?)",
                                               {MakeTextParam(context.roadCode), MakeTextParam(name)});
        return true;
    }
    catch (const VIBException& error)
    {
        if (!error.HasCode(isc_unique_key_violation) && !error.HasCode(isc_no_dup))
            throw;
    }
    VLogStream(LogLevelInfo) << L"Дорогу с номером " << context.roadCode
                             << L" создала другая программа; импорт продолжен в неё";
    context.database->Commit(transaction);
    context.database->StartTransaction(transaction);
    return context.RoadOfFile(transaction, context.roadCode).has_value();
}

// The road of the package: found, or created when the user agrees. False: stop.
bool FindOrCreateRoad(wxWindow* parent, VEkasuiImportContext& context, VIBTransaction& transaction, std::size_t roads)
{
    if (context.Road(transaction, context.roadCode))
        return true;
    const int number = ParseWholeInt32(context.roadCode).value_or(-1);
    const std::wstring name = RailwayRoadName(static_cast<std::int16_t>(number) == number ? number : -1);
    if (name.empty())
    {
        ShowError(parent, L"Перед импортом этой БПД ЕКАСУИ необходимо создать дорогу с номером " + context.roadCode);
        VLogStream(LogLevelError) << L"В БД ВЕЛТА отсутствуют дорога с номером " << context.roadCode;
        return false;
    }
    if (roads > 0)
    {
        if (!AskYes(parent, L"Создать дорогу?",
                    (boost::wformat(L"В БД ВЕЛТА уже есть другая дорога.\nВы действительно хотите добавить дорогу %s "
                                    L"(%s) и импортировать БПД ЕКАСУИ?") %
                     context.roadCode % name)
                        .str(),
                    false))
            return false;
    }
    else if (!AskYes(parent, L"Создать дорогу?",
                     (boost::wformat(L"Дорога с номером %s (%s) отсутствует в БД ВЕЛТА.\nСоздать её и продолжить "
                                     L"импорт?") %
                      context.roadCode % name)
                         .str(),
                     true))
    {
        VLogStream(LogLevelWarn) << L"Перед импортом этой БПД ЕКАСУИ необходимо создать дорогу с номером "
                                 << context.roadCode;
        return false;
    }
    if (MakeRoad(context, transaction, name))
        return true;
    const std::wstring gone = L"Дорога с номером " + context.roadCode +
                              L", созданная другой программой, удалена. Импорт БПД невозможен.";
    VLogStream(LogLevelError) << gone;
    ShowError(parent, gone);
    return false;
}

void ReadDirections(VEkasuiImportContext& context, VEkasuiXmlReader& up)
{
    static const std::array<const wchar_t*, 3> Types{L"Направление", L"Станция", L"Парк"};
    do
    {
        const std::wstring direction = Field(up, L"UP_NOM");
        context.directionNames.emplace(direction, Field(up, L"NAME"));
        const std::wstring type = Field(up, L"TYPE");
        for (std::size_t kind = 0; kind < Types.size(); ++kind)
            if (type == Types[kind])
                context.directionTypes.emplace(direction, static_cast<std::int16_t>(kind));
    } while (up.Next());
}
} // namespace

std::wstring RoadCodeOfPackageName(const std::wstring& packageName)
{
    const std::wstring prefix = L"bpd_";
    if (packageName.compare(0, prefix.size(), prefix) != 0)
        return {};
    const std::wstring rest = packageName.substr(prefix.size());
    const auto end = rest.find(L'_');
    if (end == std::wstring::npos || end < 1 || end > 2)
        return {};
    return rest.substr(0, end);
}

std::wstring RailwayRoadName(int code)
{
    for (const VRoad& road : RailwayRoads)
        if (road.code == code)
            return road.name;
    return {};
}

// The filters are the entries of the import dialog's filter, as the engine's scopes are.
static_assert(static_cast<int>(VEkasuiFilter::MainOnly) == static_cast<int>(VImportScope::MainOnly) &&
              static_cast<int>(VEkasuiFilter::StationOnly) == static_cast<int>(VImportScope::StationOnly) &&
              static_cast<int>(VEkasuiFilter::OneWay) == static_cast<int>(VImportScope::OneWay));

VPackageCheck CheckEkasuiPackage(wxWindow* parent, VEkasuiImportContext& context, VIBTransaction& transaction,
                                 std::unique_ptr<VSrvReporter>& reporter)
{
    context.importNumber = NextImportNumber(context, transaction);
    context.auditRefused = {};
    reporter = std::make_unique<VSrvReporter>(context.updateMode, context.importNumber, "import", context.database,
                                              transaction, &context.ways, &context.auditRefused);
    ReportImportMode(*reporter, static_cast<VImportScope>(context.filter), context.filterDirection, context.filterWay);

    context.roadCode = RoadCodeOfPackageName(context.packageName);
    if (context.roadCode.empty())
    {
        const std::wstring warning =
            L"Ошибка определения номера дороги по имени ZIP. Импорт может быть завершен с ошибками.";
        VLogStream(LogLevelWarn) << warning;
        reporter->Report(VSrvKind::Warning, srv_code::RoadNameless, warning);
    }

    const auto upFile = PackageFile(context, L"UP.xml");
    if (!upFile)
        return {FileMissing(*reporter, L"UP.xml")};
    if (!TakeRoadOfFiles(parent, context, *reporter))
        return {};
    bool updatePackage = true;
    {
        VEkasuiXmlReader up(*upFile, L"UP_result", L"up", VEkasuiFields::Attributes);
        context.packageVersion = up.GetVersionDate();
        if (up.IsValid())
        {
            VIBDataHandlerParameter roads;
            context.database->ExecuteQuery(transaction, "select id from adm_road", roads);
            if (roads.GetRowCount() >= 2 &&
                !AskYes(parent, L"Продолжить импорт?",
                        L"В БД ВЕЛТА более одной дороги.\nВы действительно хотите импортировать БПД ЕКАСУИ?", false))
                return {};
            // Neither the name nor a file names the road: "NULL", which no railway road is.
            if (context.roadCode.empty())
                context.roadCode = Field(up, L"SITEID");
            if (!FindOrCreateRoad(parent, context, transaction, roads.GetRowCount()))
                return {};
            updatePackage = Field(up, L"ISDELETE") != L"NULL";
            if (updatePackage && context.updateMode && !context.ignoreDates &&
                !IsAfterHronoDate(context.packageVersion,
                                  GetEkasuiVersion(context.database, transaction, context.roadCode, L"up")))
            {
                const std::wstring message =
                    L"Версия данного обновления БПД ЕКАСУИ более старая, чем версия уже импортированной БПД.";
                reporter->Report(VSrvKind::Error, srv_code::OlderUpdate, message);
                ShowError(parent, L"Версия данного обновления БПД ЕКАСУИ более старая,\nчем версия уже "
                                  L"импортированной БПД.\nОбновление БПД невозможно.");
                VLogStream(LogLevelError) << message;
                return {};
            }
            ReadDirections(context, up);
        }
        else if (!context.updateMode)
        {
            CriticalFileNotLoaded(parent, *reporter, L"UP.xml", up.GetError());
            return {};
        }
    }
    if (updatePackage != context.updateMode)
    {
        const std::wstring message = updatePackage ? L"Выбранные файлы являются файлами обновления БПД (UPDATE)!"
                                                   : L"Выбранные файлы являются файлами полного среза БПД (FULL)!";
        VLogStream(LogLevelError) << message;
        reporter->Report(VSrvKind::Error, srv_code::KindMismatch, message);
        ShowError(parent, message);
        return {};
    }

    const auto wayFile = PackageFile(context, L"WAY.xml");
    if (!wayFile)
        return {FileMissing(*reporter, L"WAY.xml")};
    VEkasuiXmlReader way(*wayFile, L"WAY_result", L"way", VEkasuiFields::Attributes);
    if (!way.IsValid())
    {
        if (context.updateMode)
            return {true, 0};
        CriticalFileNotLoaded(parent, *reporter, L"WAY.xml", way.GetError());
        return {};
    }
    std::size_t rows = 1;
    while (way.Next())
        ++rows;
    return {true, rows};
}
