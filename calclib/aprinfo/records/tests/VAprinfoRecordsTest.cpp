/*
 * Checks the behaviour of the a-priori records in memory, without a tree or a file: validity by
 * class id, copying, presence and order, display texts, and the values they derive. The derived
 * values are the switch range, the curve angle, the minute rounding, the zero-line type and its
 * ramp. Each test builds its records by hand, and the tables of cases sit on the limits where a
 * result changes.
 */
#include "calclib/aprinfo/records/tests/AprinfoRecordSamples.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AprinfoRecords, DefaultRecordsAreNotValidUntilTheirIdIsRead)
{
    for (const VRecordSample& sample : AllRecordSamples())
    {
        SCOPED_TRACE(sample.name);
        auto record = sample.fresh();
        EXPECT_EQ(record->classId, 0u);
        EXPECT_FALSE(record->IsValid());
        // classId holds the id that was read, GetClassId the one the class expects; a record is
        // valid when they agree.
        record->classId = record->GetClassId();
        EXPECT_TRUE(record->IsValid());
    }
    // Kilometres and switches accept a second, older id as well. It counts for its own class
    // alone: an index record with the old id of kilometres stays invalid.
    VAprinfoKmRecord km;
    km.classId = VAprinfoKmRecord::OLD_CLASS_ID;
    EXPECT_TRUE(km.IsValid());
    VAprinfoSwitchRecord sw;
    sw.classId = VAprinfoSwitchRecord::OLD_CLASS_ID;
    EXPECT_TRUE(sw.IsValid());
    VAprinfoIndexRecord index;
    index.classId = VAprinfoKmRecord::OLD_CLASS_ID;
    EXPECT_FALSE(index.IsValid());
}

TEST(AprinfoRecords, CopiesAreDeepAndKeepTheClassId)
{
    VAprinfoPlanCurve curve;
    curve.classId = VAprinfoPlanCurve::CLASS_ID;
    curve.label.resize(2);
    curve.radius.resize(1);
    VAprinfoPlanCurve copy = curve;
    // The copy is changed and the source inspected: shared label or radius storage would show the
    // 5 or the lost radius in curve.
    copy.label[0].value = 5;
    copy.radius.clear();
    EXPECT_EQ(copy.classId, VAprinfoPlanCurve::CLASS_ID);
    EXPECT_FLOAT_EQ(curve.label[0].value, 0);
    EXPECT_EQ(curve.radius.size(), 1u);
    VAprinfoPlanCurve moved = std::move(copy);
    EXPECT_EQ(moved.label.size(), 2u);
}

TEST(AprinfoRecords, SwitchRangeFollowsDirectionAndMark)
{
    struct Case
    {
        std::int32_t dir;
        std::wstring mark;
        double x, front, rear, base, end;
    };
    // For mark 1/11 the three lengths are 2.765, 28.048 and 2.55. Direction 1 gives x = 1000 +
    // 28.048, front = 1000 - 2.765 and rear = x + 2.55; direction -1 mirrors them. Where x equals
    // o, as with direction 0, front and rear both go to the greater side, to 1002.765 and 1002.55.
    // Base is the smaller of the two and end the greater. An unknown mark takes 2.5, 25 and 2.5.
    const std::vector<Case> cases = {
        {1, L"1/11", 1028.048, 997.235, 1030.598, 997.235, 1030.598},
        {-1, L"1/11", 971.952, 1002.765, 969.402, 969.402, 1002.765},
        {0, L"1/11", 1000, 1002.765, 1002.55, 1002.55, 1002.765},
        {-1, L"Гл.пер.2/9", 1000, 1010, 1010, 1010, 1010},
        {1, L"нет такой", 1025, 997.5, 1027.5, 997.5, 1027.5},
        {1, L"1/11 ", 1025, 997.5, 1027.5, 997.5, 1027.5}, // an exact match only
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir);
        const VAprinfoSwitchRecord sw(c.dir, 1, 1000, L"7", c.mark, 3);
        EXPECT_EQ(sw.isThere, 1);
        EXPECT_NEAR(sw.x, c.x, 1e-9);
        EXPECT_NEAR(sw.front, c.front, 1e-9);
        EXPECT_NEAR(sw.rear, c.rear, 1e-9);
        EXPECT_NEAR(sw.base, c.base, 1e-9);
        EXPECT_NEAR(sw.end, c.end, 1e-9);
    }
    // The whole length is the sum of the three parts; an unknown mark gives 2.5 + 25 + 2.5 = 30.
    EXPECT_DOUBLE_EQ(GetSwitchMarkLength(L"1/18п", VSwitchPart::Whole), 8.72 + 49.258 + 3.836);
    EXPECT_DOUBLE_EQ(GetSwitchMarkLength(L"?", VSwitchPart::Whole), 30);
}

