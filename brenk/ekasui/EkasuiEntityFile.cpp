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
// for first; with keptFor, the rows kept for that many importers while they take no more than keptBound bytes, each
// row parsed whole (else, and from the row that passes the bound on, only the attributes that the count needs are).
VEkasuiWholeFile RowsToEnd(VEkasuiXmlReader& reader, const std::wstring& wayAttribute,
                           const std::wstring& filterAttribute, const std::stop_token& stop = std::stop_token(),
                           std::size_t keptFor = 0, std::uintmax_t keptBound = 0)
{
    VEkasuiWholeFile whole;
    std::set<std::pair<std::wstring, std::wstring>> met;
    const std::vector<std::wstring> keeping{L"UP_NOM", wayAttribute, filterAttribute, L"ISDELETE"};
    std::shared_ptr<VEkasuiKeptRows> kept =
        keptFor > 0 ? std::make_shared<VEkasuiKeptRows>(reader.GetVersionDate()) : nullptr;
    // An update package (its first row has ISDELETE) deletes by a row marked "1"; a full one writes every row.
    const bool update = reader.GetAttribute(L"ISDELETE").has_value();
    if (kept)
        kept->Add(reader.GetRow());
    // Of a row kept, its attributes as kept.
    const auto attribute = [&](const std::wstring& name)
    { return kept ? kept->Attribute(kept->Rows() - 1, name) : reader.GetAttribute(name); };
    for (bool more = true; more; more = kept ? reader.NextInto(*kept) : reader.Skip(keeping))
    {
        if (stop.stop_requested())
            throw std::runtime_error("Чтение файла ЕКАСУИ прервано.");
        ++whole.rows;
        std::pair<std::wstring, std::wstring> way{attribute(L"UP_NOM").value_or(std::wstring()),
                                                  attribute(wayAttribute).value_or(std::wstring())};
        VEkasuiLastRows& last = whole.lastRows[way];
        if (!update || attribute(L"ISDELETE") != std::wstring(L"1"))
            last[attribute(filterAttribute)] = whole.rows;
        // The rows of a way mostly follow each other.
        if ((whole.ways.empty() || way != whole.ways.back()) && met.insert(way).second)
            whole.ways.push_back(std::move(way));
        // Rows of many short attributes, or of values that take more as UTF-8 than the file's encoding does, keep
        // more than the file takes on disk.
        if (kept && kept->Bytes() > keptBound)
            kept.reset();
    }
    whole.error = reader.GetError();
    if (kept && whole.error.empty())
    {
        kept->Shrink();
        whole.kept = std::move(kept);
        whole.keptFor = keptFor;
    }
    return whole;
}

// A file that could not be read, with why.
VEkasuiWholeFile Unread(std::wstring error)
{
    VEkasuiWholeFile whole;
    whole.error = std::move(error);
    return whole;
}

// The key of the file as it is now in the run's files read whole; none when its size or time cannot be read.
std::optional<std::tuple<std::wstring, std::uintmax_t, std::int64_t, std::wstring>>
WholeFileKey(const VEkasuiEntity& entity, const std::filesystem::path& path)
{
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    const auto changed = failed ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, failed);
    if (failed)
        return std::nullopt;
    return std::tuple(platform::ToWide(path), size, static_cast<std::int64_t>(changed.time_since_epoch().count()),
                      entity.filterAttribute);
}

// The whole read of the file kept for the run, its rows handed to one more importer (freed from the run's keeping
// with the last one's take).
VEkasuiWholeFile Taken(VEkasuiWholeFile& known)
{
    VEkasuiWholeFile whole = known;
    if (known.kept && --known.keptFor == 0)
        known.kept.reset();
    return whole;
}

// The rows of the file from its first one, read to its end once for the file as it is now: known to the run, or read
// ahead by the driver; none when neither has them (the importer reads them itself).
std::optional<VEkasuiWholeFile> WholeAhead(VEkasuiEntityContext& context, const VEkasuiEntity& entity,
                                           const std::filesystem::path& path)
{
    const auto key = WholeFileKey(entity, path);
    if (key)
        if (const auto known = context.wholeFileRows.find(*key); known != context.wholeFileRows.end())
            return Taken(known->second);
    if (context.readAhead == nullptr)
        return std::nullopt;
    VEkasuiWholeFile whole =
        context.readAhead->Take({entity.file, entity.root, entity.row, entity.wayAttribute, entity.filterAttribute});
    if (!key || !whole.error.empty())
        return whole;
    return Taken(context.wholeFileRows[*key] = std::move(whole));
}

// The rows of the file open in the reader from its first one, read to its end here (the reader stands at the end
// then), with the parser's message of a file that breaks off, and known to the run from then on.
VEkasuiWholeFile CountRows(VEkasuiEntityContext& context, const VEkasuiEntity& entity, const VEkasuiEntityFile& file,
                           const std::filesystem::path& path)
{
    VEkasuiWholeFile whole = RowsToEnd(*file.reader, entity.wayAttribute, entity.filterAttribute);
    if (const auto key = WholeFileKey(entity, path); key && whole.error.empty())
        context.wholeFileRows[*key] = whole;
    return whole;
}
} // namespace

VEkasuiWholeFile ReadEkasuiFileWhole(const std::wstring& folder, const VEkasuiFileKey& file,
                                     const std::stop_token& stop, std::size_t keptFor, std::uintmax_t keptBound)
{
    const auto& [name, root, row, wayAttribute, filterAttribute] = file;
    const auto path = FindPackageFile(platform::ToPath(folder), name);
    if (!path)
        return Unread(L"Файл " + name + L" не существует.");
    // The kept rows take less than the file on disk: a file whose size is unknown or above the bound keeps none.
    std::error_code unsized;
    if (const std::uintmax_t size = std::filesystem::file_size(*path, unsized); unsized || size > keptBound)
        keptFor = 0;
    VEkasuiXmlReader reader(platform::ToWide(*path), root, row, VEkasuiFields::Attributes);
    if (!reader.IsValid())
        return Unread(reader.GetError().empty() ? L"Файл " + name + L" не загружен." : reader.GetError());
    return RowsToEnd(reader, wayAttribute, filterAttribute, stop, keptFor, keptBound);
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
    // The rows kept from the run's read of the file stand for the file: it was read to its end with them.
    std::optional<VEkasuiWholeFile> whole = WholeAhead(context, entity, *path);
    const auto open = [&]
    {
        return whole && whole->kept
                   ? std::make_unique<VEkasuiXmlReader>(whole->kept)
                   : std::make_unique<VEkasuiXmlReader>(wide, entity.root, entity.row, VEkasuiFields::Attributes);
    };
    file.reader = open();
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
    if (!whole)
        whole = CountRows(context, entity, file, *path);
    if (!whole->error.empty())
        return notLoadedEnd(notLoaded + L" " + whole->error);
    const std::uint32_t rows = whole->rows;
    file.ways = whole->ways;
    file.lastRows = whole->lastRows;
    file.reader = open();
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
