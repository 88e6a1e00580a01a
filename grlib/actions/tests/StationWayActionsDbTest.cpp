// The station-way actions on a station ride of the test passport ("ride.s4f", trail 1, way 3 of park "Парк А" of
// station 230000 Купавна) in a scratch suite database: object bindings of its operator marks made and removed in the
// drawing's transaction, and the selected stretch cut into a ride file of another way of the park.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "dblib/dblib/tests/VRefusedTest.h"

#include <boost/shared_ptr.hpp>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "grlib/actions/VStationWayActions.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/providers/VSelectionInfo.h"
#include "grlib/providers/VStationOperatorMarkData.h"

namespace
{
// Adds a station ride on disk and the two scripted interface objects to the database fixture. The
// tests and the actions share one transaction, so each sees the other's rows without a commit.
class StationWayActionsDb : public AprinfoDb
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the database and transaction are taken right after
        // it.
        AprinfoDb::SetUp();
        VCalcOptions::SetInitialized();
        database = SharedDatabase();
        transaction = SharedTransaction();

        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(1, {1500});
        ride.SetStep(10);
        ride.SetStationRide(230000, L"Купавна", L"Парк А");
        const auto path = folder.Path() / "ride.s4f";
        ride.Write(path);
        dataSet = std::make_shared<VDataSet>();
        ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        ASSERT_TRUE(dataSet->Load(PRM_ABS_COORD));
    }
    void Sql(const std::string& statement) { database->ExecuteImmediate(*transaction, statement.c_str()); }

    // The ids of the points bound to the mark, ascending.
    std::vector<std::int64_t> Bound(int mark)
    {
        // An unbound mark gives an empty vector. Sorting by the selected id lets the tests compare
        // with fixed lists whatever order the rows were inserted in.
        VIBDataHandlerParameter rows;
        database->ExecuteQuery(*transaction,
                               ("select stw_point_to_object_id from stw_opmark_to_point where stw_opmark_id = " +
                                std::to_string(mark) + " order by 1")
                                   .c_str(),
                               rows);
        std::vector<std::int64_t> ids;
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
            ids.push_back(rows.GetField(row, 0).GetInt());
        return ids;
    }

    // Extracted rides land beside the source ride, and the prefix keeps "ride.s4f" out of the
    // result. The directory order is unspecified, so a caller should check the count before it
    // takes an element.
    std::vector<std::filesystem::path> Extracted() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            if (entry.path().filename().string().starts_with("St"))
                files.push_back(entry.path());
        return files;
    }

    TempFolder folder;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    std::shared_ptr<VDataSet> dataSet;
    // The dialog's answer starts at -1, a refusal, so the first Execute() in a test records the
    // question and must change nothing.
    std::shared_ptr<VAnsweringSelectItemDialog> selectItem = std::make_shared<VAnsweringSelectItemDialog>();
    std::shared_ptr<VSelectionInfo> selection = std::make_shared<VSelectionInfo>();
};
} // namespace

// A plain TEST, so the fixture is not set up around it; the fixture is passed as a type for
// VRefusedTest to run.
TEST(StationWayActionsDbRefused, ATestWhoseConnectionTheServerRefusedFailsWithoutCrashingTheProgram)
{
    VRefusedTest<StationWayActionsDb>::Run();
}

