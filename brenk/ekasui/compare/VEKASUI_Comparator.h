#pragma once

// The comparison of the track database with a folder of EKASUI files: the kinds of data (entities) that can be
// compared, each with its comparison function, the connection parameters from which every function opens a
// connection of its own (the editor's server and database, the application account of the installation's
// settings), the scope chosen in the dialog, and a pool of worker threads that take the chosen entities one by one.
// Each worker reports through a slot of its own; the differences of all workers gather in one collection. The
// workers are joinable threads: the destructor asks them to stop and joins them, so the comparator outlives every
// thread that uses it.

#include "brenk/ekasui/VEkasuiEntityContext.h"
#include "brenk/ekasui/compare/VNstKmDifferences.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

class VIBDatabase;

// Which directions and ways a comparison takes (the scope choice of the dialog).
struct VComparisonScope
{
    VEkasuiFilter filter = VEkasuiFilter::All;
    std::wstring direction;
    std::wstring way;
    // ADM_DIRECTION.code to enu_dir_type_id: kind 0 is a main direction, a kind above 0 a station or park. A direction
    // of unknown kind is neither main nor station.
    std::map<std::wstring, std::int16_t> directionTypes;

    bool Takes(const std::wstring& directionCode, const std::wstring& wayCode) const;
};

// What a worker needs to connect: copies taken under the comparator's parameter mutex.
struct VComparisonConnection
{
    // Empty for a database opened by path alone, which each worker opens through the embedded engine too.
    std::string server;
    std::string path;
    std::string user;
    std::string password;
    std::wstring folder;
};

class VEKASUI_Comparator
{
public:
    struct VWorkerSlot
    {
        std::atomic<std::int32_t> position{0};
        std::atomic<std::int32_t> total{0};
        // 0 not started, 1 preparing, 2 comparing, 3 finished; with the status text under the slot mutex.
        std::mutex mutex;
        std::int32_t stage = 0;
        std::wstring status;
        // Set by the worker as its last access to the slot and the comparator, after success and after failure.
        std::atomic<bool> done{false};

        void SetStage(std::int32_t stage, const std::wstring& status = {});
        std::wstring Status();
    };
    using VCompareFunction = std::function<void(VEKASUI_Comparator&, VWorkerSlot&, std::stop_token)>;

    // Takes the server (a "localhost" becomes "127.0.0.1"; none for an embedded connection) and the database path of
    // the editor's connection.
    VEKASUI_Comparator(const VIBDatabase& database, const std::string& user, const std::string& password,
                       const std::wstring& folder);
    ~VEKASUI_Comparator();
    VEKASUI_Comparator(const VEKASUI_Comparator&) = delete;
    VEKASUI_Comparator& operator=(const VEKASUI_Comparator&) = delete;

    // The entity names by entity number, from 0 without gaps: the dialog's check list.
    const std::map<std::int32_t, std::wstring>& Entities() const { return entities; }
    // Starts the comparison of the entities (not empty) in the scope; once per comparator. Returns the number of
    // workers: one per entity, at most the hardware threads less one, at least one.
    std::size_t StartComparison(std::set<std::int32_t> chosen, const VComparisonScope& scope);
    // Every worker has ended.
    bool IsFinished() const;
    // Asks the workers to stop; they end at their next check and add nothing more.
    void Cancel();

    VComparisonConnection Connection() const;
    const VComparisonScope& Scope() const { return scope; }
    std::size_t WorkerCount() const { return slots.size(); }
    VWorkerSlot& Slot(std::size_t worker) { return *slots.at(worker); }

    // The differences found; read once IsFinished is true. Workers add through AddDifferences.
    const VNstKmDifferences& Differences() const { return differences; }
    void AddDifferences(const std::function<void(VNstKmDifferences&)>& add);

    // Why a comparison could not be made (a file missing or unreadable, no connection, an unknown road, an error of
    // a worker): logged at error level and kept in their order. A comparison with failures has no result.
    void AddFailure(const std::wstring& message);
    std::vector<std::wstring> Failures() const;

    // Replaces the comparison function of an entity (the tests' failing worker).
    void SetComparisonFunction(std::int32_t entity, VCompareFunction function);

private:
    // The body of each worker thread: the entities of the queue one by one, under the one guard that logs what
    // escapes a comparison function and always sets the slot's done flag.
    void RunWorker(VWorkerSlot& slot, std::stop_token stop);
    bool NextEntity(std::int32_t& entity);

    std::map<std::int32_t, std::wstring> entities;
    std::map<std::int32_t, VCompareFunction> functions;
    mutable std::mutex parameterMutex;
    VComparisonConnection connection;
    VComparisonScope scope;
    std::mutex queueMutex;
    std::deque<std::int32_t> queue;
    std::mutex differencesMutex;
    VNstKmDifferences differences;
    mutable std::mutex failuresMutex;
    std::vector<std::wstring> failures;
    std::vector<std::unique_ptr<VWorkerSlot>> slots;
    std::vector<std::jthread> workers;
};
