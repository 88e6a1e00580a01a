/*
 * Checks a repair project on its way from the database to the passport: loading its header and
 * data, checking its contents, and applying it to a-priori data. The header is loaded first, then
 * the data, which also needs a kilometre list to turn way coordinates into absolute ones. The
 * database tests also count open transactions, since a load has to close its own whether it
 * succeeds, refuses or throws. The check of speeds and curves works on hand-made projects and
 * needs no database.
 */
#include "AprinfoDbFixture.h"

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VRepairProject.h"

namespace
{
// Kilometres 0 to 19 of 1000 m from absolute 0.
VAprinfo Kilometres()
{
    VAprinfo aprinfo;
    for (std::int32_t km = 0; km < 20; ++km)
    {
        VAprinfoKmRecord record;
        record.km = km;
        // The number doubles as the position, so an expected value can be read straight off a way
        // coordinate: 8 km 300 m is 8300.
        record.base = 1000.0 * km;
        record.end = record.base + 1000;
        record.len = 1000;
        aprinfo.kmList.Add(record);
    }
    // The bounds are members of their own and do not follow from adding records, so they are set
    // to match the list.
    aprinfo.absCoordBase = 0;
    aprinfo.absCoordEnd = 20000;
    return aprinfo;
}

// Sets the passenger category alone; the other categories stay as a new section has them.
VRepairSpeedSection Speeds(VWayCoord start, VWayCoord end, std::int32_t passenger)
{
    VRepairSpeedSection section;
    section.section = VWaySection(start, end);
    section.speeds.SetSpeed(PassengerCategory, VSpeed(passenger));
    return section;
}
} // namespace

class RepairProjectDb : public AprinfoDb
{
};

TEST_F(RepairProjectDb, LoadsTheHeaderAndTheProjectData)
{
    VRepairProject project(1);
    ASSERT_TRUE(project.LoadHeader(db)) << WStringToString(project.message);
    EXPECT_EQ(project.section, VWaySection(VWayCoord(8, 1), VWayCoord(9, 1)));
    EXPECT_EQ(project.dirCode, L"12345");
    EXPECT_EQ(project.dirName, L"Москва - Петушки");
    EXPECT_EQ(project.wayCode, L"1");
    EXPECT_EQ(project.repairTypeId, 1);
    EXPECT_EQ(project.repairTypeName, L"Усиленный капитальный ремонт пути");
    EXPECT_EQ(project.categoryBefore, 1);
    EXPECT_EQ(project.categoryBeforeName, L"1 категория");
    EXPECT_EQ(project.categoryAfterName, L"2 категория");
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);

    const VAprinfo aprinfo = Kilometres();
    ASSERT_TRUE(project.LoadData(db, aprinfo)) << WStringToString(project.message);
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
    // The train section cuts the order section into three pieces.
    ASSERT_EQ(project.speeds.size(), 3u);
    // The middle piece, 300 to 500 m, carries the order's speeds together with the train's speed
    // in category 4; the first piece shows that category 4 does not leak out of the train section.
    EXPECT_EQ(project.speeds[1].section, VWaySection(VWayCoord(8, 300), VWayCoord(8, 500)));
    EXPECT_EQ(project.speeds[1].speeds.GetSpeed(PassengerCategory), VSpeed(120));
    EXPECT_EQ(project.speeds[1].speeds.GetSpeed(FreightCategory), VSpeed(80));
    EXPECT_EQ(project.speeds[1].speeds.GetSpeed(4), VSpeed(100));
    EXPECT_FALSE(project.speeds[0].speeds.HasSpeed(4));

    ASSERT_EQ(project.curves.size(), 1u);
    const VRepairCurve& curve = project.curves[0];
    // Side -1 makes both curvature and elevation negative, while the width norm stays positive.
    EXPECT_EQ(curve.side, -1);
    EXPECT_FLOAT_EQ(curve.curvature, -50);
    EXPECT_FLOAT_EQ(curve.elevation, -50);
    EXPECT_FLOAT_EQ(curve.widthNorm, 1530);
    EXPECT_DOUBLE_EQ(curve.firstTransitionEnd, 8300);
    EXPECT_DOUBLE_EQ(curve.secondTransitionStart, 8700);

    ASSERT_EQ(project.levelNorms.size(), 1u);
    EXPECT_EQ(project.levelNorms[0].norm, 10);
    // The end is the project's own end, 9 km 1 m, in absolute metres.
    EXPECT_DOUBLE_EQ(project.levelNorms[0].absEnd, 9001);
    ASSERT_EQ(project.referenceMarks.size(), 1u);
    EXPECT_FLOAT_EQ(project.referenceMarks[0].profile, 101.5f);
    ASSERT_EQ(project.projectMarks.size(), 1u);
    EXPECT_EQ(project.projectMarks[0].coord, VWayCoord(8, 900));
    ASSERT_EQ(project.kmEstimates.size(), 1u);
    EXPECT_EQ(project.kmEstimates[0].degree2, 3);
    EXPECT_EQ(project.kmEstimates[0].degree4, 1);
}

TEST_F(RepairProjectDb, AnUnknownProjectIsRefused)
{
    VRepairProject project(99);
    EXPECT_FALSE(project.LoadHeader(db));
    EXPECT_EQ(project.message, L"Отсутствуют данные о ремонте");
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);

    // A project whose section is set needs no header.
    VRepairProject known(99);
    // The id is the one refused above, so a true result here does not prove that the project
    // exists in the database.
    known.section = VWaySection(VWayCoord(1, 0), VWayCoord(2, 0));
    EXPECT_TRUE(known.LoadHeader(db));
}