TEST_F(StationWayActionsDb, AMarkIsBoundToPointsNotYetBoundInItsRideAndDetachedFromAllOfThem)
{
    // Two joint points of one object (10, 11), a joint (12) bound to another mark of the ride and a tunnel (13) bound
    // only in another ride.
    Sql("insert into stw_object (id, stw_park_id, name) values (10, 1, 'Стр. 7')");
    Sql("insert into stw_object (id, stw_park_id, name) values (12, 1, 'N')");
    Sql("insert into stw_object (id, stw_park_id, name) values (13, 1, 'Т1')");
    // Each string fills id, object, type and m, and the way is appended as 1: "11, 10, 26, 2" is
    // point 11 of object 10, of type 26, at m 2. The texts expected below show type 26 as
    // "Изостык" and type 35 as "Тоннель".
    for (const char* point : {"10, 10, 26, 1", "11, 10, 26, 2", "12, 12, 26, 3", "13, 13, 35, 4"})
        Sql(std::string("insert into stw_point_to_object (id, stw_object_id, enu_point_object_type_id, m, stw_way_id) "
                        "values (") +
            point + ", 1)");
    Sql("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (20, 1, 3, 300)");
    Sql("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (21, 1, 100, 400)");
    Sql("insert into stw_opmark (id, stw_trail_id, enu_opmark_type_id, abscoord) values (30, 2, 3, 300)");
    // Point 12 is taken by mark 20 of trail 1 and must not be offered. Point 13 is taken only by
    // mark 30 of trail 2 and must still be offered.
    Sql("insert into stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) values (20, 12)");
    Sql("insert into stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) values (30, 13)");

    // The identity picks the ride whose marks are read: of the three marks inserted, 20 and 21 on
    // trail 1 are counted and 30 on trail 2 is not.
    auto marks = std::make_shared<VStationOperatorMarkData>(database, transaction, dataSet,
                                                            VRideIdentity{false, L"ride.s4f"});
    VAttachStationObject attach(marks, database, transaction, selectItem, L"230000", L"Парк А", L"3",
                                L"Привязать метку к объекту");
    VDetachStationObject detach(marks, database, transaction, L"Удалить привязки метки к объектам");
    EXPECT_FALSE(attach.IsEnabled()) << "the marks are not active";
    marks->SetActive(true);
    EXPECT_FALSE(attach.IsEnabled()) << "no current mark";
    ASSERT_EQ(marks->GetCount(), 2u);
    marks->SetCurrent(1);
    // The upper 32 bits of the flags carry the mark's id. This makes sure that index 1 is mark 21,
    // on which all the bindings below are checked.
    ASSERT_EQ(marks->GetFlags(1) >> 32, 21u);
    ASSERT_TRUE(attach.IsEnabled());
    ASSERT_TRUE(detach.IsEnabled());

    // The items are set before the dialog is shown, so the list can be checked even after a
    // refusal. Points 10 and 11 belong to one object and give the same text twice.
    attach.Execute();
    EXPECT_EQ(selectItem->items,
              (std::vector<std::wstring>{L"Изостык - Стр. 7", L"Изостык - Стр. 7", L"Тоннель - Т1"}));
    EXPECT_EQ(selectItem->captions.back(), L"Выбор объекта привязки");
    EXPECT_EQ(selectItem->messages.back(), L"Путь - Объект - Номер");
    EXPECT_TRUE(Bound(21).empty()) << "a refused choice binds nothing";

    // Index 1 is the second of two equal texts, yet point 10 gets bound: the action goes by the
    // chosen text and takes the first free point that has it, not by the position in the list.
    selectItem->answer = 1;
    attach.Execute();
    EXPECT_EQ(Bound(21), (std::vector<std::int64_t>{10})) << "the first point of the text";
    // With point 10 bound the list has shrunk to two items, and the text at index 0 now stands for
    // point 11 alone.
    selectItem->answer = 0;
    attach.Execute();
    EXPECT_EQ(selectItem->items, (std::vector<std::wstring>{L"Изостык - Стр. 7", L"Тоннель - Т1"}));
    EXPECT_EQ(Bound(21), (std::vector<std::int64_t>{10, 11})) << "one mark, several points; the text binds the point "
                                                                 "still free";

    // One call removes both bindings of the current mark, and only those of that mark.
    detach.Execute();
    EXPECT_TRUE(Bound(21).empty());
    EXPECT_EQ(Bound(20), (std::vector<std::int64_t>{12})) << "the other mark keeps its binding";

    // A missing dialog is accepted by the constructor and throws only when the action is executed;
    // missing marks are refused at once by the constructor.
    VAttachStationObject silent(marks, database, transaction, nullptr, L"230000", L"Парк А", L"3", L"");
    EXPECT_THROW(silent.Execute(), std::runtime_error);
    EXPECT_THROW(VDetachStationObject(nullptr, database, transaction, L""), std::runtime_error);
}