TEST(AprinfoRecords, PlanCurveAngle)
{
    VAprinfoPlanCurve curve;
    // A stored angle other than zero is returned as it is, sign included; zero means that the
    // angle is worked out from the labels.
    curve.angle = -3.5;
    EXPECT_DOUBLE_EQ(curve.GetAngle(), -3.5);
    curve.angle = 0;
    EXPECT_DOUBLE_EQ(curve.GetAngle(), 0);
    VAprinfoCrvLabel mark;
    for (auto [coord, value] : {std::pair{0.0, 0.0f}, {100.0, 100.0f}, {200.0, 100.0f}})
    {
        mark.coord = coord;
        mark.value = value;
        curve.label.push_back(mark);
    }
    // The area under the labels is 100 * 100 / 2 = 5000 on the rise and 100 * 100 = 10000 on the
    // flat part. The sum over 50000 is 0.3 radians, turned into degrees, about 17.19.
    EXPECT_NEAR(curve.GetAngle(), 15000.0 / 50000.0 * 57.29577951308232, 1e-12);

    // Clear differs between the curves: a plan curve gets id -1, while a level curve keeps its id
    // and loses only its presence among the two fields checked.
    curve.Clear();
    EXPECT_EQ(curve.id, -1);
    EXPECT_TRUE(curve.label.empty());
    VAprinfoLevelCurve level;
    level.id = 9;
    level.isThere = 1;
    level.Clear();
    EXPECT_EQ(level.id, 9);
    EXPECT_EQ(level.isThere, 0);
}

TEST(AprinfoRecords, TextsOfDivisionsDistancesAndKinds)
{
    VAprinfoDivisionRecord division;
    division.pdbCode = L"7";
    EXPECT_EQ(division.GetText(L"/"), L"ПДБ-7");
    EXPECT_FALSE(division.HasNoCodes());
    // Only the levels with a code enter the text, the separator standing between them. The name in
    // pdbFio has no code beside it and adds nothing.
    division.pdbCode.clear();
    division.pchCode = L"12";
    division.pdCode = L"3";
    division.pdbFio = L"Иванов";
    EXPECT_EQ(division.GetText(L"/"), L"ПЧ-12/ПД-3");
    EXPECT_EQ(division.GetPchFullName(), L"ПЧ-12");
    division.pchCode.clear();
    division.pdCode.clear();
    EXPECT_TRUE(division.HasNoCodes());

    VAprinfoDistRecord dist;
    // The prefix stays even when the code is empty.
    EXPECT_EQ(dist.GetFullName(), L"ПЧ-");

    EXPECT_EQ(SpalaKindText(3), L"ЖБШ до 2005 (К)");
    EXPECT_EQ(SpalaKindText(9), L"неопр.");
    EXPECT_EQ(SpalaKindToCrosstieTypeId(0), 2);
    EXPECT_EQ(SpalaKindToCrosstieTypeId(3), 17);
    // A kind outside the table falls back to the same type as kind 0.
    EXPECT_EQ(SpalaKindToCrosstieTypeId(-1), 2);
    VAprinfoChamJointRecord joint;
    joint.value = 2;
    EXPECT_EQ(joint.GetText(), L"Уравн.прибор");
    joint.value = 4;
    EXPECT_EQ(joint.GetText(), L"");
    VAprinfoTestrunRecord run;
    run.machine = 4;
    EXPECT_EQ(run.GetMachineText(), L"ВПО + ВПР + ДСП");
    EXPECT_EQ(MachineKindText(0), L"");
}

