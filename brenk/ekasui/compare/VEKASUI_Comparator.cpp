/*
 * Runs the chosen comparisons on worker threads and gathers their differences and failures for the
 * owner. StartComparison stores the scope, fills a queue and starts the workers; each one takes
 * entity numbers from the queue, looks up the function for the number and calls it with the
 * comparator, its slot and a stop token. Queue, connection, differences and failures have a mutex
 * each, while the scope is written before the first thread starts and then only read. The owner
 * polls IsFinished and reads the differences afterwards.
 */
#include "brenk/ekasui/compare/VEKASUI_Comparator.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "brenk/ekasui/compare/CompareNstKm.h"
#include "dblib/dblib/VIBDatabase.h"

#include <algorithm>

bool VComparisonScope::Takes(const std::wstring& directionCode, const std::wstring& wayCode) const
{
    // When the filter gives no answer for a direction, the way is left out.
    return EkasuiFilterTakes(filter, direction, way, directionTypes, directionCode, wayCode).value_or(false);
}

void VEKASUI_Comparator::VWorkerSlot::SetStage(std::int32_t next, const std::wstring& text)
{
    const std::lock_guard lock(mutex);
    stage = next;
    // An empty text changes the stage and keeps the last status on display.
    if (!text.empty())
        status = text;
}

std::wstring VEKASUI_Comparator::VWorkerSlot::Status()
{
    // The copy is made under the lock, because a worker may replace the text while the dialog asks
    // for it.
    const std::lock_guard lock(mutex);
    return status;
}

VEKASUI_Comparator::VEKASUI_Comparator(const VIBDatabase& database, const std::string& user,
                                       const std::string& password, const std::wstring& folder)
    : entities{{0, L"Нестандартные километры"}}, functions{{0, CompareNstKm}}
{
    connection.server = database.GetServer() == "localhost" ? "127.0.0.1" : database.GetServer();
    connection.path = database.GetPath();
    connection.user = user;
    connection.password = password;
    connection.folder = folder;
}

VEKASUI_Comparator::~VEKASUI_Comparator()
{
    // All workers are asked before the first is joined, so they wind down side by side; a
    // jthread's own destructor would ask and join them one after another.
    Cancel();
    workers.clear();
}

std::size_t VEKASUI_Comparator::StartComparison(std::set<std::int32_t> chosen, const VComparisonScope& chosenScope)
{
    scope = chosenScope;
    queue.assign(chosen.begin(), chosen.end());
    const std::size_t hardware = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 for unknown, and then only the number of entities limits
    // the workers. With 8 threads and 3 entities the bound is min(7, 3) = 3; with 1 thread it is
    // 0, which the next line raises to 1.
    const std::size_t bound = hardware == 0 ? chosen.size() : std::min<std::size_t>(hardware - 1, chosen.size());
    const std::size_t count = std::max<std::size_t>(1, bound);
    slots.clear();
    // All slots exist before the first thread starts, and each lives behind a pointer, so the
    // reference a worker holds does not move.
    for (std::size_t i = 0; i < count; ++i)
        slots.push_back(std::make_unique<VWorkerSlot>());
    for (std::size_t i = 0; i < count; ++i)
        try
        {
            workers.emplace_back([this, i](std::stop_token stop) { RunWorker(*slots[i], stop); });
        }
        catch (...)
        {
            // The slots without a worker are done, so that the comparison still finishes with the started ones.
            for (std::size_t rest = i; rest < count; ++rest)
                slots[rest]->done = true;
            throw;
        }
    return count;
}

bool VEKASUI_Comparator::IsFinished() const
{
    // Without slots this is true, so a comparator that was never started counts as finished.
    return std::all_of(slots.begin(), slots.end(), [](const auto& slot) { return slot->done.load(); });
}

void VEKASUI_Comparator::Cancel()
{
    for (std::jthread& worker : workers)
        worker.request_stop();
}

VComparisonConnection VEKASUI_Comparator::Connection() const
{
    const std::lock_guard lock(parameterMutex);
    return connection;
}

void VEKASUI_Comparator::AddDifferences(const std::function<void(VNstKmDifferences&)>& add)
{
    const std::lock_guard lock(differencesMutex);
    // The callback runs while the mutex is held, so it should be brief and must not call
    // AddDifferences again, which would lock the same mutex twice.
    add(differences);
}

void VEKASUI_Comparator::AddFailure(const std::wstring& message)
{
    VLogStream(LogLevelError) << message;
    const std::lock_guard lock(failuresMutex);
    failures.push_back(message);
}

std::vector<std::wstring> VEKASUI_Comparator::Failures() const
{
    const std::lock_guard lock(failuresMutex);
    return failures;
}

void VEKASUI_Comparator::SetComparisonFunction(std::int32_t entity, VCompareFunction function)
{
    // at() throws std::out_of_range for an unknown number, so a function can be replaced here but
    // not added.
    functions.at(entity) = std::move(function);
}

bool VEKASUI_Comparator::NextEntity(std::int32_t& entity)
{
    // Testing and removing happen under one lock, so no two workers get the same entry.
    const std::lock_guard lock(queueMutex);
    if (queue.empty())
        return false;
    entity = queue.front();
    queue.pop_front();
    return true;
}

void VEKASUI_Comparator::RunWorker(VWorkerSlot& slot, std::stop_token stop)
{
    try
    {
        std::int32_t entity = 0;
        while (!stop.stop_requested() && NextEntity(entity))
        {
            const auto function = functions.find(entity);
            if (function == functions.end())
            {
                VLogStream(LogLevelError) << L"Не удалось запустить поток импорта";
                break;
            }
            function->second(*this, slot, stop);
        }
    }
    catch (...)
    {
        // An exception leaving a thread's body would end the program, so it is recorded as a
        // failure that the owner can show.
        AddFailure(L"Сравнение БПД: " + CurrentExceptionText(VErrorText::FullText, L"неизвестная ошибка"));
    }
    // Set after the failure is recorded, because the owner may read the results as soon as every
    // slot is done.
    slot.done = true;
}
