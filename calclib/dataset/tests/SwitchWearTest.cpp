// Stock-rail side wear of the switches: the switch points moved by the operator marks, the wear gathered over
// each switch's extent, the loading of RAIL_SWITCHES, and the page and the table of the result.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VSwitchWear.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"

using testkit::VSyntheticRide;

namespace
{
// Front 10 m, switch point to frog 27 m, rear 10 m: every end of these switches falls on a frame.
const std::wstring CROSSING = L"Дв.перекр.";
constexpr std::size_t LEFT_POINT_FLAG = 7;
constexpr std::size_t RIGHT_POINT_PPR_FLAG = 12;

void SetCorrectionDistance(const wchar_t* metres)
{
    VDetectOptions::SetInitialized();
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"MAX_SWITCH_CORRECTION_DISTANCE").SetValue(metres));
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Ten kilometres of 1000 m and the switches of a test, without the standard passport's objects.
VSyntheticRide MakeRide(const std::vector<testkit::VSyntheticSwitch>& switches)
{
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, std::vector<double>(10, 1000));
    for (const testkit::VSyntheticSwitch& value : switches)
        ride.AddSwitch(value);
    return ride;
}

class SwitchWear : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::Instance().SetDefaults();
        SetCorrectionDistance(L"5");
        path = folder.Path() / testkit::RideFileName;
    }
    void TearDown() override { VDetectOptions::Instance().SetDefaults(); }

    // The ride of the switch tests: a left switch at 2000 m marked 3 m further on, a right one at 3000 m marked
    // exactly at the correction distance, a switch of no side, and a left switch whose extent leaves the ride.
    void WriteStandardRide(bool withWear = true)
    {
        ride = MakeRide({{2000, -1, L"1", 1, CROSSING},
                         {3000, 1, L"2", -1, CROSSING},
                         {5000, 0, L"3", 1, CROSSING},
                         {9990, -1, L"4", 1, CROSSING}});
        ride.AddOpMark({2003, {LEFT_POINT_FLAG}});
        ride.AddOpMark({3005, {RIGHT_POINT_PPR_FLAG}});
        if (withWear)
        {
            ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
            ride.AddChannel(PRM_PPR_IZN_INT_RIGHT);
            ride.AddDefect({PRM_PPR_IZN_INT_LEFT, 2010, 20, 8});
            ride.AddDefect({PRM_PPR_IZN_INT_RIGHT, 2990, 20, 4});
            // Wear of the other rail under the switches, which must not be taken.
            ride.AddDefect({PRM_PPR_IZN_INT_RIGHT, 2010, 20, 20});
            ride.AddDefect({PRM_PPR_IZN_INT_LEFT, 2990, 20, 20});
            ride.AddCorrupt({PRM_PPR_IZN_INT_LEFT, 2000, 2002});
        }
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        ASSERT_TRUE(dataSet.Load(PRM_APRINFO)) << dataSet.GetLastError();
    }

    // Count, sum and maximum of the channel over frames [from, to) outside [corruptFrom, corruptTo].
    struct VExpected
    {
        double count = 0;
        double sum = 0;
        double maximum = -1e9;
    };
    VExpected Expect(std::int32_t code, std::uint64_t from, std::uint64_t to, std::uint64_t corruptFrom = 1,
                     std::uint64_t corruptTo = 0) const
    {
        VExpected e;
        for (std::uint64_t k = from; k < to; ++k)
        {
            if (k >= corruptFrom && k <= corruptTo)
                continue;
            const double value = static_cast<float>(ride.Value(code, k));
            e.count += 1;
            e.sum += value;
            e.maximum = std::max(e.maximum, value);
        }
        return e;
    }

    TempFolder folder;
    std::filesystem::path path;
    VSyntheticRide ride;
    VDataSet dataSet;
};

