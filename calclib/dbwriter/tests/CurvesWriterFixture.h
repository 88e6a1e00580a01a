#pragma once

// A synthetic ride with its passport curves (or the curves a test gives) marked, in the scratch suite database
// of the ride writer tests.

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "calclib/options/VCalcOptions.h"

namespace
{
// Marks the ride file's passport curves (or the curves given) as curves and as model curves, with the options
// text given; the file is returned.
inline VFileName MarkRideCurves(const VFileName& file, const std::wstring& options = L"",
                                std::vector<testkit::VSyntheticCurve> marked = {})
{
    VSyntheticRide ride;
    if (marked.empty())
        marked = ride.GetCurves();
    VDataSet data;
    EXPECT_TRUE(data.Open(file.GetFullName(), VFileOpenMode::Read)) << WStringToString(data.GetLastError());
    EXPECT_TRUE(data.Load(PRM_ABS_COORD));
    testkit::MarkPassportCurves(data, ride, marked);
    data.MarkChanged(PRM_CURVE_MARKS);
    data.MarkChanged(PRM_MODEL_CURVES);
    if (!options.empty())
    {
        data.GetOptionsText().text = options;
        data.MarkChanged(PRM_OPTIONS);
    }
    EXPECT_TRUE(data.Save(L"")) << WStringToString(data.GetLastError());
    return file;
}

class CurvesWriter : public DbWriter
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DbWriter::SetUp());
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
    }

    // The ride of the fixture with both passport curves (or the curves given) marked, as curves and as model
    // curves.
    VFileName WriteMarkedRide(const std::string& name, const std::wstring& options = L"",
                              std::vector<testkit::VSyntheticCurve> marked = {})
    {
        return MarkRideCurves(WriteRide(name), options, std::move(marked));
    }

    // The curve rows of a curve table whose element row belongs to the ride of the file name and that meet the
    // condition on the curve row c.
    std::int64_t Pictures(const std::string& curves, const std::string& elements, const std::string& condition,
                          const std::wstring& name)
    {
        return Count("select count(*) from " + curves + " c join " + elements + " e on c." + elements +
                         "_id = e.id join msr_trail r on e.msr_trail_id = r.id where r.filename = ? and " + condition,
                     name);
    }

    // The ride with its a-priori data from the database, as the main-way writer prepares it.
    std::shared_ptr<VDataSet> OpenRide(const VFileName& file)
    {
        auto ride = std::make_shared<VDataSet>();
        EXPECT_TRUE(ride->Open(file.GetFullName(), VFileOpenMode::Read));
        EXPECT_TRUE(ride->GetAprinfo().LoadDirectionWay(*db, ride->GetDirectionCodeText(), ride->GetWayName(),
                                                        ride->GetRideBounds(), ride->GetRideDate()));
        return ride;
    }

    // Rows of a table below the ride's curves of the kind's tables.
    std::int64_t CurveRows(const std::string& curves, const std::string& elements, const std::wstring& name)
    {
        return Count("select count(*) from " + curves + " c join " + elements + " e on c." + elements +
                         "_id = e.id join msr_trail r on e.msr_trail_id = r.id where r.filename = ?",
                     name);
    }
    std::int64_t BelowCurves(const std::string& table, const std::wstring& name)
    {
        return Count("select count(*) from " + table +
                         " t join msr_curve c on t.msr_curve_id = c.id join msr_plan_elem e on "
                         "c.msr_plan_elem_id = e.id join msr_trail r on e.msr_trail_id = r.id where r.filename = ?",
                     name);
    }
};
} // namespace
