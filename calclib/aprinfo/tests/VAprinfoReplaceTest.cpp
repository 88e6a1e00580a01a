/*
 * Checks the calls that replace whole lists of a loaded container: each validates the new records
 * against the loaded range before taking them over. Loaded supplies a range of 3000 m with default
 * lists, so a refusal can be recognised by the defaults still being in place. Speeds tolerate
 * small gaps, other lists must fit exactly, and profile marks and passport curves are filtered one
 * by one. Problems are reported through the return value, the returned text or the program log,
 * and the last test covers the report on missing data.
 */
#include "AprinfoTestRecords.h"
#include "calclib/aprinfo/VAprinfo.h"

#include "baselib/log/VProgramLog.h"

#include <gtest/gtest.h>

namespace
{

// A loaded range [0, 3000) of three kilometres, numbered from 0.
VAprinfo Loaded()
{
    VAprinfo a;
    a.MakeDefaultRange(0, 3000, 0);
    return a;
}

VAprinfoSpeedRecord Speed(double base, double end, VSpeeds speeds = VSpeeds(VSpeed(60), VSpeed(50)))
{
    auto record = Range<VAprinfoSpeedRecord>(base, end);
    record.spd = speeds;
    return record;
}

// An empty log gives an empty string, which also keeps count - 1 from wrapping round below zero.
std::wstring LastLogText()
{
    const std::size_t count = VProgramLog::Instance().GetVisibleCount();
    return count == 0 ? L"" : VProgramLog::Instance().GetVisibleRecord(count - 1).GetText();
}

} // namespace