TEST_F(SwitchWear, LoadMovesMarkedSwitchesAndGathersTheWearOfTheSwitchSide)
{
    WriteStandardRide();
    ASSERT_TRUE(dataSet.Load(PRM_RAIL_SWITCHES)) << dataSet.GetLastError();
    const VSwitchWearList& list = dataSet.GetSwitchWearList();
    ASSERT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.GetCarText(), ride.carNumber);
    EXPECT_EQ(list.GetRideDate().FormatDot(VTimeKind::Seconds), ride.rideDate.FormatDot(VTimeKind::Seconds));

    // Moved by 3 m with its extent: 1993 to 2040 m, the last frame left out, the corrupt 2000-2002 m not counted.
    const VSwitchWear& left = list.GetItem(0);
    EXPECT_EQ(left.GetCoord(), 2003);
    EXPECT_EQ(left.GetExtentStart(), 1993);
    EXPECT_EQ(left.GetExtentEnd(), 2040);
    const std::uint64_t first = ride.GetFrame(1993);
    const std::uint64_t last = ride.GetFrame(2040);
    ASSERT_EQ(left.GetPoints().size(), last - first);
    EXPECT_EQ(left.GetPoints().front().coord, 1993);
    EXPECT_EQ(left.GetPoints().back().coord, 2040 - ride.GetStep());
    const VExpected e = Expect(PRM_PPR_IZN_INT_LEFT, first, last, ride.GetFrame(2000), ride.GetFrame(2002));
    EXPECT_EQ(left.GetCount(), e.count);
    EXPECT_NEAR(left.GetSum(), e.sum, 1e-6);
    EXPECT_FLOAT_EQ(left.GetMax(), 8);
    EXPECT_EQ(left.GetMin(), 0);
    const auto corrupt =
        std::count_if(left.GetPoints().begin(), left.GetPoints().end(), [](const VPoint& p) { return p.corrupt != 0; });
    EXPECT_EQ(static_cast<std::uint64_t>(corrupt), ride.GetFrame(2002) - ride.GetFrame(2000) + 1);

    // A mark exactly at the correction distance leaves the switch; dir -1 gives the extent 2963 to 3010 m.
    const VSwitchWear& right = list.GetItem(1);
    EXPECT_EQ(right.GetCoord(), 3000);
    EXPECT_EQ(right.GetExtentStart(), 2963);
    EXPECT_EQ(right.GetExtentEnd(), 3010);
    const VExpected r = Expect(PRM_PPR_IZN_INT_RIGHT, ride.GetFrame(2963), ride.GetFrame(3010));
    EXPECT_EQ(right.GetCount(), r.count);
    EXPECT_NEAR(right.GetSum(), r.sum, 1e-6);
    EXPECT_FLOAT_EQ(right.GetMax(), 4);

    // No side, and an extent past the end of the ride: nothing gathered.
    EXPECT_TRUE(list.GetItem(2).GetPoints().empty());
    EXPECT_TRUE(list.GetItem(3).GetPoints().empty());
    EXPECT_EQ(list.GetItem(3).GetCount(), 0);
    EXPECT_THROW(list.GetItem(4), std::out_of_range);
}

TEST_F(SwitchWear, SecondLoadKeepsTheListAndUnloadingAWearChannelUnloadsIt)
{
    WriteStandardRide();
    ASSERT_TRUE(dataSet.Load(PRM_RAIL_SWITCHES)) << dataSet.GetLastError();
    ASSERT_TRUE(dataSet.Load(PRM_RAIL_SWITCHES)) << dataSet.GetLastError();
    EXPECT_EQ(dataSet.GetSwitchWearList().GetCount(), 4u);

    const std::set<std::int32_t> unloaded = dataSet.UnloadParameter(PRM_PPR_IZN_INT_RIGHT);
    EXPECT_TRUE(unloaded.contains(PRM_RAIL_SWITCHES));
    EXPECT_FALSE(dataSet.IsLoaded(PRM_RAIL_SWITCHES));
    EXPECT_EQ(dataSet.GetSwitchWearList().GetCount(), 0u);

    ASSERT_TRUE(dataSet.Load(PRM_RAIL_SWITCHES)) << dataSet.GetLastError();
    EXPECT_EQ(dataSet.GetSwitchWearList().GetCount(), 4u);
    EXPECT_EQ(dataSet.GetSwitchWearList().GetItem(0).GetCoord(), 2003);
}

TEST_F(SwitchWear, RideWithoutTheWearChannelsDoesNotLoad)
{
    WriteStandardRide(false);
    EXPECT_FALSE(dataSet.Load(PRM_RAIL_SWITCHES));
    EXPECT_EQ(dataSet.GetLastError(),
              MakeNotLoadedText(PRM_RAIL_SWITCHES, L"Ошибка при загрузке износа рамного рельса"));
    EXPECT_FALSE(dataSet.IsLoaded(PRM_RAIL_SWITCHES));
}

TEST_F(SwitchWear, UnreadableCorrectionDistanceFailsTheLoadWithoutAList)
{
    WriteStandardRide();
    SetCorrectionDistance(L"пять");
    EXPECT_FALSE(dataSet.Load(PRM_RAIL_SWITCHES));
    const std::wstring& error = dataSet.GetLastError();
    EXPECT_EQ(error.rfind(MakeNotLoadedText(PRM_RAIL_SWITCHES, L"") + L" (", 0), 0u) << error;
    EXPECT_NE(error.find(L"Некорректное значение пять параметра Порог идентификации стрелки (м)"), std::wstring::npos)
        << error;
    EXPECT_EQ(dataSet.GetSwitchWearList().GetCount(), 0u);
    EXPECT_FALSE(dataSet.IsLoaded(PRM_RAIL_SWITCHES));
}

