#include "brenk/ekasui/EkasuiEntityImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/ekasui/VEkasuiTarget.h"
#include "brenk/passport/DefaultNod.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "brenk/passport/VSrvReporter.h"

#include <boost/format.hpp>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>
#include <tuple>

// The opening and the end of an entity file, which the frame and the importers of their own share.

namespace
{
// The rows of the reader standing at its first row, and the ways that they name by their direction (UP_NOM) and the
// way's attribute with their last rows that write by the filter attribute, read to its end unless the stop is asked
// for first.
VEkasuiWholeFile RowsToEnd(VEkasuiXmlReader& reader, const std::wstring& wayAttribute,
                           const std::wstring& filterAttribute, const std::stop_token& stop = std::stop_token())
{
    VEkasuiWholeFile whole{0, std::wstring(), {}, {}};
    std::set<std::pair<std::wstring, std::wstring>> met;
    const std::vector<std::wstring> keeping{L"UP_NOM", wayAttribute, filterAttribute, L"ISDELETE"};
    // An update package (its first row has ISDELETE) deletes by a row marked "1"; a full one writes every row.
    const bool update = reader.GetAttribute(L"ISDELETE").has_value();
    for (bool more = true; more; more = reader.Skip(keeping))
    {
        if (stop.stop_requested())
            throw std::runtime_error("Чтение файла ЕКАСУИ прервано.");
        ++whole.rows;
        std::pair<std::wstring, std::wstring> way{reader.GetAttribute(L"UP_NOM").value_or(std::wstring()),
                                                  reader.GetAttribute(wayAttribute).value_or(std::wstring())};
        VEkasuiLastRows& last = whole.lastRows[way];
        if (!update || reader.GetAttribute(L"ISDELETE") != std::wstring(L"1"))
            last[reader.GetAttribute(filterAttribute)] = whole.rows;
        // The rows of a way mostly follow each other.
        if ((whole.ways.empty() || way != whole.ways.back()) && met.insert(way).second)
            whole.ways.push_back(std::move(way));
    }
    whole.error = reader.GetError();
    return whole;
}

// The rows of the file open in the reader from its first one, read to its end once for the file as it is now (ahead
// by the driver, or here, when the reader stands at the end then), with the parser's message of a file that breaks
// off, unless the rows were known.
VEkasuiWholeFile CountRows(VEkasuiEntityContext& context, const VEkasuiEntity& entity, const VEkasuiEntityFile& file,
                           const std::filesystem::path& path)
{
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    const auto changed = failed ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, failed);
    const auto key = std::tuple(platform::ToWide(path), size,
                                static_cast<std::int64_t>(changed.time_since_epoch().count()), entity.filterAttribute);
    if (!failed)
        if (const auto known = context.wholeFileRows.find(key); known != context.wholeFileRows.end())
            return known->second;
    VEkasuiWholeFile whole = context.readAhead != nullptr
                                 ? context.readAhead->Take({entity.file, entity.root, entity.row, entity.wayAttribute,
                                                            entity.filterAttribute})
                                 : RowsToEnd(*file.reader, entity.wayAttribute, entity.filterAttribute);
    if (!failed && whole.error.empty())
        context.wholeFileRows[key] = whole;
    return whole;
}
} // namespace

VEkasuiWholeFile ReadEkasuiFileWhole(const std::wstring& folder, const VEkasuiFileKey& file,
                                     const std::stop_token& stop)
{
    const auto& [name, root, row, wayAttribute, filterAttribute] = file;
    const auto path = FindPackageFile(platform::ToPath(folder), name);
    if (!path)
        return {0, L"Файл " + name + L" не существует.", {}, {}};
    VEkasuiXmlReader reader(platform::ToWide(*path), root, row, VEkasuiFields::Attributes);
    if (!reader.IsValid())
        return {0, reader.GetError().empty() ? L"Файл " + name + L" не загружен." : reader.GetError(), {}, {}};
    return RowsToEnd(reader, wayAttribute, filterAttribute, stop);
}

std::optional<std::wstring> EkasuiFileMissing(const std::wstring& folder, const VEkasuiEntity& entity)
{
    if (FindPackageFile(platform::ToPath(folder), entity.file))
        return std::nullopt;
    return L"Файл " + entity.file + L" не существует.";
}

