// The JSON reader (and the settings' singleton lock) include the old bind header, which would note the global
// placeholders on every build.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS

#include "kesp/acquisition/VKespRideDescr.h"
#include "baselib/platform/WidePaths.h"
#include "kesp/acquisition/ControlSource.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VInmFrame.h"

#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace
{
std::shared_ptr<VWayPoint> Point(std::int32_t km, float m, std::int32_t kind = PointArbitrary)
{
    auto point = std::make_shared<VWayPoint>();
    point->kind = kind;
    point->position = VWayCoord(km, m);
    return point;
}

VRideSection Section(VWayCoord from, VWayCoord to, std::int32_t direction)
{
    VRideSection section(std::make_shared<VDirWay>(), Point(from.km, from.m), Point(to.km, to.m));
    section.direction = direction;
    return section;
}

std::string InmFrameBytes(double coordinate, std::uint32_t dpp, std::uint32_t rideTime, std::uint16_t version)
{
    std::string frame(InmFrame::Size, '\0');
    le::Store(frame.data() + InmFrame::AbsCoord, coordinate);
    le::Store(frame.data() + InmFrame::Dpp, dpp);
    le::Store(frame.data() + InmFrame::TimeLow, static_cast<std::uint16_t>(rideTime & 0xFFFF));
    le::Store(frame.data() + InmFrame::TimeHigh, static_cast<std::uint16_t>(rideTime >> 16));
    le::Store(frame.data() + InmFrame::Version, version);
    return frame;
}
} // namespace

TEST(VKespRideDescr, FreshDescriptionHasNoSourceAndNoRoute)
{
    const VKespRideDescr description;
    EXPECT_EQ(description.sourceKind, SourceNetwork);
    EXPECT_EQ(DescribeDataSource(description, true), L"сеть");
    EXPECT_EQ(description.source.firstFrame, ~std::uint64_t(0));
    EXPECT_EQ(description.source.lastFrame, ~std::uint64_t(0));
    EXPECT_EQ(description.source.version, -1);
    EXPECT_EQ(description.kmDirection, 0);
    EXPECT_TRUE(description.route.empty());
    EXPECT_TRUE(description.importFormat.empty());
    EXPECT_FALSE(description.settings.store) << "the snapshot is bound to no store";
    EXPECT_EQ(description.source.rideDate.ToTimeT(), 0);

    const VRideSection section;
    EXPECT_EQ(section.client.workstationId, GetWorkstationId());
    EXPECT_EQ(section.database.backupWarnDays, 2147483647);
    EXPECT_EQ(section.database.checkWarnDays, 2147483647);
}