TEST_F(StationWayActionsDb, TheSelectionIsCutIntoARideFileOfTheChosenWay)
{
    // The ids run against the codes, 2 for "5" and 3 for "4", so the expected list "3", "4", "5"
    // proves an order by code and not by id.
    Sql("insert into stw_way (id, stw_park_id, code) values (2, 1, '5')");
    Sql("insert into stw_way (id, stw_park_id, code) values (3, 1, '4')");
    VExtractStationWay extract(dataSet, selection, selectItem, L"230000", L"Купавна", L"Парк А", database, transaction,
                               L"Выделить путь в новый файл");
    selection->SetStart(700, 0);
    // 700 to 699.5 is half a metre. Moving the end to 200 then gives 500 m, again selected
    // backwards.
    selection->SetEnd(699.5, 0);
    EXPECT_FALSE(extract.IsEnabled()) << "shorter than a metre";
    selection->SetEnd(200, 0);
    ASSERT_TRUE(extract.IsEnabled());

    extract.Execute();
    EXPECT_EQ(selectItem->items, (std::vector<std::wstring>{L"3", L"4", L"5"}));
    EXPECT_EQ(selectItem->captions.back(), L"Выбор станционного пути");
    EXPECT_EQ(selectItem->messages.back(), L"Номер пути");
    EXPECT_TRUE(Extracted().empty()) << "a refused choice writes nothing";

    // Index 2 of the list is way "5", which must turn up both in the file name and in the way name
    // of the new ride.
    selectItem->answer = 2;
    // The file name carries the time in seconds. Reading the clock on both sides of the call gives
    // a closed range that holds even if a second passes in between.
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    extract.Execute();
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    const auto files = Extracted();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    ASSERT_TRUE(name.starts_with("St230000_5_") && name.ends_with(".s4f")) << name;
    // "St230000_5_" has 11 characters, so the number starts at index 11; std::stoul stops at the
    // dot of the extension.
    const auto time = static_cast<std::uint32_t>(std::stoul(name.substr(11)));
    EXPECT_TRUE(before <= time && time <= after) << name;

    VDataSet way;
    ASSERT_TRUE(way.Open(platform::ToWide(files[0]), VFileOpenMode::Read)) << way.GetLastError();
    // The cut file has to be a complete station ride by itself: station, direction and park are
    // those given to the action, and the way is the chosen one instead of the source ride's way 3.
    EXPECT_TRUE(way.IsStationRide());
    EXPECT_EQ(way.GetStationCodeText(), L"230000");
    EXPECT_EQ(way.GetDirectionName(), L"Купавна");
    EXPECT_EQ(way.GetStretchName(), L"Парк А");
    EXPECT_EQ(way.GetWayName(), L"5");
    ASSERT_TRUE(way.Load(PRM_ABS_COORD));
    const VAbsCoordData& coords = way.GetAbsCoord();
    // Guards the last-item check below: with no frames, the count minus one would not be a usable
    // index.
    ASSERT_GT(coords.GetCount(), 0u);
    // The coordinates ascend from 200 to 700 although the selection ran from 700 to 200. Both ends
    // are multiples of the ride's step of 10, which allows a tolerance far below one step.
    EXPECT_NEAR(coords.GetItem(0), 200, 0.5);
    EXPECT_NEAR(coords.GetItem(coords.GetCount() - 1), 700, 0.5);

    // An extraction in the same second takes the next free second instead of replacing the file.
    EXPECT_EQ(extract.TargetName(L"5", time).baseName,
              L"St230000_5_" + std::to_wstring(time + 1) + L".s4f");
    EXPECT_THROW(VExtractStationWay(dataSet, nullptr, selectItem, L"", L"", L"", database, transaction, L""),
                 std::runtime_error);
}