TEST_F(RepairProjectDb, ARefusedCommitOfALoadThrowsAndLeavesNoTransactionOpen)
{
    VRepairProject project(1);
    {
        // Commits are refused as long as this object lives. The inner block ends its life before
        // the last load, which needs them to work again.
        VRefusedCommits refused(db);
        // A refused commit surfaces as an exception, unlike an unknown project, which gives false
        // and a message. Callers have to handle both.
        EXPECT_THROW(project.LoadHeader(db), std::runtime_error);
        EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
        EXPECT_THROW(project.LoadData(db, Kilometres()), std::runtime_error);
        EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
    }
    // The load reads only: once commits are taken again, it loads as before.
    VRepairProject again(1);
    EXPECT_TRUE(again.LoadHeader(db)) << WStringToString(again.message);
}

TEST(RepairProjectCheck, ReportsSpeedsCoordinatesAndOverlaps)
{
    const VAprinfo aprinfo = Kilometres();
    VRepairProject project(1);
    project.section = VWaySection(VWayCoord(8, 0), VWayCoord(9, 0));
    // The faults are laid out one after another: 47 is not a multiple of 5, the second section
    // starts at 300 m before the first ends at 400 m, and nothing covers 600 to 700 m.
    project.speeds = {Speeds(VWayCoord(8, 0), VWayCoord(8, 400), 47), Speeds(VWayCoord(8, 300), VWayCoord(8, 600), 60),
                      Speeds(VWayCoord(8, 700), VWayCoord(9, 0), 60)};
    VRepairCurve beyond;
    // The kilometre list ends with number 19, so km 25 is out of bounds. Both ends of the curve
    // lie there, yet one message about its start is expected.
    beyond.start = VWayCoord(25, 0);
    beyond.end = VWayCoord(25, 500);
    project.curves = {beyond};
    EXPECT_EQ(project.Check(aprinfo), L"На участке 8 км 0 м - 8 км 400 м скорость  пасс (47) не кратна 5\n"
                                      L"Пересечение границ участков скоростей 8 км 400 м - 8 км 300 м\n"
                                      L"Не заполнен участок скоростей 8 км 600 м - 8 км 700 м\n"
                                      L"Начало проектной кривой 25 км 0 м: километр вне границ пути\n");
    // One section that covers the project from end to end leaves no gap or overlap, and 60 is a
    // multiple of 5.
    project.speeds = {Speeds(VWayCoord(8, 0), VWayCoord(9, 0), 60)};
    project.curves.clear();
    EXPECT_EQ(project.Check(aprinfo), L"");
}

TEST_F(RepairProjectDb, AppliedProjectReplacesThePassportOfItsSection)
{
    VAprinfo aprinfo;
    ASSERT_TRUE(aprinfo.LoadRepairProject(db, 1, VDateTime(2024, 3, 1))) << WStringToString(aprinfo.message);
    EXPECT_EQ(aprinfo.repairProject.id, 1);
    EXPECT_EQ(aprinfo.repairProject.curves.size(), 1u);
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);

    const auto& speeds = aprinfo.speedList.GetRecords();
    // The three project pieces get one record without a speed on either side, so that the list
    // covers the whole loaded range. Index 2 is therefore the middle piece.
    ASSERT_EQ(speeds.size(), 5u);
    EXPECT_DOUBLE_EQ(speeds.front().base, aprinfo.absCoordBase);
    EXPECT_FALSE(speeds.front().spd.GetSpeed(PassengerCategory).IsSet());
    // The passport in the database places 8 km 300 m at 8399, not at 8300 as Kilometres() does.
    // The same 99 m shift is in the profile and curve coordinates below.
    EXPECT_DOUBLE_EQ(speeds[2].base, 8399);
    EXPECT_EQ(speeds[2].spd.GetSpeed(4), VSpeed(100));
    EXPECT_EQ(speeds[2].spd.GetSpeed(PassengerCategory), VSpeed(120));
    EXPECT_DOUBLE_EQ(speeds.back().end, aprinfo.absCoordEnd);
    EXPECT_EQ(aprinfo.speedStatus, 4);

    ASSERT_EQ(aprinfo.wayCatList.GetCount(), 1u);
    // The value matches the category after the repair, not the one before it, which is 1.
    EXPECT_EQ(aprinfo.wayCatList.GetItem(0).value, 2);
    ASSERT_EQ(aprinfo.pchList.GetCount(), 1u);
    EXPECT_EQ(aprinfo.pchList.GetItem(0).pchCode, L"");
    ASSERT_EQ(aprinfo.divisionList.GetCount(), 1u);
    ASSERT_EQ(aprinfo.profList.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(aprinfo.profList.GetItem(0).coord, 8199);

    // The plan list also holds records that stand for no curve, so they are filtered out before
    // counting.
    std::vector<const VAprinfoPlanCurve*> curves;
    for (const auto& curve : aprinfo.crvPassport.curvePlanList.GetRecords())
        if (curve.IsThere())
            curves.push_back(&curve);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_DOUBLE_EQ(curves[0]->base, 8299);
    EXPECT_DOUBLE_EQ(curves[0]->end, 8899);
    EXPECT_EQ(curves[0]->orientation, -1);
    // What the project does not replace stays as the passport has it.
    EXPECT_EQ(aprinfo.pntList.GetCount(), 3u);
}

TEST_F(RepairProjectDb, AnUnknownProjectIsNotApplied)
{
    VAprinfo aprinfo;
    EXPECT_FALSE(aprinfo.LoadRepairProject(db, 99, VDateTime(2024, 3, 1)));
    EXPECT_EQ(aprinfo.message, L"Отсутствуют данные о ремонте");
    // The id stays at -1, so a refused project cannot be taken for an applied one.
    EXPECT_EQ(aprinfo.repairProject.id, -1);
}
