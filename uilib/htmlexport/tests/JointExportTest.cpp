// The joint estimate statement of a test-kit ride over the test passport's direction, its gaps and joint
// evaluation stored into the ride by the data set, the passport taken from the database.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VComplexJoint.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/JointExport.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"
#include "uilib/htmlexport/tests/StoredBlocks.h"

namespace fs = std::filesystem;
using Cells = std::vector<std::string>;

namespace
{
class JointExportTest : public AprinfoDb
{
protected:
    // A ride of the kit over kilometres 2 to 10 of the test passport's direction 12345.
    void SetUp() override
    {
        AprinfoDb::SetUp();
        EnsureWxStarted();
        ride.SetStep(1.0);
        ride.SetKilometres(2, std::vector<double>(9, 1000.0));
        ride.directionCode = 12345;
        ridePath = folder.Path() / testkit::RideFileName;
        ride.Write(ridePath);
    }

    VFileName Ride() const { return VFileName(platform::ToWide(ridePath)); }
    VFileName Report(const std::string& name) const { return VFileName(platform::ToWide(folder.Path() / name)); }

    // Left gaps at 100, 300 and 700 m, right ones at 100, 500 and 701 m: a joint of both rails at one frame, a
    // left one, a right one and one of both rails 1 m apart. The left side of the first joint has no count of its
    // missing bolts.
    void StoreJoints()
    {
        StoreBlocks(ridePath, {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT},
                    [this](VDataSet& data)
                    {
                        for (auto [code, coords] : {std::pair{PRM_ZAZOR_LEFT, std::vector<double>{100, 300, 700}},
                                                    std::pair{PRM_ZAZOR_RIGHT, std::vector<double>{100, 500, 701}}})
                        {
                            ASSERT_TRUE(data.Load(code));
                            data.GetZazorList(code).ClearRecords();
                            for (double x : coords)
                                data.GetZazorList(code).Add(
                                    VZazor(static_cast<std::int64_t>(ride.GetFrame(x)), 12.4f, 0));
                        }
                    });
        StoreBlocks(ridePath, {PRM_COMPLEX_JOINTS, PRM_JOINT_DEFECTS},
                    [](VDataSet& data)
                    {
                        ASSERT_FALSE(data.Load(PRM_COMPLEX_JOINTS));
                        ASSERT_TRUE(EvaluateComplexJoints(data));
                        VComplexJointList& joints = data.GetComplexJointList();
                        ASSERT_EQ(joints.GetCount(), 4u);
                        joints.GetJoint(0).GetSideResult(-1).lost_bolts = -1;
                        data.GetJointDefectList().records = joints.CollectDefects();
                        data.GetJointDefectList().loaded = true;
                    });
    }

    TempFolder folder;
    fs::path ridePath;
    testkit::VSyntheticRide ride;
};

// Columns 15 to 25 of a side: the defaults of a side's evaluation, one missing bolt and a lack of ballast.
Cells DefaultCounts()
{
    return {"0", "1", "0", "0", "0", "0", "0", "1", "0", "0", "0"};
}
} // namespace

