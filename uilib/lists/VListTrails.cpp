/*
 * Reads registered rides from the database into the list and sorts them by column.
 * ReadFromDatabase settles the local folder and then runs the reader of the requested kind; each
 * reader works in its own read-only transaction and appends straight to the items. The main-way
 * reader folds the rows of one ride file into a single item that gathers the roads, while the
 * station-way reader makes an item of each row and fills its counts in the same transaction. Both
 * replace the stored file name through LocalFile, and column 0 later sorts by whether that gave a
 * path with folders.
 */
#include "uilib/lists/VListTrails.h"

#include "baselib/log/WriteLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/lists/DescriptionOrder.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <locale>
#include <string>
#include <unordered_map>

namespace
{
using Ptr = boost::shared_ptr<VTrailDescription>;

// Every road of a ride's way is one more row of the main-way query.
const std::string MainWayListQuery =
    std::string("select distinct ") + MainWayColumns + ", r.code as road_code" + MainWayFrom +
    " left join tpl_dist_section_period dsp on dsp.adm_way_id = w.id left join tpl_dist_section ds on "
    "ds.tpl_dist_section_period_id = dsp.id left join adm_distantion dist on dist.id = ds.adm_distantion_id left join "
    "adm_road r on r.id = dist.adm_road_id order by t.date_trail desc";
const std::string StationWayListQuery = std::string("select distinct ") + StationWayColumns + StationWayFrom;

// The folder the workstation keeps its ride files in, when the database names exactly one.
std::wstring ReadLocalFolder(VIBDatabase& database)
{
    // Declared before the guard and so destroyed after it: the guard still refers to the
    // transaction on the way out, also when the query throws.
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    const VIBTransactionGuard exit(database, transaction);
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction, "select path from srv_local_folder", rows);
    // No row, or two and more, gives an empty folder. ReadFromDatabase then finds its folder still
    // empty on the next call and asks again.
    return rows.GetRowCount() == 1 ? ReadText(rows, 0, 0) : std::wstring();
}

// The ride file in the local folder, or its bare name when it is not there. A stored name may carry the folder
// of the machine that registered it.
VFileName LocalFile(const std::wstring& storedName, const std::wstring& localFolder)
{
    // Only the name part of the stored name is kept. With the local folder D:\rides, a stored
    // E:\old\a.dat is looked for as D:\rides\a.dat; if that file does not exist, the result is
    // a.dat without folders.
    VFileName stored;
    stored.SetFullName(storedName);
    const VFileName local(localFolder, stored.GetName());
    return local.Exists() ? local : VFileName(std::wstring(), stored.GetName());
}

void ShowRowProgress(VProgressInterface* progress, const wchar_t* format, std::size_t row, std::size_t count)
{
    if (progress == nullptr)
        return;
    // The row is counted from 0 and shown from 1: row 0 of 20 reads as 1 of 20. The format needs
    // exactly two placeholders, as boost::format throws when the number of arguments differs.
    progress->SetMessage(1, boost::str(boost::wformat(format) % (row + 1) % count));
    progress->Step(0);
}

void StartRowProgress(VProgressInterface* progress, std::size_t count)
{
    if (progress == nullptr)
        return;
    // The range is in rows of the query, which for main ways can exceed the number of rides.
    progress->SetRange(0, static_cast<unsigned>(count));
    progress->SetPosition(0, 0);
}

template <typename Count> VListTrails::Less Ascending(Count count)
{
    // The getter is captured by value because the returned function outlives this call.
    return [count](const Ptr& a, const Ptr& b) { return count(*a) < count(*b); };
}

template <typename Count> VListTrails::Less Descending(Count count)
{
    // Written with a strict comparison, so equal counts precede each other in neither direction,
    // as sorting requires.
    return [count](const Ptr& a, const Ptr& b) { return count(*a) > count(*b); };
}

// A ride whose file was found in the local folder has folders in its path.
bool FoundFirst(const Ptr& a, const Ptr& b)
{
    return FlagComesBefore(!a->File.GetFolders().empty(), !b->File.GetFolders().empty());
}