TEST(AprinfoRecords, PresenceAndOrder)
{
    VAprinfoIndexRecord index;
    index.value = 1;
    VAprinfoSpalaRecord spala;
    VAprinfoChamJointRecord joint;
    EXPECT_TRUE(index.IsThere());
    // Default records differ: a spala record counts as present, a joint or an object doesn't.
    EXPECT_TRUE(spala.IsThere());
    EXPECT_FALSE(joint.IsThere());
    VAprinfoObjectRecord object;
    EXPECT_FALSE(object.IsThere());

    // Order goes by base and then by end: b precedes c although it ends later. Equal records are
    // not less than each other either way, as sorting requires.
    VAprinfoBasicRecord a, b, c, d;
    a.base = 10, a.end = 20;
    b.base = 10, b.end = 30;
    c.base = 11, c.end = 12;
    d = a;
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_FALSE(a < d);
    EXPECT_FALSE(d < a);
}

TEST(AprinfoRecords, RoundToMinuteTakesTheLowerOfTwoEquallyNear)
{
    // The fraction counts in sixtieths: 0.51 * 60 = 30.6 goes to 31, while 0.375 * 60 = 22.5 is a
    // tie and goes down to 22.
    EXPECT_NEAR(RoundToMinute(55.51), 55.0 + 31.0 / 60.0, 1e-12);
    EXPECT_DOUBLE_EQ(RoundToMinute(0.375), 22.0 / 60.0);
}

TEST(AprinfoRecords, CurveLabelChecks)
{
    const auto curveWith = [](std::vector<double> coords)
    {
        VAprinfoBaseCurve curve;
        for (double coord : coords)
        {
            VAprinfoCrvLabel mark;
            mark.coord = coord;
            curve.label.push_back(mark);
        }
        return curve;
    };
    // Equal neighbours are in order; only a step back is an error. The list in wrong order has an
    // even count and the odd one is in order, so each trips one check alone.
    EXPECT_EQ(curveWith({10, 10, 20, 30}).CheckLabels(), L"");
    EXPECT_EQ(curveWith({10, 30, 20, 40}).CheckLabels(), L"Неверный порядок меток на кривой");
    EXPECT_EQ(curveWith({10, 20, 30}).CheckLabels(), L"Нечетное число меток на кривой");
    EXPECT_EQ(curveWith({}).CheckLabels(), L"");
}

TEST(AprinfoRecords, ZeroLineTypeAndRamp)
{
    struct Case
    {
        VAprinfoZLRecord::VZeroLineKind kind;
        double base, end;
        std::int32_t type;
    };
    using K = VAprinfoZLRecord::VZeroLineKind;
    // Type 1 has both values below the limit, type 2 just one, type 3 both at or above it and
    // nearly equal, type 4 both but different, the sign counting. The limit itself, 5 in plan and
    // 10 in level, is no longer below. A NaN acts as a value that reaches the limit and equals
    // nothing.
    const std::vector<Case> cases = {
        {K::Plan, 4.9, 5.0, 2},   {K::Plan, 6.0, 6.05, 3}, {K::Plan, 6.0, -6.0, 4},       {K::Plan, 1, -2, 1},
        {K::Level, 9.9, -9.9, 1}, {K::Level, 10, 5, 2},    {K::Plan, std::nan(""), 1, 2}, {K::Plan, std::nan(""), 6, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.base << " " << c.end);
        VAprinfoZLRecord zl;
        zl.value_base = c.base;
        zl.value_end = c.end;
        zl.SetTypeFromValues(c.kind);
        EXPECT_EQ(zl.zlType, c.type);
    }
    VAprinfoZLRecord ramp;
    ramp.base = 100;
    ramp.end = 200;
    ramp.value_base = 10;
    ramp.value_end = 30;
    // At 125 the line from 10 to 30 stands at 15, which is 5 from the base value and 15 from the
    // end value. Beyond the end it goes on unclamped: at 300 it stands at 50, 40 from the base.
    EXPECT_DOUBLE_EQ(ramp.GetRamp(125, VAprinfoZLRecord::VRampFrom::Base), 5);
    EXPECT_DOUBLE_EQ(ramp.GetRamp(125, VAprinfoZLRecord::VRampFrom::End), 15);
    EXPECT_DOUBLE_EQ(ramp.GetRamp(300, VAprinfoZLRecord::VRampFrom::Base), 40);
}