TEST_F(SwitchWear, MarkMovesTheNearestSwitchBelowTheDistance)
{
    struct VCase
    {
        std::vector<double> marks;
        std::vector<double> expected;
    };
    const VCase cases[] = {
        {{103}, {103, 106}},      // equally near: the first in list order
        {{111}, {100, 106}},      // exactly at the distance from the nearest: nothing moves
        {{110.9}, {100, 110.9}},  // just below it
        {{102, 101}, {101, 106}}, // a later mark moves the same switch again
        {{200}, {100, 106}},      // far from every switch
    };
    const VSyntheticRide ride = MakeRide({{100, -1, L"1", 1, CROSSING}, {106, 1, L"2", 1, CROSSING}});
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    for (const VCase& c : cases)
    {
        VSwitchWearList list(aprinfo, L"car");
        for (double x : c.marks)
            list.CorrectSwitch(x);
        ASSERT_EQ(list.GetCount(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(list.GetItem(i).GetCoord(), c.expected[i]) << "mark " << c.marks.front() << ", switch " << i;
    }
    VSwitchWearList empty;
    EXPECT_NO_THROW(empty.CorrectSwitch(100));
}

TEST_F(SwitchWear, PageAndTableShowTheSwitchesWithWear)
{
    ride = MakeRide({{2000, 0, L"1", 1, CROSSING}, {3000, 1, L"2<>", -1, CROSSING}});
    ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
    ride.AddChannel(PRM_PPR_IZN_INT_RIGHT);
    ride.Write(path);
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    ASSERT_TRUE(dataSet.Load(PRM_APRINFO)) << dataSet.GetLastError();
    ASSERT_TRUE(dataSet.Load(PRM_PPR_IZN_INT_RIGHT)) << dataSet.GetLastError();
    // 2.6 mm over the right switch but 3.2 mm at its first frame: a mean and a maximum that the page rounds.
    VParameter& wear = dataSet.GetParameter(PRM_PPR_IZN_INT_RIGHT);
    const std::uint64_t first = ride.GetFrame(2963);
    const std::uint64_t last = ride.GetFrame(3010);
    for (std::uint64_t k = first; k < last; ++k)
        wear.GetItem(k) = k == first ? 3.2f : 2.6f;
    ASSERT_TRUE(dataSet.Load(PRM_RAIL_SWITCHES)) << dataSet.GetLastError();
    const VSwitchWearList& list = dataSet.GetSwitchWearList();
    const VSwitchWear& item = list.GetItem(1);
    const double mean = item.GetSum() / item.GetCount();
    ASSERT_GT(mean, 2.6);
    ASSERT_LT(mean, 2.61);

    const std::filesystem::path page = folder.Path() / "page.html";
    list.SwitchWearReportHtml(platform::ToWide(page), dataSet.GetAprinfo(), L"ride<1>.c4f");
    const std::string html = ReadFile(page);
    ASSERT_EQ(html.substr(0, 3), "\xEF\xBB\xBF");
    for (const std::string& piece :
         {std::string("<h3>ride&lt;1&gt;.c4f<br>Боковой износ рамного рельса стрелочных переводов</h3>\r\n"),
          std::string("<tr><td class=left><b>Дата:</b> 14.05.2025 09:30:00</td><td class=left><b>ПС:</b> ЦНИИ-4"),
          std::string("<td class=left><b>Стрелка:</b> 2&lt;&gt; прав. Дв.перекр.</td></tr>\r\n"),
          std::string("<tr><td class=left><b>Начало:</b> 102 км 963 м</td><td class=left><b>Конец:</b> 103 км 10 м"),
          std::string("<td class=left><b>Износ средний:</b> 3 мм</td>\r\n"),
          std::string("<td class=left><b>Износ максимальный:</b> 3 мм</td>\r\n</tr></table><br>\r\n"),
          // The canvases keep the switch's place in the whole list.
          std::string("<canvas id=wear1 width=500 height=100>\r\n<script>\r\nvar wear=[\r\n[0,-3.2], \r\n"
                      "[0.25,-2.6], \r\n"),
          std::string("[46.75,-2.6]\r\n];\r\nvar context=wear1.getContext('2d');\r\n"),
          std::string("for (i=1;i<188;i+=1)\r\n{\r\n"),
          std::string("<canvas id=rail_switch1 width=100 height=100>\r\n<script>\r\n"
                      "var context=rail_switch1.getContext('2d');\r\nvar side=1;\r\nvar orientation=-1;\r\n")})
        EXPECT_NE(html.find(piece), std::string::npos) << piece;
    // The switch of no side is not shown.
    EXPECT_EQ(html.find("wear0"), std::string::npos);
    EXPECT_EQ(html.find("rail_switch0"), std::string::npos);

    const std::filesystem::path table = folder.Path() / "table.csv";
    list.SwitchWearTableCsv(platform::ToWide(table), dataSet.GetAprinfo(), L"");
    const std::string s = WStringToUtf8(GetListSeparator());
    const std::string expected = "\xEF\xBB\xBFНомер" + s + "Ориентация" + s + "Марка крестовины" + s + "Начало" + s +
                                 "Конец" + s + "Средний износ" + s + "Максимальный износ\r\n" + "2<>" + s + "прав." +
                                 s + "Дв.перекр." + s + "102 км 963 м" + s + "103 км 10 м" + s + "2.60319" + s +
                                 "3.2\r\n";
    EXPECT_EQ(ReadFile(table), expected);
}

} // namespace