TEST(VKespRideDescr, PointTexts)
{
    struct Case
    {
        std::int32_t kind;
        std::int32_t atMark;
        std::wstring kindText;
        std::wstring withBinding;
        std::wstring withoutBinding;
    };
    const std::vector<Case> cases = {
        {PointSwitch, 1, L"<Стрелка/S17>", L"12 км 346 м: №5 л/пр [метка оп.]", L"12 км 346 м: №5 л/пр"},
        {PointStationStart, 0, L"<Петушки/начало>", L"12 км 346 м: Петушки (2301) - начало [нач.уч.]",
         L"12 км 346 м: Петушки (2301) - начало"},
        {PointStationEnd, 0, L"<Петушки/конец>", L"12 км 346 м: Петушки (2301) - конец [нач.уч.]",
         L"12 км 346 м: Петушки (2301) - конец"},
        {PointWayStart, 0, L"<Нач.напр.>", L"12 км 346 м: начало пути [нач.уч.]", L"12 км 346 м: начало пути"},
        {PointWayEnd, 0, L"<Конец напр.>", L"12 км 346 м: конец пути [нач.уч.]", L"12 км 346 м: конец пути"},
        {PointArbitrary, 1, L"<Произвольная точка>", L"12 км 346 м: произв. точка [метка оп.]",
         L"12 км 346 м: произв. точка"},
        {PointNotGiven, 0, L"<Неуказанная точка>", L"12 км 346 м: точка не указана [нач.уч.]",
         L"12 км 346 м: точка не указана"},
        {8, 0, L"", L"12 км 346 м:  [нач.уч.]", L"12 км 346 м: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        VWayPoint point;
        point.kind = c.kind;
        point.name = L"Петушки";
        point.code = c.kind == PointSwitch ? L"S17" : L"2301";
        point.description = L"№5 л/пр";
        point.position = VWayCoord(12, 345.6f);
        point.atOperatorMark = c.atMark;
        EXPECT_EQ(point.GetKindText(), c.kindText);
        EXPECT_EQ(point.GetText(true), c.withBinding);
        EXPECT_EQ(point.GetText(false), c.withoutBinding);
    }
}

TEST(VKespRideDescr, SectionDirectionAndPositionsInside)
{
    struct Case
    {
        const char* name;
        std::int32_t direction;
        std::int32_t compared;
        std::vector<VWayCoord> inside;
        std::vector<VWayCoord> outside;
    };
    const std::vector<Case> cases = {
        {"decreasing by its points", 0, -1, {{120, 500}, {119, 0}, {118, 0}}, {{120, 501}, {117, 999}}},
        {"set increasing while its start lies after its end", 1, 1, {}, {{120, 500}, {119, 0}, {118, 0}}},
        {"set decreasing", -5, -1, {{120, 500}, {118, 0}}, {{121, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VRideSection section = Section({120, 500}, {118, 0}, c.direction);
        EXPECT_EQ(CompareSectionEnds(section), c.compared);
        for (const VWayCoord& position : c.inside)
            EXPECT_TRUE(SectionContainsPosition(section, position)) << KmPosText(position);
        for (const VWayCoord& position : c.outside)
            EXPECT_FALSE(SectionContainsPosition(section, position)) << KmPosText(position);
    }
    EXPECT_EQ(CompareSectionEnds(Section({118, 0}, {120, 500}, 0)), 1);
    EXPECT_EQ(CompareSectionEnds(Section({118, 5}, {118, 5}, 0)), 0);
    EXPECT_TRUE(SectionContainsPosition(Section({118, 5}, {118, 5}, 0), VWayCoord(118, 5)));
    VRideSection open = Section({118, 0}, {120, 0}, 0);
    open.end.reset();
    EXPECT_FALSE(SectionContainsPosition(open, VWayCoord(119, 0)));
}

TEST(VKespRideDescr, DirectionWayTexts)
{
    VDirWay dirWay;
    dirWay.directionCode = L"12345";
    dirWay.wayNumber = L"1";
    dirWay.directionName = L"Москва - Петушки";
    dirWay.wayRange = VWaySection(VWayCoord(10, 0), VWayCoord(14, 250.4f));
    EXPECT_EQ(dirWay.GetText(), L"12345-1 (Москва - Петушки)");
    EXPECT_EQ(dirWay.GetRangeText(), L"12345-1 (Москва - Петушки) 10 км 0 м - 14 км 250 м");
}

TEST(VKespRideDescr, MeasurementFileIsDescribedAndLogged)
{
    TempFolder folder;
    std::string bytes = InmFrameBytes(0, 0, 0, 9);
    bytes += InmFrameBytes(1000.0, 100, 1700000000, 8);
    bytes += InmFrameBytes(1100.0, 300, 1700000010, 8);
    bytes += InmFrameBytes(1250.0, 400, 1700000020, 9);
    bytes += InmFrameBytes(3e7, 500, 1700000030, 9);
    const auto path = folder.Write("ride.inm", bytes);

    VKespRideDescr description;
    description.sourceKind = SourceInmFast;
    description.source.file = VFileName(platform::ToWide(path));
    VLogCapture log;
    ASSERT_TRUE(DescribeInmSource(description.source));
    const VRideDataSource& source = description.source;
    EXPECT_EQ(source.firstFrame, 1u);
    EXPECT_EQ(source.lastFrame, 3u);
    EXPECT_DOUBLE_EQ(source.fileStart, 1000.0);
    EXPECT_DOUBLE_EQ(source.fileEnd, 1250.0);
    EXPECT_EQ(source.version, 9);
    EXPECT_DOUBLE_EQ(source.decodeStart, 1000.0);
    EXPECT_DOUBLE_EQ(source.decodeEnd, 1250.0);
    EXPECT_DOUBLE_EQ(source.metresPerFrame, 125.0);
    EXPECT_DOUBLE_EQ(source.metresPerTick, 250.0 / 300.0);
    EXPECT_EQ(source.fileSize, 5 * 512);
    EXPECT_EQ(source.rideDate.ToTimeT(), 1700000020);
    EXPECT_TRUE(log.Has(LogLevelInfo, L"ride.inm: INM; вер. 9, 5 кадров, расшифровка с #1 (1000 м) до #3 (1250 м)"));
    EXPECT_EQ(DescribeDataSource(description, true), L" файл [ride.inm]");
    EXPECT_EQ(DescribeDataSource(description, false), L" файл [" + platform::ToWide(path) + L"] 3 кадров");

    const VRideDataSource before = source;
    description.source.file = VFileName(platform::ToWide(folder.Path() / "missing.inm"));
    EXPECT_FALSE(DescribeInmSource(description.source));
    EXPECT_EQ(description.source.lastFrame, before.lastFrame) << "a failed read changes nothing";
}

TEST(VKespRideDescr, OneFrameFileHasNoLengthPerFrameOrTick)
{
    TempFolder folder;
    const auto path = folder.Write("one.inm", InmFrameBytes(0, 0, 0, 9) + InmFrameBytes(500.0, 7, 0, 9));
    VRideDataSource source;
    ResetDataSourceInfo(source);
    source.file = VFileName(platform::ToWide(path));
    ASSERT_TRUE(DescribeInmSource(source));
    EXPECT_EQ(source.firstFrame, source.lastFrame);
    EXPECT_EQ(source.metresPerFrame, 0.0);
    EXPECT_EQ(source.metresPerTick, 0.0);
}

TEST(ControlSource, RouteSiteFragmentKeepsItsOrderAndEscapesValues)
{
    VDirWay dirWay;
    dirWay.directionCode = L"12345";
    dirWay.wayNumber = L"";
    dirWay.roadNumber = L"17\", \"x\": \"1";
    const std::wstring fragment = MakeRouteSiteJson(dirWay);
    EXPECT_EQ(fragment, LR"("siteid": "17\", \"x\": \"1", "upnom": "12345", "putnom": "")");
    boost::property_tree::wptree parsed;
    std::wistringstream in(L"{" + fragment + L"}");
    boost::property_tree::read_json(in, parsed);
    EXPECT_EQ(parsed.size(), 3u) << "a quote in a value cannot add a member";
    EXPECT_EQ(parsed.get<std::wstring>(L"siteid"), dirWay.roadNumber);
}

TEST(ControlSource, ReportsCountTheirPacketsAndLeaveOutEmptyParts)
{
    const std::wstring full = MakeOmbrikReportJson(ReportError, L"Ошибка \"записи\"\n", LR"({"system": "1"})");
    const std::wstring bare = MakeOmbrikReportJson(ReportProgramStarted, L"", L"");

    std::wistringstream lines(full);
    std::vector<std::wstring> got;
    for (std::wstring line; std::getline(lines, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), 13u);
    EXPECT_EQ(got[0], L"{");
    EXPECT_EQ(got[1], LR"(  "meta": {)");
    EXPECT_EQ(got[2], LR"(    "protocolVersion": "1.0",)");
    EXPECT_EQ(got[3], LR"(   "softwareVersion": "1.0",)");
    EXPECT_EQ(got[4].substr(0, 17), LR"(   "timeStamp": ")");
    EXPECT_EQ(got[4].size(), 17u + 19u + 1u);
    EXPECT_EQ(got[5], L"  },");
    EXPECT_EQ(got[6], LR"(  "common": {)");
    EXPECT_EQ(got[7], LR"(    "code": "-1",)");
    EXPECT_EQ(got[8], LR"(    "comment": "Ошибка \"записи\"\n",)");
    EXPECT_EQ(got[9], LR"(    "ombrik": {"system": "1"}, )");
    EXPECT_EQ(got[11], L"  }");
    EXPECT_EQ(got[12], L"}");
    EXPECT_EQ(full.back(), L'\n');

    boost::property_tree::wptree first;
    boost::property_tree::wptree second;
    std::wistringstream a(full);
    std::wistringstream b(bare);
    boost::property_tree::read_json(a, first);
    boost::property_tree::read_json(b, second);
    EXPECT_EQ(second.get<int>(L"common.NumPac"), first.get<int>(L"common.NumPac") + 1);
    EXPECT_EQ(first.get<std::wstring>(L"common.comment"), L"Ошибка \"записи\"\n");
    EXPECT_EQ(second.get_child(L"common").count(L"comment"), 0u);
    EXPECT_EQ(second.get_child(L"common").count(L"ombrik"), 0u);
}
