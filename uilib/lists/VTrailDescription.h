#pragma once

// One ride registered in the database: a main-way ride (MSR_TRAIL) or a station-way ride (STW_TRAIL).

#include "baselib/folders/VFileName.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VIBDataHandlerParameter;
class VIBDatabase;
struct VIBTransaction;

// The kinds of registered rides a read asks for; any other value reads none.
enum VTrailKind : std::int32_t
{
    MainWayTrails = 0,
    StationWayTrails = 1,
};

// The columns of a main-way ride (MSR_TRAIL t with ADM_WAY w and ADM_DIRECTION d) and of a station-way ride
// (STW_TRAIL st with STW_WAY w, STW_PARK p and ADM_STATION s), in the select lists of both reads.
extern const char* const MainWayColumns;
extern const char* const StationWayColumns;
// Their from clauses; a ride whose way or station has gone from the places is still read, its place columns empty.
extern const char* const MainWayFrom;
extern const char* const StationWayFrom;

struct VTrailDescription
{
    // Fresh fields, then the ride of the file name part of `file` read from the database (main way for kind
    // 0, station way for 1, nothing for another kind). Database failures are shown to the user; the fields read
    // so far stay.
    void ReadFromDatabase(const VFileName& file, const boost::shared_ptr<VIBDatabase>& database, std::int32_t kind);

    // The readers shared with the list of registered rides (VListTrails). The main-way and station-way fields of
    // a row of MainWayColumns / StationWayColumns, the file left alone.
    void ReadMainWayRow(const VIBDataHandlerParameter& rows, std::size_t row);
    void ReadStationWayRow(const VIBDataHandlerParameter& rows, std::size_t row);
    // The full curves and the bound operator marks of the station ride of the file name part of File.
    void ReadStationCounts(VIBDatabase& database, VIBTransaction& transaction);

    bool IsStation = false;
    std::int64_t Id = 0;
    std::int32_t TypeOfTrail = -1;
    // The ride file in the local folder, or its bare name when it is not there.
    VFileName File;
    std::wstring Nvps;
    VDateTime DateTrail;
    VDateTime DateComp;
    VWaySection Section;
    std::wstring DirCode;
    std::wstring WayCode;
    std::wstring StCode;
    std::wstring StName;
    std::wstring Park;
    std::vector<std::wstring> Roads;
    std::int32_t CrvCount = 0;
    bool CrvOptics = false;
    std::int32_t PaspCount = 0;
    std::int32_t OtstCount = 0;
    std::int32_t Tsp515Id = 0;
    std::int32_t StatCount = 0;
    std::int32_t ZazCount = 0;
    std::int32_t ProfCount = 0;
    std::int32_t JagUskorCount = 0;
    std::int32_t PlanSpdCount = 0;
    std::int32_t PrNgrCount = 0;
    std::int32_t AttachToKnown = 0;
    std::int32_t AttachCount = 0;
    std::int32_t WayMarkerCount = 0;
    bool ReferenceFile = false;
    std::int32_t DirTypeId = -1;
    std::int32_t CrvInstructionId = 0;
    std::int32_t RailGapPicCount = 0;
};