void ReportEkasuiFileMissing(VSrvReporter& reporter, const std::wstring& missing)
{
    VLogStream(LogLevelError) << missing;
    reporter.Report(VSrvKind::Error, srv_code::FileMissing, missing);
}

std::optional<VEkasuiEntityFile> OpenEkasuiEntityFile(VEkasuiEntityContext& context, VIBTransaction& transaction,
                                                      VSrvReporter& reporter, const VEkasuiEntity& entity)
{
    // An early end of the opening: the error line and its audit row.
    const auto endEarly = [&reporter](int code, const std::wstring& message)
    {
        VLogStream(LogLevelError) << message;
        reporter.Report(VSrvKind::Error, code, message);
        return std::nullopt;
    };
    const auto path = FindPackageFile(platform::ToPath(context.folder), entity.file);
    if (!path)
    {
        ReportEkasuiFileMissing(reporter, *EkasuiFileMissing(context.folder, entity));
        return std::nullopt;
    }
    const std::wstring wide = platform::ToWide(*path);
    const std::wstring notLoaded = (entity.captionedNotLoaded ? entity.caption + L": " : std::wstring()) + L"Файл " +
                                   entity.file + L" не загружен.";
    VEkasuiEntityFile file;
    file.reader = std::make_unique<VEkasuiXmlReader>(wide, entity.root, entity.row, VEkasuiFields::Attributes);
    // A file that does not load is named in the summary too: its stored rows stay as they were.
    const auto notLoadedEnd = [&](const std::wstring& message)
    {
        context.AppendSummary(notLoaded);
        return endEarly(srv_code::FileNotLoaded, message);
    };
    if (!file.reader->IsValid())
        return notLoadedEnd(notLoaded);
    reporter.SetVersion(file.reader->GetVersionDate());
    file.road = file.reader->GetAttribute(L"SITEID").value_or(EkasuiMissingText);
    file.update = file.reader->GetAttribute(L"ISDELETE").has_value();
    const auto roadId = context.RoadOfFile(transaction, file.road);
    if (!roadId)
        return endEarly(srv_code::RoadUnknown,
                        (boost::wformat(L"В БД ВЕЛТА отсутствуют дорога с номером %s") % file.road).str());
    file.roadId = *roadId;
    if (entity.needsDefaultNod && !file.update && !FindDefaultNod(context.database, transaction, file.roadId))
        return endEarly(srv_code::NodUnknown, NodMissingText);

    // The rows are counted before any is imported: a file that breaks off is refused whole.
    const VEkasuiWholeFile whole = CountRows(context, entity, file, *path);
    if (!whole.error.empty())
        return notLoadedEnd(notLoaded + L" " + whole.error);
    const std::uint32_t rows = whole.rows;
    file.ways = whole.ways;
    file.lastRows = whole.lastRows;
    file.reader = std::make_unique<VEkasuiXmlReader>(wide, entity.root, entity.row, VEkasuiFields::Attributes);
    file.notLoaded = notLoaded;
    context.Progress().Start(rows);
    file.total = rows;

    const std::wstring mode = entity.caption + (file.update ? L": обновление" : L": полный импорт");
    VLogStream(LogLevelInfo) << mode;
    reporter.ReportInfo(mode);
    file.threshold = GetEkasuiVersion(context.database, transaction, file.road, entity.entity);
    return file;
}

void ExpectReadWhole(const VEkasuiEntityFile& file)
{
    if (!file.reader->GetError().empty())
        throw VSIMPLE_EXCEPTION(file.notLoaded, file.reader->GetError());
}

void FinishEkasuiEntityFile(VEkasuiEntityContext& context, VIBTransaction& transaction, VSrvReporter& reporter,
                            const VEkasuiEntity& entity, const VEkasuiEntityFile& file, std::uint32_t imported,
                            const std::wstring& more)
{
    const std::wstring line = (boost::wformat(L"%s: %d из %d") % entity.countNoun % imported % file.total).str() + more;
    reporter.ReportInfo(L"Импортировано " + line);
    VLogStream(LogLevelInfo) << L"Импортировано " << line;
    context.AppendSummary(line);
    SetEkasuiVersion(context, transaction, file.road, entity.entity, file.reader->GetVersionDate());
}
