// The passport-object and station-way providers over test-kit rides and the suite's database with the test
// passport (way 1 of direction 12345; absolute coordinates 1000 * km + m, 99 m more after km 5; a switch "3" at
// 7199, the station axis of Купавна at 7599, a crossing over 9199 .. 9219, a bridge over 3000 .. 3150; the
// station ride "ride.s4f" of way 3 of park "Парк А" with its end marks at 0 and 1000).

#include "baselib/platform/WidePaths.h"
#include "grlib/providers/VMainWayObjectData.h"
#include "grlib/providers/VStationAxisDistancesData.h"
#include "grlib/providers/VStationOperatorMarkData.h"
#include "grlib/providers/VStationWayKmData.h"
#include "grlib/providers/VStationWayObjectData.h"

#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "dblib/dblib/tests/VRefusedTest.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/drawing/VAction.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{

// The tests insert passport rows into the database, write a ride to a temporary folder and compare
// what the providers make of the two. The rows, the providers and their edits share one database
// handle and one transaction, so uncommitted rows are visible to the providers and go with the
// rollback. A provider reads its objects when it is built, so rows must be inserted before that,
// or the provider loaded again. The ride supplies the profile heights, and its way or file name
// selects the passport rows. The options are shared by the whole process and are reset around each
// test.
class RideObjects : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        // Points the home directory at the test's temporary folder, so that whatever is looked up
        // there does not depend on the user who runs the tests.
        setenv("HOME", folder.Path().c_str(), 1);
        VCalcOptions& options = VCalcOptions::Instance();
        // Defaults come first and the exceptions after them; the reverse order would lose the
        // three values set below.
        options.SetDefaults();
        for (const wchar_t* key : {L"USE_GPS_ALTITUDE", L"USE_GNSS_ALTITUDE", L"USE_PROFILE_REFERENCE_POINTS"})
            ASSERT_TRUE(options.GetVar(key).SetValue(L"Нет"));
        VCalcOptions::SetInitialized();
        database = SharedDatabase();
        // The providers get this same transaction, not one of their own, which lets them see the
        // rows a test has inserted but not committed.
        transaction = SharedTransaction();
    }
    void TearDown() override
    {
        // The options are reset while the fixture is still up, before the base class takes down
        // its own part.
        VCalcOptions::Instance().SetDefaults();
        AprinfoDb::TearDown();
    }

    // A ride of 10 km over way 1 of direction 12345 on 2024-03-01, a frame every 10 m, rising 10 per mille.
    std::shared_ptr<VDataSet> MainRide(const std::string& way = "1")
    {
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        // Ten kilometres of 1000 m starting at 0, so the ride covers absolute coordinates 0 to
        // 10000 and holds all objects of the test passport.
        ride.SetKilometres(0, std::vector<double>(10, 1000));
        ride.SetStep(10);
        ride.directionCode = 12345;
        // The way selects the passport objects; a test passes a way without objects to get an
        // empty provider.
        ride.wayText = way;
        ride.rideDate = VDateTime(2024, 3, 1, 10, 0, 0, 0);
        return Open(ride, "main.c4f");
    }

    // A station ride of 1.5 km registered under the name.
    std::shared_ptr<VDataSet> StationRide(const std::string& name)
    {
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        // A single kilometre of 1500 m: the ride ends at 1500, which the station providers report
        // as their greatest X.
        ride.SetKilometres(1, {1500});
        ride.SetStep(10);
        ride.SetStationRide(230000, L"Купавна", L"Парк А");
        return Open(ride, name);
    }

    // Writes the ride, adds a constant gradient of 10 ‰ through a second opening of the file and
    // then opens the result for reading. The file must be closed in between. The checks are EXPECT
    // and not ASSERT because the method returns a value, which GoogleTest's ASSERT macros do not
    // allow.
    std::shared_ptr<VDataSet> Open(const testkit::VSyntheticRide& ride, const std::string& name)
    {
        const std::filesystem::path path = folder.Path() / name;
        ride.Write(path);
        {
            VBaseDataFile file;
            file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
            VParameter gradient;
            // At 10 ‰ and a frame every 10 m, neighbouring frames differ by 10 cm, enough to tell
            // which frame a height was taken from.
            gradient.Create(ride.GetFrameCount(), 0, 10.0f);
            EXPECT_TRUE(gradient.Save(file, GetParameterDataType(PRM_GRADIENT)));
            file.Close();
        }
        auto dataSet = std::make_shared<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read))
            << WStringToString(dataSet->GetLastError());
        return dataSet;
    }

    // Runs in the providers' transaction, so that the test's rows go with its rollback.
    void Sql(const std::string& statement) { database->ExecuteImmediate(*transaction, statement.c_str()); }

    double Profile(VDataSet& ride, double x) const
    {
        // The clamp keeps a coordinate outside the ride on its first or last frame.
        return ride.GetParameter(PRM_PROFILE).GetItem(ride.GetAbsCoord().FindIndex(x, VClamp::On));
    }

    std::vector<std::string> Lines(const std::string& name) const
    {
        // Every line ends with CR LF.
        std::ifstream in(folder.Path() / name, std::ios::binary);
        // The file is read in binary so that the CR stays in the line after getline has taken the
        // LF. It is cut off only where it is present: a line without it fails the check but can
        // still be compared in full.
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
        {
            EXPECT_TRUE(line.ends_with('\r')) << line;
            if (line.ends_with('\r'))
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    // Station objects bound to marks of the ride "ride.s4f" (trail 1): a kilometre post at 100, a switch (type
    // 34, labelled by its type) at 500, an insulated joint N at 612.5 and one past the way's end at 1100.
    void AddStationObjects()
    {
        // The type must exist before the points refer to it. Its long name is what the switch is
        // labelled with, not the name of the object.
        Sql("insert into enu_point_object_type (id, name, s_name, stype, number) values (34, 'Стрелка', 'С', "
            "'Стрелочный перевод', 34)");
        Sql("insert into stw_object (id, stw_park_id, name, len) values (10, 1, 'км 5', 0)");
        // The length of 33 m makes the switch reach from its mark at 500 to 533.
        Sql("insert into stw_object (id, stw_park_id, name, len) values (11, 1, 'Стр. 7', 33)");
        Sql("insert into stw_object (id, stw_park_id, name, len) values (12, 1, 'N', 0)");
        Sql("insert into stw_object (id, stw_park_id, name, len) values (13, 1, 'за концом', 0)");
        // The columns are the point, its object, the object's type and the side, where -1 is left
        // and 1 is right.
        const char* points[][4] = {
            {"10", "10", "101", "0"}, {"11", "11", "34", "1"}, {"12", "12", "26", "-1"}, {"13", "13", "26", "1"}};
        for (const auto& p : points)
            Sql(std::string("insert into stw_point_to_object (id, stw_way_id, stw_object_id, enu_point_object_type_id, "
                            "enu_side_id, km, m) values (") +
                p[0] + ", 1, " + p[1] + ", " + p[2] + ", " + p[3] + ", 5, " + p[0] + ")");
        // A mark has the same id as the point it is bound to, so one number serves both columns of
        // the link below. The mark at 1100 lies past the way's end at 1000 but still within the
        // ride of 1500 m.
        const char* marks[][2] = {{"10", "100"}, {"11", "500"}, {"12", "612.5"}, {"13", "1100"}};
        for (const auto& m : marks)
        {
            Sql(std::string("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (") + m[0] +
                ", 1, 3, " + m[1] + ")");
            Sql(std::string("insert into stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) values (") + m[0] +
                ", " + m[0] + ")");
        }
    }

    TempFolder folder;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
};

TEST(RideObjectsRefused, ATestWhoseConnectionTheServerRefusedFailsWithoutCrashingTheProgram)
{
    VRefusedTest<RideObjects>::Run();
}

TEST_F(RideObjects, MainWayObjectsLieOnTheRideProfileWithTheirPickets)
{
    // A point object 3 m past a ride point and 7 m before the next.
    Sql("insert into apr_point_to_object_period (id, adm_way_id, start_date) values (1, 1, '2020-01-01')");
    // Kilometre 2, metre 3 is 2 * 1000 + 3 = 2003 in absolute coordinates.
    Sql("insert into apr_point_to_object (apr_point_to_object_period_id, km, m, enu_point_object_type_id, name) "
        "values (1, 2, 3, 26, 'светофор')");
    const auto ride = MainRide();
    VMainWayObjectData objects(database, transaction, ride);
    std::vector<double> xs;
    for (std::uint64_t i = 0; i < objects.GetCount(); ++i)
        xs.push_back(objects.GetX(i));
    // An object with an extent is placed at its middle: the bridge at (3000 + 3150) / 2 = 3075 and
    // the crossing at (9199 + 9219) / 2 = 9209. The new point at 2003 takes its place by
    // coordinate.
    EXPECT_EQ(xs, (std::vector<double>{1095, 2003, 3075, 7199, 7599, 9209}));

    // The label is the name and the picket, with ten pickets of 100 m to a kilometre counted from
    // kilometre 1: km 2, m 3 gives (2 - 1) * 10 + 0 = 10 and 3 m over.
    EXPECT_EQ(objects.GetLabel(1), L"светофор;пк 10+3");
    // The type is in the low 32 bits and the side in the high ones. This object has no side, so
    // the whole value equals its type.
    EXPECT_EQ(objects.GetFlags(1), 26u);
    EXPECT_DOUBLE_EQ(objects.GetY(1), Profile(*ride, 2000));
    // Guards the check above: if both frames had the same height, it could not show that the frame
    // at 2000 was used.
    EXPECT_NE(Profile(*ride, 2000), Profile(*ride, 2010));
    // Coordinate 7199 is km 7, m 100 with the extra 99 m after km 5, so the picket is (7 - 1) * 10
    // + 1 = 61 and 0 m over.
    EXPECT_EQ(objects.GetLabel(3), L"3;пк 61+0");
    // The switch lies right of the way.
    EXPECT_EQ(objects.GetFlags(3) >> 32, 1u);
    EXPECT_DOUBLE_EQ(objects.GetMinX(), 1095);
    EXPECT_DOUBLE_EQ(objects.GetMaxX(), 9209);
    EXPECT_LT(objects.GetMinY(), objects.GetMaxY());
    // The result gives the first and the last visible index, not a list: the object 3 at 7199 lies
    // between them and is not named. Both bounds of the window count, as 7599 is the last object
    // found.
    EXPECT_EQ(objects.GetVisibleRange(3000, 0, 7599, 0), (std::vector<std::uint64_t>{2, 4}));
    EXPECT_EQ(objects.GetVisibleRange(7200, 0, 7500, 0), (std::vector<std::uint64_t>{}));
}

TEST_F(RideObjects, RideWithoutPassportObjectsGivesNoPoints)
{
    // The passport has nothing for way 9. The provider is then empty and gives 0 for both ends of
    // its range instead of throwing.
    VMainWayObjectData objects(database, transaction, MainRide("9"));
    EXPECT_EQ(objects.GetCount(), 0u);
    EXPECT_EQ(objects.GetMinX(), 0);
    EXPECT_EQ(objects.GetMaxX(), 0);
    EXPECT_TRUE(objects.GetVisibleRange(0, 0, 1e6, 0).empty());
}

TEST_F(RideObjects, ObjectExportTakesThePointsOfTheInterval)
{
    const auto ride = MainRide();
    VMainWayObjectData objects(database, transaction, ride);
    struct Case
    {
        zel::interval<double> range;
        std::vector<std::string> firstFields;
    };
    // The objects at 3075 and 7599 sit exactly on the bounds, so each open end drops one of them.
    // The last range falls between 7199 and 7599 and leaves the header alone.
    const std::vector<Case> cases = {
        {zel::interval<double>(3075, 7599, true, true), {"3075.00", "7199.00", "7599.00"}},
        {zel::interval<double>(3075, 7599, true, false), {"3075.00", "7199.00"}},
        {zel::interval<double>(3075, 7599, false, false), {"7199.00"}},
        {zel::interval<double>(7200, 7500, true, true), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstFields.size());
        objects.SaveAsCSV(platform::ToWide(folder.Path() / "objects.csv"), c.range);
        const std::vector<std::string> lines = Lines("objects.csv");
        // The header is the extra line. The assertion has to stop the test, as the loop below
        // indexes the lines by the expected fields.
        ASSERT_EQ(lines.size(), c.firstFields.size() + 1);
        EXPECT_EQ(lines[0], "Координата, Км, М, Длина, Профиль, Тип, Сторона, Название");
        // The text up to the first comma is the coordinate, which is enough to identify the
        // object.
        for (std::size_t i = 0; i < c.firstFields.size(); ++i)
            EXPECT_EQ(lines[i + 1].substr(0, lines[i + 1].find(',')), c.firstFields[i]);
    }

    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"EXPORT_PROFILE_PRECISION_CM").SetValue(L"Нет"));
    // A closed interval of zero length picks the one object that lies at exactly 7199.
    objects.SaveAsCSV(platform::ToWide(folder.Path() / "objects.csv"), zel::interval<double>(7199, 7199, true, true));
    const VWayCoord way = ride->GetAprinfo().GetWayCoord(7199);
    char expected[200];
    // With the option off the profile height has two decimals. The fields after it are the type 0,
    // the side 1 for right, and the label.
    std::snprintf(expected, sizeof expected, "7199.00, %d, %.2f, 0, %.2f, 0, 1, 3;пк 61+0", way.km,
                  static_cast<double>(way.m), Profile(*ride, 7199));
    EXPECT_EQ(Lines("objects.csv").at(1), expected);

    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"EXPORT_PROFILE_PRECISION_CM").SetValue(L"Да"));
    objects.SaveAsCSV(platform::ToWide(folder.Path() / "objects.csv"), zel::interval<double>(7199, 7199, true, true));
    // With the option on the same height is written without decimals, while the coordinate and the
    // metre keep their two.
    std::snprintf(expected, sizeof expected, "7199.00, %d, %.2f, 0, %.0f, 0, 1, 3;пк 61+0", way.km,
                  static_cast<double>(way.m), Profile(*ride, 7199));
    EXPECT_EQ(Lines("objects.csv").at(1), expected);
}