// Columns 5 and 6 hold other values for station rides; the first item compared tells which layout is shown.
bool FifthColumnComesBefore(const Ptr& a, const Ptr& b)
{
    // Looking at one item is enough only while the list holds rides of one kind; direction codes
    // and mark counts together would give no consistent order.
    if (!a->IsStation)
        return TextComesBefore(a->DirCode, b->DirCode);
    if (a->AttachToKnown != b->AttachToKnown)
        return a->AttachToKnown > b->AttachToKnown;
    return a->AttachCount > b->AttachCount;
}

bool SixthColumnComesBefore(const Ptr& a, const Ptr& b)
{
    if (!a->IsStation)
        return TextComesBefore(a->WayCode, b->WayCode);
    // Only the presence of curves matters for station rides: 1 and 7 curves tie here, while column
    // 11 tells them apart.
    return FlagComesBefore(a->CrvCount > 0, b->CrvCount > 0);
}

// The key of a column of the database ride list.
VListTrails::Less ColumnKey(std::int32_t column)
{
    switch (column)
    {
    case 0:
        return FoundFirst;
    case 1:
        return [](const Ptr& a, const Ptr& b) { return TextComesBefore(a->File.GetName(), b->File.GetName()); };
    case 2:
        return [](const Ptr& a, const Ptr& b) { return TextComesBefore(a->Nvps, b->Nvps); };
    case 3:
        return [](const Ptr& a, const Ptr& b) { return DateComesBefore(a->DateTrail, b->DateTrail); };
    case 4:
        return [](const Ptr& a, const Ptr& b) { return DateComesBefore(a->DateComp, b->DateComp); };
    case 5:
        return FifthColumnComesBefore;
    case 6:
        return SixthColumnComesBefore;
    case 7:
        return [](const Ptr& a, const Ptr& b) { return a->Section.start < b->Section.start; };
    case 8:
        return [](const Ptr& a, const Ptr& b) { return a->Section.end < b->Section.end; };
    case 9:
        return Descending([](const VTrailDescription& d) { return d.TypeOfTrail; });
    case 10:
        return Descending([](const VTrailDescription& d) { return d.OtstCount; });
    case 11:
        // The counts from here on go smallest first, unlike column 10: 3 curves come before 12.
        return Ascending([](const VTrailDescription& d) { return d.CrvCount; });
    case 12:
        return [](const Ptr& a, const Ptr& b) { return FlagComesBefore(a->CrvOptics, b->CrvOptics); };
    case 13:
        return Ascending([](const VTrailDescription& d) { return d.PaspCount; });
    case 14:
        return Ascending([](const VTrailDescription& d) { return d.StatCount; });
    case 15:
        return Ascending([](const VTrailDescription& d) { return d.ZazCount; });
    case 16:
        return Ascending([](const VTrailDescription& d) { return d.ProfCount; });
    case 17:
        return Ascending([](const VTrailDescription& d) { return d.JagUskorCount; });
    case 18:
        return Ascending([](const VTrailDescription& d) { return d.PrNgrCount; });
    case 19:
        return Ascending([](const VTrailDescription& d) { return d.WayMarkerCount; });
    case 20:
        return Ascending([](const VTrailDescription& d) { return d.RailGapPicCount; });
    default:
        return {};
    }
}
} // namespace

void VListTrails::SetInBase(std::size_t, bool) {}

void VListTrails::SetAttachCounts(std::size_t index, std::int32_t toKnown, std::int32_t count)
{
    if (index >= items.size())
        return;
    items[index]->AttachToKnown = toKnown;
    items[index]->AttachCount = count;
}

std::int64_t VListTrails::FindByName(const std::wstring& name) const
{
    return FindFirst(name, [](const VTrailDescription& d) { return d.File.GetName(); });
}

