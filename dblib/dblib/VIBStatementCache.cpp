/*
 * Keeps a transaction's prepared statements in a list ordered by last use, with a hash map from
 * SQL text to list node. Execute and Query both go through Find, which looks here, then among the
 * connection's kept statements, and only then prepares. Entries move between caches by list
 * splicing, so a handle has one owner at a time and the iterators in the maps stay valid. An
 * entry's destruction does not free its handle; Drop does, so a removed entry must be dropped,
 * spliced into another cache or handed to a caller.
 */
#include "dblib/dblib/VIBStatementCache.h"

#include "dblib/dblib/ReadOnlyEscapes.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBSqlda.h"
#include "dblib/dblib/VQueryStatistics.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <algorithm>
#include <cctype>

namespace
{
// Whether the server describes the prepared statement as one that runs as a procedure does: its output is one row
// that the execution itself gives.
bool IsSingleton(VIBDatabase& database, isc_stmt_handle* statement)
{
    const char items[] = {isc_info_sql_stmt_type};
    char reply[8] = {};
    database.SendWithoutRoundTrip(
        database.Status(),
        [&] { return isc_dsql_sql_info(database.Status(), statement, sizeof(items), items, sizeof(reply), reply); });
    if (StatusFailed(database.Status()))
        STATUS_EXCEPTION(L"Не удалось выполнить запрос.", database.Status());
    // The reply is the item byte, a two-byte length, then the value: with a four-byte value the
    // type is read from reply[3] to reply[6]. A reply that does not open with the item asked for
    // counts as no singleton.
    if (reply[0] != isc_info_sql_stmt_type)
        return false;
    const short length = static_cast<short>(isc_vax_integer(reply + 1, 2));
    return length > 0 && length <= 4 && isc_vax_integer(reply + 3, length) == isc_info_sql_stmt_exec_procedure;
}

// Whether the text updates or deletes (not "update or insert", which always gives its row): the one row of such a
// singleton is there only when the statement found a row to change.
bool MayFindNone(const std::string& text)
{
    // Collects at most 16 characters in lower case, leading white space skipped and each later run
    // of it made one blank: "  UPDATE\n  OR INSERT" becomes "update or insert", which the second
    // test excludes.
    std::string head;
    for (const char c : text)
    {
        if (head.size() >= 16)
            break;
        if (!std::isspace(static_cast<unsigned char>(c)) || (!head.empty() && head.back() != ' '))
            head += std::isspace(static_cast<unsigned char>(c)) ? ' ' : static_cast<char>(std::tolower(c));
    }
    return (head.starts_with("update ") && !head.starts_with("update or ")) || head.starts_with("delete ");
}

// The text in upper case, as the engine names its tables.
std::string Upper(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}
} // namespace

VIBStatementCache::~VIBStatementCache()
{
    for (VEntry& entry : order)
        Drop(entry);
}

void VIBStatementCache::Drop(VEntry& entry)
{
    // A zero handle means there is nothing to free, and zeroing it below makes a second Drop
    // harmless. The outcome goes to a local status vector and is not checked, so a destructor or a
    // catch block can call this without a new error being raised.
    if (entry.handle == 0)
        return;
    VIBStatusVector status{};
    database.Release(status, [&] { return isc_dsql_free_statement(status, &entry.handle, DSQL_drop); });
    entry.handle = 0;
}

