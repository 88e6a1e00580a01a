#pragma once

// The suite database of the real server with the test passport (direction 12345, way 1), the repairs each test
// adds on that way, and test-kit rides over it written into a data folder and registered through the ride writer.

#include <cstdint>
#include <filesystem>
#include <string>

#include <boost/shared_ptr.hpp>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/time/VDateTime.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

class RepairDb : public AprinfoDb
{
protected:
    void SetUp() override;

    // A repair of way 1 over [startKm km startM m, endKm km endM m] with works from start to end (days); its id.
    std::int32_t AddRepair(const VDateTime& start, const VDateTime& end, std::int32_t startKm, float startM,
                           std::int32_t endKm, float endM, std::int32_t wayId = 1);
    // One project speed of the repair: what makes it ready for evaluation with a ride after it.
    void AddProjectSpeed(std::int32_t repairId);
    // The test-kit ride of the name in the data folder: direction 12345, way 1, kilometres 1 to 10, ridden at
    // the time; its path.
    std::filesystem::path WriteRide(const std::string& name, const VDateTime& date);
    // The ride file entered into msr_trail by the ride writer; its id there.
    std::int64_t RegisterRide(const std::filesystem::path& file);
    // A stored evaluation of the repair on the two registered rides, made on the date.
    void AddEstimate(std::int32_t repairId, std::int64_t before, std::int64_t after, const std::string& date);
    std::int64_t Number(const std::string& sql);

    // The shared connection the windows take.
    boost::shared_ptr<VIBDatabase> shared;
    TempFolder rides;
};
