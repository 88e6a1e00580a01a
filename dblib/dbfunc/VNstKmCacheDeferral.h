#pragma once

// The cached starts of the non-standard kilometres (TPL_NST_KM.ABS_START) deferred for a run of writes in a
// transaction that the writer may not commit to switch their trigger off: kept by the trigger, every kilometre row
// written would sum the lengths of its period anew, so a run of rows would cost the square of their number. While
// the object lives the trigger leaves the cache alone (the context variable NST_KM_CACHE_DEFERRED of the
// transaction); the writer recomputes the ways it changed, in one pass each, before the object ends. A context
// variable outlives a rollback to a savepoint, so the deferral ends however the writer ends. A database without the
// one-pass recomputation keeps its cache row by row through the trigger, and nothing is deferred.

#include <cstdint>

class VIBDatabase;
struct VIBTransaction;

class VNstKmCacheDeferral
{
public:
    VNstKmCacheDeferral(VIBDatabase& database, VIBTransaction& transaction);
    // Ends the deferral that this object began (one begun by an outer writer stays); a failure is logged.
    ~VNstKmCacheDeferral();
    VNstKmCacheDeferral(const VNstKmCacheDeferral&) = delete;
    VNstKmCacheDeferral& operator=(const VNstKmCacheDeferral&) = delete;

    // The cached starts of every kilometre of the way (its ADM_WAY id), when the cache is deferred.
    void Recompute(std::int64_t wayId);

private:
    void Set(const char* value);

    VIBDatabase& database;
    VIBTransaction& transaction;
    // Whether the trigger leaves the cache to the writer, and whether this object told it so.
    bool deferred = false;
    bool began = false;
};