TEST_F(JointExportTest, EachJointHasARowPerRailAndOneCoordinateCellWhenBothRailsShareIt)
{
    StoreJoints();
    boost::shared_ptr<VIBDatabase> database(new VIBDatabase);
    Connect(*database);
    ASSERT_EQ(ExportJointEstimateHtml(Ride(), Report("joints.html"), database), L"");
    const std::string page = ReadSavedPage(folder.Path() / "joints.html");
    EXPECT_EQ(HtmlPageErrors(page), std::vector<std::string>{});
    EXPECT_NE(page.find("<title>Комплекcная оценка стыка</title>"), std::string::npos);

    const auto rows = HtmlTableRows(page);
    ASSERT_EQ(rows.size(), 2u + 2 * 4);
    EXPECT_EQ(rows[0].size(), 14u);
    EXPECT_EQ(rows[1].size(), 13u);
    // The places of the sides by the passport of the database, as the statement takes it.
    VDataSet passport;
    ASSERT_TRUE(passport.Open(platform::ToWide(ridePath), VFileOpenMode::Read));
    ASSERT_TRUE(passport.LoadAprinfoFromDB(*database, VDateTime()));
    const auto at = [&passport](double x)
    { return WStringToUtf8(FormatWayCoord(passport.GetAprinfo().GetWayCoord(x))); };
    const std::string sleepers = WStringToUtf8(GetSleeperTypeName(2));
    const std::string bolted = WStringToUtf8(GetJointKindName(0));
    const std::string bars = WStringToUtf8(GetJointBarKindName(2));
    const std::string fastening = WStringToUtf8(GetFasteningTypeName(3));
    struct Case
    {
        const char* name;
        std::size_t row;
        // The cells up to the gap, and the cells from the joint-bar flag on.
        Cells head;
        Cells tail;
    };
    Cells firstCounts = DefaultCounts();
    firstCounts[1] = "-";
    const auto tail = [](const Cells& counts)
    {
        Cells cells{"-", "0", "-", "-"};
        cells.insert(cells.end(), counts.begin(), counts.end());
        return cells;
    };
    const std::vector<Case> cases{
        {"both rails, left row", 2, {sleepers, "", "левая", at(100), bolted, bars, fastening, "12"}, tail(firstCounts)},
        {"both rails at one place, right row", 3, {"правая", bolted, bars, fastening, "12"}, tail(DefaultCounts())},
        {"a left joint, left row",
         4,
         {sleepers, "", "левая", at(300), bolted, bars, fastening, "12"},
         tail(DefaultCounts())},
        {"a left joint, its unmeasured right rail", 5, {"правая", "-", "-", "-", "-"}, tail(DefaultCounts())},
        {"a right joint, its unmeasured left rail",
         6,
         {sleepers, "", "левая", at(500), "-", "-", "-", "-"},
         tail(DefaultCounts())},
        {"rails 1 m apart, right row with its own place",
         9,
         {"правая", at(701), bolted, bars, fastening, "12"},
         tail(DefaultCounts())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Cells& row = rows.at(c.row);
        // Between the gap and the joint-bar flag stand the gap and the dip overstep cells.
        ASSERT_EQ(row.size(), c.head.size() + 2 + c.tail.size());
        EXPECT_EQ(Cells(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(c.head.size())), c.head);
        EXPECT_EQ(row[c.head.size()], "-");
        // Every side has the dip the evaluation found or looked for there: its value and length.
        EXPECT_TRUE(std::regex_match(row[c.head.size() + 1], std::regex("-?[0-9.]+/[0-9.]+")))
            << row[c.head.size() + 1];
        EXPECT_EQ(Cells(row.end() - static_cast<std::ptrdiff_t>(c.tail.size()), row.end()), c.tail);
    }
    EXPECT_NE(page.find("<td>левая</td><td rowspan=2>" + at(100) + "</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>левая</td><td>" + at(700) + "</td>"), std::string::npos);
}

TEST_F(JointExportTest, WithoutTheDatabaseThePassportIsMissingAndNoPageIsWritten)
{
    StoreJoints();
    EXPECT_EQ(ExportJointEstimateHtml(Ride(), Report("joints.html"), nullptr), L"Отсутствует соединение с БД");
    EXPECT_FALSE(fs::exists(folder.Path() / "joints.html"));
    boost::shared_ptr<VIBDatabase> database(new VIBDatabase);
    Connect(*database);
    EXPECT_EQ(ExportJointEstimateHtml(VFileName(platform::ToWide(folder.Path() / "none.c4f")), Report("joints.html"),
                                      database),
              L"Не доступен локальный файл " + platform::ToWide(folder.Path() / "none.c4f"));
}