void VListTrails::SortByColumn(std::int32_t column, bool keep)
{
    // An empty function tests false, so a column outside 0 to 20 leaves both the items and their
    // order alone.
    if (const Less less = ColumnKey(column))
        SortBy(column, less, keep);
}

void VListTrails::ReadFromDatabase(VIBDatabase& database, std::int32_t kind, std::wstring& localFolder,
                                   VProgressInterface* progress)
{
    if (progress != nullptr)
        progress->SetMessage(0, L"Получение списка проездов из базы");
    // The folder query and the readers all run inside this call, so a failure in one of them ends
    // the whole reading.
    ShowingErrors(nullptr,
                  [&]
                  {
                      // The string belongs to the caller, so a folder found once is reused by
                      // later calls without a query. Its transaction is over before a reader
                      // starts its own.
                      if (localFolder.empty())
                          localFolder = ReadLocalFolder(database);
                      WriteLog(LogLevelDebug, L"Чтение из базы описаний проездов");
                      if (kind == MainWayTrails)
                          ReadMainWays(database, localFolder, progress);
                      else if (kind == StationWayTrails)
                          ReadStationWays(database, localFolder, progress);
                  });
}

void VListTrails::ReadMainWays(VIBDatabase& database, const std::wstring& localFolder, VProgressInterface* progress)
{
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    const VIBTransactionGuard exit(database, transaction);
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction, MainWayListQuery.c_str(), rows);
    StartRowProgress(progress, rows.GetRowCount());
    // The rows of one ride follow no order: its items are found by file name part.
    std::unordered_map<std::wstring, Ptr> byName;
    // Items already in the list are entered too, so a ride read again adds roads to its item
    // instead of being listed twice. For equal names emplace keeps the first item.
    for (const Ptr& item : items)
        byName.emplace(item->File.GetName(), item);
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
    {
        // LocalFile returns the same name part whether or not the file was found, so the name is a
        // steady key for byName.
        const VFileName file = LocalFile(ReadText(rows, i, 0), localFolder);
        // A way outside every distance has no road.
        const VIBField& road = rows.GetField(i, L"road_code");
        const auto addRoad = [&road](VTrailDescription& item)
        {
            // The left joins keep a ride without a road as a row with a null code; it is listed
            // with no road added. The classic locale keeps the user's regional settings out of the
            // code's text.
            if (!road.IsNull())
                item.Roads.push_back(road.GetText(std::locale::classic()));
        };
        // Rows a with road 1, b with road 1 and a with road 17 give two items: a with roads 1 and
        // 17, and b with road 1. The remaining columns of a repeated row are not read.
        if (const auto known = byName.find(file.GetName()); known != byName.end())
        {
            addRoad(*known->second);
            continue;
        }
        auto item = boost::make_shared<VTrailDescription>();
        item->ReadMainWayRow(rows, i);
        // Set after the row is read, so the local name is the one that stays.
        item->File = file;
        addRoad(*item);
        // The list and byName share the item, so roads of later rows reach the listed record. It
        // is added only when filled, so a row that fails to read leaves no partial item.
        items.push_back(item);
        byName.emplace(file.GetName(), item);
        ShowRowProgress(progress, L"Главные пути: проезд %zu из %zu", i, rows.GetRowCount());
    }
}

void VListTrails::ReadStationWays(VIBDatabase& database, const std::wstring& localFolder, VProgressInterface* progress)
{
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    const VIBTransactionGuard exit(database, transaction);
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction, StationWayListQuery.c_str(), rows);
    StartRowProgress(progress, rows.GetRowCount());
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
    {
        auto item = boost::make_shared<VTrailDescription>();
        item->ReadStationWayRow(rows, i);
        item->File = LocalFile(ReadText(rows, i, 0), localFolder);
        // Uses the reader's open transaction, and comes before the item is added: a ride whose
        // counts fail is not listed.
        item->ReadStationCounts(database, transaction);
        items.push_back(item);
        ShowRowProgress(progress, L"Станционные пути: проезд %zu из %zu", i, rows.GetRowCount());
    }
}