VIBStatementCache::VEntry* VIBStatementCache::Find(VIBTransaction& transaction, const std::string& text, bool query,
                                                   VFirstExecution first)
{
    auto found = byText.find(text);
    std::uint64_t renewals = 0;
    if (found == byText.end())
    {
        // The count of renewals is taken before the preparation, so a renewal that comes after it
        // counts as later than the plan. The call may also put the statement or its seen-once note
        // into this cache, hence the second lookup.
        renewals = database.TakeKeptStatement(*this, text);
        found = byText.find(text);
    }
    if (found != byText.end())
    {
        order.splice(order.begin(), order, found->second);
        return &order.front();
    }
    // With Direct, the first call notes the text and returns null, the second prepares it, and the
    // third finds it. A note brought over from the kept statements counts as the first call.
    if (first == VFirstExecution::Direct && !seenOnce.contains(text))
    {
        NoteSeenOnce(text);
        return nullptr;
    }
    VEntry entry{text, 0, nullptr};
    entry.renewals = renewals;
    database.AllocStatement(&entry.handle);
    try
    {
        auto output = std::make_unique<VIBSqlda>(1);
        database.Prepare(transaction, &entry.handle, text.c_str(), output->Get());
        // The first area has room for one column. A query of five gives sqld 5 against sqln 1, so
        // an area for five is made and the output described again; a second preparation is not
        // needed.
        if (query && (*output)->sqld > (*output)->sqln)
        {
            output = std::make_unique<VIBSqlda>((*output)->sqld);
            database.DescribeOutput(&entry.handle, output->Get());
        }
        if (query)
        {
            entry.output = std::move(output);
            entry.singleton = IsSingleton(database, &entry.handle);
            entry.mayFindNone = entry.singleton && MayFindNone(text);
            entry.mayWrite = MayWrite(text);
        }
    }
    catch (...)
    {
        Drop(entry);
        throw;
    }
    ++prepared;
    // Room is made only after the preparation succeeded, so a text that fails pushes nothing out.
    // The map's key is read from the last entry, so it is erased before the entry goes.
    if (order.size() >= kCapacity)
    {
        Drop(order.back());
        byText.erase(order.back().text);
        order.pop_back();
    }
    order.push_front(std::move(entry));
    byText.emplace(text, order.begin());
    return &order.front();
}

void VIBStatementCache::NoteSeenOnce(const std::string& text)
{
    // The set answers lookups and the queue gives the age, so both must hold the same texts.
    // Callers check that the text is not noted yet: a duplicate in the queue would erase its note
    // too early. A note outlives the preparation, so a statement pushed out meanwhile is prepared
    // again at once.
    if (seenOrder.size() >= kCapacity)
    {
        seenOnce.erase(seenOrder.front());
        seenOrder.pop_front();
    }
    seenOnce.insert(text);
    seenOrder.push_back(text);
}

bool VIBStatementCache::PlannedBeforeARenewal(const VEntry& entry,
                                              const std::unordered_map<std::string, std::uint64_t>& renewedAt)
{
    // An entry prepared after 3 renewals already knows renewal 3 and is outdated by renewal 4.
    const auto renewedSince = [&entry](const auto& renewed) { return renewed.second > entry.renewals; };
    if (std::none_of(renewedAt.begin(), renewedAt.end(), renewedSince))
        return false;
    const std::string upper = Upper(entry.text);
    // The name is sought as a plain substring, so a table ORDERS also matches a text that names
    // only ORDERS_LOG. Such a match costs one more preparation, never a stale plan.
    return std::any_of(renewedAt.begin(), renewedAt.end(),
                       [&upper, &renewedSince](const auto& renewed)
                       { return renewedSince(renewed) && upper.find(renewed.first) != std::string::npos; });
}

void VIBStatementCache::Adopt(VIBStatementCache& ended, const std::unordered_map<std::string, std::uint64_t>& renewedAt)
{
    // From the one used longest ago, each put first, so that the order of use stays. Past the bound, the kept
    // statement used longest ago makes room (every one of the ended transaction's was used since): it goes with
    // those that ended drops.
    std::list<VEntry> pushedOut;
    for (auto entry = ended.order.end(); entry != ended.order.begin();)
    {
        --entry;
        if (byText.contains(entry->text) || PlannedBeforeARenewal(*entry, renewedAt))
            continue;
        // Stepping past the node before it is spliced away keeps the iterator in ended's list; the
        // next decrement then reaches the node before the moved one.
        const auto moved = entry++;
        ended.byText.erase(moved->text);
        order.splice(order.begin(), ended.order, moved);
        byText.emplace(order.front().text, order.begin());
        if (order.size() > kCapacity)
        {
            byText.erase(order.back().text);
            pushedOut.splice(pushedOut.end(), order, std::prev(order.end()));
        }
    }
    // Joined only after the loop: put at the end of ended's list earlier, they would be met by the
    // backward walk and adopted again. They are not entered in ended's map, as they only wait
    // there to be dropped.
    ended.order.splice(ended.order.end(), pushedOut);
    for (const std::string& text : ended.seenOrder)
        if (!seenOnce.contains(text) && !byText.contains(text))
            NoteSeenOnce(text);
}