TEST(AprinfoReplace, SpeedsMustCoverTheRangeWithGapsOfAtMostFiveMetres)
{
    struct Case
    {
        const char* name;
        std::vector<VAprinfoSpeedRecord> speeds;
        bool accepted;
    };
    // The speeds must start at 0, end at 3000 and follow each other within the tolerance. An end
    // at 2999 is refused although it is only 1 m short, so the tolerance applies between records
    // and not at the end of the range.
    const std::vector<Case> cases = {
        {"gap of 4 m", {Speed(0, 1000), Speed(1004, 2000), Speed(2000, 3000)}, true},
        {"gap of 6 m", {Speed(0, 1000), Speed(1006, 2000), Speed(2000, 3000)}, false},
        {"overlap of 3 m", {Speed(0, 1000), Speed(997, 2000), Speed(2000, 3000)}, true},
        {"short of the end", {Speed(0, 1000), Speed(1000, 2999)}, false},
        {"reversed record", {Speed(0, 1000), Speed(2000, 1000), Speed(1000, 3000)}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VAprinfo a = Loaded();
        EXPECT_EQ(a.ReplaceSpeeds(c.speeds, 4, L"Проект"), c.accepted);
        if (c.accepted)
        {
            ASSERT_EQ(a.speedList.GetCount(), 3u);
            // The later record is moved to the end of the earlier one in both directions: 1004
            // goes back to 1000 and 997 goes forward to 1000.
            EXPECT_DOUBLE_EQ(a.speedList.GetItem(1).base, 1000);
            EXPECT_EQ(a.speedStatus, 4);
            EXPECT_EQ(a.speedDescription, L"Проект");
            EXPECT_FALSE(a.speedList.IsDefault());
        }
        else
        {
            // A refusal must leave the list as it was: the single default record with a passenger
            // speed of 40.
            EXPECT_EQ(a.speedList.GetCount(), 1u);
            EXPECT_EQ(a.GetSpeed(PassengerCategory, 10), VSpeed(40));
        }
    }
}

TEST(AprinfoReplace, OtherListsMustCoverTheRangeExactly)
{
    VAprinfo a = Loaded();
    auto category = [](double base, double end, std::int32_t value)
    {
        auto record = Range<VAprinfoIndexRecord>(base, end);
        record.value = value;
        return record;
    };
    // A gap of 0.5 m, which the speeds would tolerate, is enough for a refusal here.
    EXPECT_FALSE(a.ReplaceWayCategories({category(0, 1000, 2), category(1000.5, 3000, 3)}));
    EXPECT_TRUE(a.ReplaceWayCategories({category(0, 1000, 2), category(1000, 3000, 3)}));
    EXPECT_EQ(a.GetWayCategory(1500, 1600), 3);

    EXPECT_FALSE(a.ReplacePch({Range<VAprinfoDistRecord>(0.001, 3000)}));
    // The default flag is cleared only by an accepted replacement, so it tells whether real data
    // has arrived.
    EXPECT_TRUE(a.pchList.IsDefault());
    EXPECT_TRUE(a.ReplacePch({Range<VAprinfoDistRecord>(0, 3000)}));
    EXPECT_FALSE(a.pchList.IsDefault());
    EXPECT_TRUE(
        a.ReplaceDivisions({Range<VAprinfoDivisionRecord>(0, 1000), Range<VAprinfoDivisionRecord>(1000, 3000)}));
    EXPECT_EQ(a.divisionList.GetCount(), 2u);
}

TEST(AprinfoReplace, ProfileMarksOutsideTheWayAreLeftOut)
{
    // The log is one shared instance, so each LastLogText check comes right after the call whose
    // message it reads.
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    VAprinfo a = Loaded();
    VAprinfoProfLabel mark;
    mark.coord = 100;
    a.profList.Add(mark);
    // An empty list counts as success but replaces nothing: the mark at 100 stays and only a
    // message is logged.
    EXPECT_TRUE(a.ReplaceProfileMarks({}));
    EXPECT_EQ(a.profList.GetCount(), 1u);
    EXPECT_EQ(LastLogText(), L"Отсутствуют опорные метки профиля на участке ремонта");

    // The end of the range belongs to the way, so 3000 is kept while 3200 is skipped. The old mark
    // at 100 is gone, which leaves 500 and 3000.
    std::vector<VAprinfoProfLabel> marks(3);
    marks[0].coord = 500;
    marks[1].coord = 3200;
    marks[2].coord = 3000;
    EXPECT_TRUE(a.ReplaceProfileMarks(marks));
    ASSERT_EQ(a.profList.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(a.profList.GetItem(1).coord, 3000);
    EXPECT_EQ(LastLogText(), L"Пропущена метка профиля за пределами пути: 3 км 200 м");
}

TEST(AprinfoReplace, PassportCurvesWithinTheRangeAreCheckedAndLined)
{
    VAprinfo a = Loaded();
    // Builds a curve with transitions of 10 m at both ends and one radius of 600. The curve must
    // be longer than 20 m for its marks to stay in order.
    auto curve = [](double base, double end)
    {
        auto plan = Range<VAprinfoPlanCurve>(base, end);
        plan.isThere = 1;
        for (double c : {base, base + 10, end - 10, end})
        {
            VAprinfoCrvLabel label;
            label.coord = c;
            plan.label.push_back(label);
        }
        plan.radius.resize(1);
        plan.radius[0].radius = 600;
        return plan;
    };
    const std::wstring messages = a.ReplacePassportCurves({curve(100, 400), curve(300, 600), curve(2900, 3001)}, {});
    // The curve check's warning first, then those of the line build, each on a line of its own.
    EXPECT_EQ(messages.rfind(L"Перекрывающиеся кривые на плане на участке 300 - 400\n", 0), 0u);
    // The line build reports 300-390 and not 300-400, as the first curve's closing transition
    // begins at 400 - 10 = 390.
    EXPECT_NE(messages.find(L"\nПерекрывающиеся элементы паспортной линии на плане в районе 0 км 300 м - 0 км 390 м\n"),
              std::wstring::npos);
    // The curve that sticks out by 1 m is dropped; fillers take its place.
    EXPECT_EQ(CountPresentCurves(a.crvPassport.curvePlanList), 2u);
    // 2950 lay on the dropped curve and now has the radius of straight track.
    EXPECT_EQ(a.GetPassportRadius(2950), 50000);
    EXPECT_EQ(a.GetPassportRadius(200), 600);
    EXPECT_EQ(a.crvPassport.curveLevelList.GetCount(), 1u); // one filler over the range
}

TEST(AprinfoReplace, MissingDataReport)
{
    VAprinfo a;
    a.MakeDefaultRange(0, 1000, 0);
    a.speedList.Clear();
    a.speedList.Add(Speed(0, 100));
    // An empty set of speeds marks the stretch 100-600 as missing, although a record covers it.
    a.speedList.Add(Speed(100, 600, VSpeeds()));
    a.speedList.Add(Speed(600, 1000));
    a.divisionList.GetItem(0).pchCode = L"7";
    EXPECT_EQ(a.GetMissingDataReport(VRange(0, 1000)),
              L"Отсутствуют скорости по приказу на участке:\n0 км 100 м - 0 км 600 м\n\n");
    // The report is limited to the range asked for, and 700-1000 does not touch the stretch
    // without speeds.
    EXPECT_EQ(a.GetMissingDataReport(VRange(700, 1000)), L"");

    // Now 600-1000 lacks speeds as well. Adjoining stretches are listed separately, not merged,
    // and the heading changes to the plural.
    a.speedList.GetItem(2).spd = VSpeeds();
    a.divisionList.GetItem(0).pchCode.clear();
    EXPECT_EQ(a.GetMissingDataReport(VRange(0, 1000)),
              L"Отсутствуют скорости по приказу на участках:\n0 км 100 м - 0 км 600 м\n0 км 600 м - 1 км 0 м\n\n"
              L"Отсутствуют подразделения на участке:\n0 км 0 м - 1 км 0 м\n\n");

    // Messages are appended to the text already there, each with a line break. The result is true
    // only when there was nothing to report.
    std::wstring text = L"a\n";
    EXPECT_TRUE(LogMessages({}, text));
    EXPECT_FALSE(LogMessages({L"x", L"y"}, text));
    EXPECT_EQ(text, L"a\nx\ny\n");
}
