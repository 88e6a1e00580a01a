// The transfer of the profile marking from the reference rides of the way in a scratch suite database.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <memory>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/profile/VProfileMarkList.h"
#include "grlib/actions/VProfileActions.h"
#include "grlib/actions/tests/TestUi.h"

using testkit::VSyntheticRide;

// Adds reference rides to the database of the base fixture and gives each test its own folder and
// ride file. The database rows are shared by the tests, while the marks they save are not.
class ProfileTransferActionDb : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        VCalcOptions::SetInitialized();
        // SetUp runs before every test, but the rows must go in once per program run: a second
        // pass would insert ride 201 and its elements again.
        static bool added = false;
        if (!added)
        {
            added = true;
            Exec("insert into msr_trail (id, adm_way_id, date_trail, start_abs, end_abs, reference_file) "
                 "values (201, 1, '2024-01-01', 0, 10000, 1)");
            for (const char* values : {"(201, 1000, 'прямая')", "(201, 1003, 'прямая')", "(201, 6000, 'кривая')"})
                Exec(std::string("insert into msr_profile_elem (msr_trail_id, start_abs, type_elem) values ") + values);
        }
        // The database object belongs to the base fixture, so the deleter does nothing; an
        // ordinary one would delete an object this pointer does not own.
        database = boost::shared_ptr<VIBDatabase>(&db, [](VIBDatabase*) {});
    }

    std::shared_ptr<VDataSet> Open(std::uint32_t directionCode, VFileOpenMode mode)
    {
        // Must be set before Write, as the file is written only once. On a later call the existing
        // file keeps the code it was written with.
        ride.directionCode = directionCode;
        // Without this test a second Open would write the ride anew and lose the marks just saved.
        if (!std::filesystem::exists(path))
            ride.Write(path);
        auto data = std::make_shared<VDataSet>();
        EXPECT_TRUE(data->Open(platform::ToWide(path), mode)) << data->GetLastError();
        EXPECT_TRUE(data->Load(PRM_ABS_COORD));
        VParameter& profile = data->GetParameter(PRM_PROFILE);
        profile.Create(ride.GetFrameCount(), 0, 0.0f);
        profile.loaded = true;
        EXPECT_TRUE(data->Load(PRM_PROFILE));
        return data;
    }

    TempFolder folder;
    std::filesystem::path path = folder.Path() / testkit::RideFileName;
    VSyntheticRide ride;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VRecordingProgressDialog> progress = std::make_shared<VRecordingProgressDialog>();
};

TEST_F(ProfileTransferActionDb, TheMarksOfTheReferenceRidesAreSavedWithTheRide)
{
    auto data = Open(12345, VFileOpenMode::ReadWrite);
    VTransferMeasuredProfileAction transfer(data, database, progress);
    ASSERT_TRUE(transfer.NeedsConfirmation());
    transfer.Execute();
    EXPECT_EQ(progress->open, 0);
    ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    data.reset();

    // Attaches to the file saved above; the marks are loaded from it and not taken from memory.
    auto read = Open(12345, VFileOpenMode::Read);
    ASSERT_TRUE(read->Load(PRM_PROF_MARKS)) << read->GetLastError();
    std::vector<double> coords;
    for (const VProfileMark& mark : read->GetProfileMarkList().GetRecords())
        coords.push_back(mark.x);
    // 1003 m lies within 5 m of 1000 m.
    EXPECT_EQ(coords, (std::vector<double>{1000, 6000}));
}

TEST_F(ProfileTransferActionDb, AWayWithoutReferenceRidesKeepsTheMarks)
{
    // No reference ride is found for this direction code, unlike 12345 in the test above.
    auto data = Open(54321, VFileOpenMode::Read);
    VProfileMarkList& marks = data->GetProfileMarkList();
    marks.Add({ride.GetFrame(2000), 2000, 0, false});
    marks.loaded = true;
    VTransferMeasuredProfileAction transfer(data, database, progress);
    // The action has to fail before it clears the list, or the mark at 2000 m would be lost.
    EXPECT_THROW(transfer.Execute(), VSimpleException);
    ASSERT_EQ(marks.GetCount(), 1u);
    EXPECT_EQ(marks.GetItem(0).x, 2000);
    // A missing database or progress dialog is refused in the constructor, before anything can be
    // executed.
    EXPECT_THROW(VTransferMeasuredProfileAction(data, nullptr, progress), std::runtime_error);
    EXPECT_THROW(VTransferMeasuredProfileAction(data, database, nullptr), std::runtime_error);
}
