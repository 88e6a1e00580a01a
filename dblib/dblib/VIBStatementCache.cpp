#include "dblib/dblib/VIBStatementCache.h"

#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBSqlda.h"
#include "dblib/dblib/VQueryStatistics.h"

VIBStatementCache::~VIBStatementCache()
{
    for (VEntry& entry : order)
        Drop(entry);
}

void VIBStatementCache::Drop(VEntry& entry)
{
    if (entry.handle == 0)
        return;
    VIBStatusVector status{};
    isc_dsql_free_statement(status, &entry.handle, DSQL_drop);
    entry.handle = 0;
}

isc_stmt_handle* VIBStatementCache::Find(VIBTransaction& transaction, const std::string& text)
{
    const auto found = byText.find(text);
    if (found != byText.end())
    {
        order.splice(order.begin(), order, found->second);
        return &order.front().handle;
    }
    if (!seenOnce.contains(text))
    {
        if (seenOrder.size() >= kCapacity)
        {
            seenOnce.erase(seenOrder.front());
            seenOrder.pop_front();
        }
        seenOnce.insert(text);
        seenOrder.push_back(text);
        return nullptr;
    }
    VEntry entry{text, 0};
    isc_dsql_allocate_statement(database.Status(), database.Handle(), &entry.handle);
    if (StatusFailed(database.Status()))
        STATUS_EXCEPTION(L"Не удалось выполнить запрос.", database.Status());
    try
    {
        VIBSqlda output(1);
        database.Prepare(transaction, &entry.handle, text.c_str(), output.Get());
    }
    catch (...)
    {
        Drop(entry);
        throw;
    }
    ++prepared;
    if (order.size() >= kCapacity)
    {
        Drop(order.back());
        byText.erase(order.back().text);
        order.pop_back();
    }
    order.push_front(std::move(entry));
    byText.emplace(text, order.begin());
    return &order.front().handle;
}

void VIBStatementCache::Execute(VIBTransaction& transaction, const std::string& text,
                                const std::vector<VIBField>& params)
{
    isc_stmt_handle* handle = Find(transaction, text);
    if (handle == nullptr)
    {
        database.ExecuteImmediateWithParams(transaction, text.c_str(), params);
        return;
    }
    VQueryTimer timer(text, transaction.handle);
    VIBSqlda input(static_cast<short>(params.size()));
    input->sqld = input->sqln;
    for (size_t i = 0; i < params.size(); ++i)
        input->sqlvar[i] = params[i].Entry();
    database.ExecutePrepared(transaction, handle, input.Get());
}