void VIBStatementCache::TakeFrom(VIBStatementCache& kept, const std::string& text)
{
    if (const auto found = kept.byText.find(text); found != kept.byText.end())
    {
        order.splice(order.begin(), kept.order, found->second);
        kept.byText.erase(found);
        byText.emplace(text, order.begin());
        return;
    }
    // The note is copied, and kept retains its own.
    if (kept.seenOnce.contains(text) && !seenOnce.contains(text))
        NoteSeenOnce(text);
}

isc_stmt_handle VIBStatementCache::Hand(const std::string& text, std::uint64_t& renewals)
{
    const auto found = byText.find(text);
    if (found == byText.end())
        return 0;
    const isc_stmt_handle handle = found->second->handle;
    renewals = found->second->renewals;
    // Erasing the node frees the entry but not the handle, which is why it and the renewals are
    // read first. Where the text is missing, renewals is left untouched.
    order.erase(found->second);
    byText.erase(found);
    return handle;
}

bool VIBStatementCache::TakeIn(const std::string& text, isc_stmt_handle handle, std::uint64_t renewals,
                               const std::unordered_map<std::string, std::uint64_t>& renewedAt,
                               VIBStatementCache& pushedOut)
{
    VEntry entry{text, handle, nullptr};
    entry.renewals = renewals;
    // Both refusals come before anything is changed, so on false the handle is still the caller's
    // and no statement has been pushed out.
    if (byText.contains(text) || PlannedBeforeARenewal(entry, renewedAt))
        return false;
    if (order.size() >= kCapacity)
    {
        byText.erase(order.back().text);
        pushedOut.order.splice(pushedOut.order.end(), order, std::prev(order.end()));
    }
    order.push_front(std::move(entry));
    byText.emplace(text, order.begin());
    return true;
}

void VIBStatementCache::GiveUpNaming(const std::vector<std::string>& tables, VIBStatementCache& dropped)
{
    for (auto entry = order.begin(); entry != order.end();)
    {
        const std::string upper = Upper(entry->text);
        // The successor is taken first, since after the splice the node's next neighbour belongs
        // to dropped's list.
        const auto next = std::next(entry);
        if (std::any_of(tables.begin(), tables.end(),
                        [&upper](const std::string& table) { return upper.find(table) != std::string::npos; }))
        {
            byText.erase(entry->text);
            dropped.order.splice(dropped.order.end(), order, entry);
        }
        entry = next;
    }
}

void VIBStatementCache::Execute(VIBTransaction& transaction, const std::string& text,
                                const std::vector<VIBField>& params, VFirstExecution first)
{
    VEntry* entry = Find(transaction, text, false, first);
    if (entry == nullptr)
    {
        database.ExecuteImmediateWithParams(transaction, text.c_str(), params);
        return;
    }
    VQueryTimer timer(text, transaction.handle);
    VIBSqlda input(static_cast<short>(params.size()));
    input->sqld = input->sqln;
    // An XSQLVAR points to its value instead of containing it, so params must stay alive and
    // unchanged until ExecutePrepared returns.
    for (size_t i = 0; i < params.size(); ++i)
        input->sqlvar[i] = params[i].Entry();
    database.ExecutePrepared(transaction, &entry->handle, input.Get());
}

VIBStatementCache::VQuery VIBStatementCache::Query(VIBTransaction& transaction, const std::string& text)
{
    // With Prepared, Find never returns null. The output area is missing when the text came in
    // through Execute or TakeIn, so a text used as a statement without rows cannot then be run as
    // a query from the same entry.
    VEntry* entry = Find(transaction, text, true, VFirstExecution::Prepared);
    if (!entry->output)
        throw VSIMPLE_EXCEPTION(L"Запрос не возвращает строк.", StringToWString(text));
    // The pointers lead into the list node and its area: reordering leaves them valid, but
    // removing the entry does not.
    return {&entry->handle, entry->output->Get(), entry->singleton, entry->mayFindNone, entry->mayWrite};
}
