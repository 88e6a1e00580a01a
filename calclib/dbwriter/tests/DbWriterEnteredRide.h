#pragma once

// A ride registered in msr_trail and loaded as the main-way writer loads it before its steps, for tests that
// run one table writer over records they fill.

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "dblib/dblib/VIBTransactionGuard.h"

struct VEnteredRide
{
    std::shared_ptr<VDataSet> data = std::make_shared<VDataSet>();
    std::int64_t trailId = 0;
};

inline VEnteredRide EnterRide(const boost::shared_ptr<VIBDatabase>& db, const VFileName& file)
{
    VEnteredRide ride;
    EXPECT_TRUE(ride.data->Open(file.GetFullName(), VFileOpenMode::Read));
    EXPECT_TRUE(ride.data->Load(PRM_ABS_COORD));
    VIBTransaction transaction;
    VIBTransactionGuard scope(*db, db->StartTransaction(transaction));
    EXPECT_EQ(RegisterRideInDatabase(db, transaction, ride.data), L"");
    ride.trailId = FindRideTrailId(db, transaction, VFileName(ride.data->GetFileName()));
    scope.Commit();
    EXPECT_TRUE(ride.data->GetAprinfo().LoadDirectionWay(*db, ride.data->GetDirectionCodeText(),
                                                         ride.data->GetWayName(), ride.data->GetRideBounds(),
                                                         ride.data->GetRideDate()));
    return ride;
}

// Runs one writer in a transaction of its own and commits what it wrote.
template <class Writer> std::wstring RunWriter(const boost::shared_ptr<VIBDatabase>& db, Writer writer)
{
    VIBTransaction transaction;
    VIBTransactionGuard scope(*db, db->StartTransaction(transaction));
    const std::wstring result = writer(transaction);
    scope.Commit();
    return result;
}