TEST_F(RideObjects, ObjectExportThatCannotWriteSaysSo)
{
    VMainWayObjectData objects(database, transaction, MainRide());
    // The folder in the path does not exist; the export reports this by an exception and does not
    // create the folder.
    EXPECT_THROW(objects.SaveAsCSV(platform::ToWide(folder.Path() / "missing" / "objects.csv"),
                                   zel::interval<double>(0, 1e6, true, true)),
                 VSimpleException);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

TEST_F(RideObjects, StationKilometrePostsAndObjects)
{
    AddStationObjects();
    const auto ride = StationRide("ride.s4f");
    VStationWayKmData posts(database, transaction, ride);
    // Of the four station objects only the one of type 101 is a kilometre post, so the count is 1.
    ASSERT_EQ(posts.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(posts.GetX(0), 100);
    EXPECT_EQ(posts.GetLabel(0), L"км 5");
    EXPECT_EQ(posts.GetFlags(0), 101u);
    EXPECT_DOUBLE_EQ(posts.GetY(0), Profile(*ride, 100));
    EXPECT_EQ(posts.GetMinX(), 0);

    // The flag false leaves out the post and what lies past the way's end, and the text lists the
    // sides to show.
    VStationWayObjectData objects(database, transaction, ride, false, L"-1,0,1");
    // The post and the joint past the way's end are left out; the switch is labelled by its type.
    ASSERT_EQ(objects.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(objects.GetX(0), 500);
    EXPECT_DOUBLE_EQ(objects.GetSizeX(0), 33);
    // The part before the semicolon is the type's name; the object's own name "Стр. 7" is not used
    // for a switch.
    EXPECT_EQ(objects.GetLabel(0).substr(0, objects.GetLabel(0).find(L';')), L"Стрелочный перевод");
    // Side -1 fills the high 32 bits as 0xffffffff, and the low ones hold the type 26. The side
    // must therefore be read back as a signed 32-bit number.
    EXPECT_EQ(objects.GetFlags(1), (static_cast<std::uint64_t>(0xffffffffu) << 32) | 26u);
    EXPECT_DOUBLE_EQ(objects.GetMinX(), 0);
    // The range is that of the ride, 0 to 1500, and not that of the objects, whose last one is at
    // 612.5.
    EXPECT_DOUBLE_EQ(objects.GetMaxX(), 1500);
    // A window over the switch's extent only.
    EXPECT_EQ(objects.GetVisibleRange(520, 0, 530, 0), (std::vector<std::uint64_t>{}));
    // The switch ends at 500 + 33 = 533. The window 530 to 540 holds that end and finds it, while
    // 520 to 530 lies within the extent and finds nothing. A single visible object gives one
    // index, not a pair.
    EXPECT_EQ(objects.GetVisibleRange(530, 0, 540, 0), (std::vector<std::uint64_t>{0}));
    EXPECT_EQ(objects.GetVisibleRange(0, 0, 2000, 0), (std::vector<std::uint64_t>{0, 1}));
    EXPECT_TRUE(objects.CanSaveAsCSV());

    // With the flag true all four objects are shown, the post and the one past the end included.
    VStationWayObjectData all(database, transaction, ride, true, L"-1,0,1");
    EXPECT_EQ(all.GetCount(), 4u);
    VStationWayObjectData left(database, transaction, ride, true, L"-1");
    // The insulated joint at 612.5 is the one object on side -1.
    EXPECT_EQ(left.GetCount(), 1u);
}

TEST_F(RideObjects, StationObjectLabelsFollowTheCoordinatePrecision)
{
    AddStationObjects();
    VStationWayObjectData objects(database, transaction, StationRide("ride.s4f"), false, L"-1,0,1");
    ASSERT_EQ(objects.GetCount(), 2u);
    const std::wstring precise = objects.GetLabel(1);
    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"PRECISE_COORDINATES").SetValue(L"Нет"));
    // The same provider is asked again without a reload, so the label follows the option at the
    // time of the call.
    const std::wstring whole = objects.GetLabel(1);
    // "N;<picket>+<metre>": centimetres, then the metre rounded down.
    ASSERT_EQ(precise.substr(0, 2), L"N;");
    const std::size_t plus = precise.find(L'+');
    ASSERT_NE(plus, std::wstring::npos);
    const double metre = std::stod(precise.substr(plus + 1));
    // From the point to the end there are three characters: the point and two digits.
    EXPECT_EQ(precise.size() - precise.find(L'.'), 3u);
    // The conversion to int cuts the fraction off and does not round, so a metre of 12.50 would be
    // expected as 12.
    EXPECT_EQ(whole, precise.substr(0, plus + 1) + std::to_wstring(static_cast<int>(metre)));
}

TEST_F(RideObjects, OperatorMarksOfTheUserAreEditedInTheDrawingsTransaction)
{
    // The test passport gives its marks explicit ids; new marks take theirs from the identity.
    Exec("alter table stw_opmark alter column id restart with 1000");
    Sql("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (20, 1, 3, 300)");
    // Of the three marks the provider shows those of type 3 and type 100. Type 14 is left out, and
    // type 100 is the one that can be edited.
    Sql("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (21, 1, 100, 400)");
    Sql("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (22, 1, 14, 450)");
    // Counts how often the provider reports a change to its owner.
    struct Counter : VAction
    {
        void Execute() override { ++runs; }
        int runs = 0;
    };
    const auto changed = std::make_shared<Counter>();
    VStationOperatorMarkData marks(database, transaction, StationRide("ride.s4f"), VRideIdentity{false, L"ride.s4f"});
    marks.SetChangeAction(changed);
    ASSERT_EQ(marks.GetCount(), 2u);
    EXPECT_FALSE(marks.IsEditable(0));
    EXPECT_TRUE(marks.IsEditable(1));
    // The high 32 bits carry the id of the mark in the database and the low ones its type, here 21
    // and 100.
    EXPECT_EQ(marks.GetFlags(1), (21ull << 32) | 100u);
    // A least Y above the greatest is an empty range: these marks have no height to show.
    EXPECT_GT(marks.GetMinY(), marks.GetMaxY());

    // Mark 0 has type 3, so both edits are ignored without an exception and the change action does
    // not run.
    marks.DeletePoint(0);
    marks.MovePoint(0, 999, 0);
    EXPECT_EQ(marks.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(marks.GetX(0), 300);
    EXPECT_EQ(changed->runs, 0);

    marks.MovePoint(1, 1234.56789, 0);
    ASSERT_EQ(marks.GetCount(), 2u);
    // The coordinate comes back with all its decimals, so the move does not round it to
    // centimetres.
    EXPECT_DOUBLE_EQ(marks.GetX(1), 1234.56789);
    EXPECT_EQ(changed->runs, 1);

    marks.InsertPoint(0, 250, 7, 0, 0, L"", 0);
    ASSERT_EQ(marks.GetCount(), 3u);
    // The marks are in order of their coordinates, so the new one at 250 comes before 300 and
    // shifts the other indexes by one.
    EXPECT_DOUBLE_EQ(marks.GetX(0), 250);
    EXPECT_TRUE(marks.IsEditable(0));
    VIBDataHandlerParameter stored;
    // The query runs in the same transaction and so sees the mark the provider has just inserted.
    database->ExecuteQuery(*transaction,
                           "select m.height, t.number from stw_opmark m join enu_opmark_type t on "
                           "t.id=m.enu_opmark_type_id where m.abscoord=250",
                           stored);
    ASSERT_EQ(stored.GetRowCount(), 1u);
    // The height 7 passed to the insertion is not kept; the stored height is 0, and the mark gets
    // the user's type 100.
    EXPECT_EQ(ReadDouble(stored, 0, 0), 0);
    EXPECT_EQ(ReadInt(stored, 0, 1), 100);

    marks.DeletePoint(0);
    EXPECT_EQ(marks.GetCount(), 2u);
    // The count stood at 1 after the move; the insertion and the deletion together add one run.
    EXPECT_EQ(changed->runs, 2);
}

TEST_F(RideObjects, OperatorMarksFindTheRideByItsBoundFileNameInTheTableOfItsKind)
{
    // One name with a quote in both trail tables; the main-way row's id is that of another station ride.
    const std::wstring name = L"o'mark.s4f";
    // The rows below have explicit ids, which do not advance the identity, so it is set well above
    // them before the provider inserts marks of its own.
    Exec("alter table stw_opmark alter column id restart with 1000");
    Sql("insert into stw_trail (id, stw_way_id, filename) values (12, 1, 'other.s4f')");
    // The quote is doubled because this is a literal in the statement; the stored name has a
    // single one, as in the identity given to the provider.
    Sql("insert into stw_trail (id, stw_way_id, filename) values (13, 1, 'o''mark.s4f')");
    Sql("insert into msr_trail (id, filename) values (12, 'o''mark.s4f')");
    Sql("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (40, 12, 100, 500)");
    Sql("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (41, 13, 100, 600)");
    // The ride's own file name is a different one, so the marks found below must come from the
    // identity and not from the ride.
    const auto ride = StationRide("quoted.s4f");
    struct Case
    {
        bool mainWay;
        double mark;
        double inserted;
    };
    // For the station way the name leads to trail 13 and its mark at 600. For the main way it
    // leads to id 12 in the other table and so to the mark at 500. A lookup in the wrong table
    // would give the other mark.
    for (const Case& c : std::vector<Case>{{false, 600, 610}, {true, 500, 510}})
    {
        SCOPED_TRACE(c.mainWay ? "main way" : "station way");
        VStationOperatorMarkData marks(database, transaction, ride, VRideIdentity{c.mainWay, name});
        ASSERT_EQ(marks.GetCount(), 1u);
        EXPECT_DOUBLE_EQ(marks.GetX(0), c.mark);
        marks.InsertPoint(0, c.inserted, 0, 0, 0, L"", 0);
        ASSERT_EQ(marks.GetCount(), 2u);
        // The new mark is found again under the same trail, 10 m after the existing one and
        // therefore second.
        EXPECT_DOUBLE_EQ(marks.GetX(1), c.inserted);
    }
    // A name that no trail has gives an empty provider, not an exception, even with a quote in it.
    VStationOperatorMarkData unregistered(database, transaction, ride, VRideIdentity{false, L"o'absent.s4f"});
    EXPECT_EQ(unregistered.GetCount(), 0u);
}

TEST_F(RideObjects, AxisDistancesFollowTheDistancePrecision)
{
    // A ride whose name holds a quote, with its axis marked at 100 and an object 12.34 m after it.
    Sql("insert into stw_trail (id, stw_way_id, filename, start_abs, end_abs) values (11, 1, 'o''axis.s4f', 0, 500)");
    Sql("insert into stw_point_to_object (id, stw_way_id, km, m) values (30, 1, 6, 1)");
    Sql("insert into stw_point_to_object (id, stw_way_id, stw_object_id, enu_point_object_type_id, km, m) values "
        "(31, 1, null, 26, 6, 2)");
    Sql("insert into stw_object (id, stw_park_id, name) values (30, 1, 'ось')");
    Sql("insert into stw_object (id, stw_park_id, name) values (31, 1, 'вход')");
    // The points were inserted before their objects existed, so they are bound afterwards; equal
    // ids on both sides allow one statement for the two.
    Sql("update stw_point_to_object set stw_object_id=id, enu_point_object_type_id=26 where id in (30, 31)");
    // This row makes point 30 the axis from which distances are measured; deleting it further
    // below leaves the ride without one.
    Sql("insert into stw_function_to_point (stw_point_to_object_id, stw_way_id, enu_point_type_id) values (30, 1, 6)");
    Sql("insert into stw_opmark (id, stw_trail_id, abscoord) values (30, 11, 100)");
    Sql("insert into stw_opmark (id, stw_trail_id, abscoord) values (31, 11, 112.34)");
    Sql("insert into stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) values (30, 30)");
    Sql("insert into stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) values (31, 31)");
    const auto ride = StationRide("o'axis.s4f");

    VStationAxisDistancesData precise(database, transaction, ride);
    ASSERT_EQ(precise.GetCount(), 2u);
    EXPECT_EQ(precise.GetLabel(0), L"0.00");
    // The distance is the difference of the two marks, 112.34 - 100 = 12.34, and the axis itself
    // stands at 0.00.
    EXPECT_EQ(precise.GetLabel(1), L"12.34");
    EXPECT_EQ(precise.GetLabelX(1), L"12.34");
    EXPECT_EQ(precise.GetY(1), 0);
    // The end of the ride is meant, 1500, and not the end of 500 stored with the trail.
    EXPECT_DOUBLE_EQ(precise.GetMaxX(), 1500);
    EXPECT_EQ(precise.GetVisibleRange(101, 0, 200, 0), (std::vector<std::uint64_t>{1}));

    ASSERT_TRUE(VCalcOptions::Instance().GetVar(L"PRECISE_DISTANCES").SetValue(L"Нет"));
    // A new provider is built after the option has changed, and 12.34 is then shown as 12.
    VStationAxisDistancesData whole(database, transaction, ride);
    EXPECT_EQ(whole.GetLabel(1), L"12");

    // Without an axis mark the distances are empty texts.
    Sql("delete from stw_function_to_point where stw_point_to_object_id=30");
    // The provider keeps what it has read, so the deleted row takes effect with this reload. The
    // object itself is still there and has an empty label.
    whole.Load();
    EXPECT_EQ(whole.GetLabel(1), L"");
}

TEST_F(RideObjects, RideWithoutMarksGivesEmptyStationProviders)
{
    const auto ride = StationRide("unregistered.s4f");
    VStationWayKmData posts(database, transaction, ride);
    VStationWayObjectData objects(database, transaction, ride, false, L"-1,0,1");
    VStationAxisDistancesData distances(database, transaction, ride);
    // The counts are unsigned and cannot cancel out, so a sum of 0 means that each of the three is
    // empty.
    EXPECT_EQ(posts.GetCount() + objects.GetCount() + distances.GetCount(), 0u);
    EXPECT_EQ(posts.GetMinX(), 0);
    EXPECT_EQ(posts.GetMaxX(), 0);
    EXPECT_DOUBLE_EQ(objects.GetMinX(), 0);
    // The object provider takes its range from the ride even without objects, whereas the posts
    // above fall back to 0.
    EXPECT_DOUBLE_EQ(objects.GetMaxX(), 1500);
}

TEST_F(RideObjects, FailedMarkEditRaisesAndKeepsTheMarks)
{
    Sql("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (21, 1, 100, 400)");
    struct Counter : VAction
    {
        void Execute() override { ++runs; }
        int runs = 0;
    };
    const auto changed = std::make_shared<Counter>();
    VStationOperatorMarkData marks(database, transaction, StationRide("ride.s4f"), VRideIdentity{false, L"ride.s4f"});
    marks.SetChangeAction(changed);
    ASSERT_EQ(marks.GetCount(), 1u);
    // The drawing's transaction has ended: the server refuses the edit.
    database->Rollback(*transaction);
    // Both edits reach the server and fail there, and the exception passes through the provider to
    // the caller.
    EXPECT_THROW(marks.MovePoint(0, 500, 0), VException);
    EXPECT_THROW(marks.DeletePoint(0), VException);
    // The rollback has removed the row from the database, but the provider still holds the mark at
    // its old place: a failed edit changes neither the list nor the count of reported changes.
    EXPECT_EQ(marks.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(marks.GetX(0), 400);
    EXPECT_EQ(changed->runs, 0);
    // The transaction is shared with the fixture, so it is started again to be active when the
    // test is taken down.
    database->StartTransaction(*transaction);
}

TEST_F(RideObjects, EmptyRideIsANullPointer)
{
    // The database and the transaction are valid here, which leaves the null ride as the reason
    // for the exception.
    EXPECT_THROW(VMainWayObjectData(database, transaction, nullptr), std::runtime_error);
    EXPECT_THROW(VStationWayKmData(database, transaction, nullptr), std::runtime_error);
}

} // namespace
