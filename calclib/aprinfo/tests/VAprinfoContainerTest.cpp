/*
 * Tests pin down what a track-data container holds when new, after Clear and after copying.
 * Records go in, the operation runs, and the getters then show what was kept, what was reset and
 * whether source and copy share storage. A list carries a default flag beside its records, so the
 * copy checks follow both.
 */
#include "AprinfoTestRecords.h"
#include "calclib/aprinfo/VAprinfo.h"

#include <gtest/gtest.h>

TEST(AprinfoContainer, NewContainerIsEmptyWithElevenCheckSectionLists)
{
    const VAprinfo aprinfo(1);
    EXPECT_FALSE(aprinfo.isLoaded);
    EXPECT_EQ(aprinfo.message, L"Загрузка не производилась");
    EXPECT_EQ(aprinfo.dirType, -1);
    EXPECT_EQ(aprinfo.defaultKmLength, 1000);
    ASSERT_EQ(aprinfo.checkSections.size(), 11u);
    // at() throws on an absent key, so together with the size check this proves the keys are
    // exactly 0 to 10.
    for (std::int32_t type = 0; type <= 10; ++type)
        EXPECT_EQ(aprinfo.checkSections.at(type).GetCount(), 0u);
    EXPECT_EQ(aprinfo.repairProject.id, -1);
}

TEST(AprinfoContainer, ClearKeepsTheWayIdentityAndEmptiesEveryList)
{
    VAprinfo aprinfo(1);
    aprinfo.stName = L"Ст";
    aprinfo.parkName = L"Парк";
    aprinfo.fileName = L"ride.c4f";
    aprinfo.dirType = 1;
    aprinfo.dateRide = VDateTime(2024, 5, 6);
    aprinfo.dirCode = L"10101";
    aprinfo.isLoaded = true;
    aprinfo.speedExpList.Add(Range<VAprinfoSpeedRecord>(0, 10));
    aprinfo.checkSections[3].Add(Range<VAprinfoControlAreaRecord>(0, 10));
    aprinfo.crvPassport.curvePlanList.Add(Range<VAprinfoPlanCurve>(0, 10));
    aprinfo.crvPassport.dataSource = L"ЕКАСУИ";

    // dirCode goes back to empty while dirType stays, and dataSource survives although the curve
    // list beside it is emptied.
    aprinfo.Clear();
    EXPECT_FALSE(aprinfo.isLoaded);
    EXPECT_EQ(aprinfo.stName, L"Ст");
    EXPECT_EQ(aprinfo.parkName, L"Парк");
    EXPECT_EQ(aprinfo.fileName, L"ride.c4f");
    EXPECT_EQ(aprinfo.dirType, 1);
    EXPECT_TRUE(aprinfo.dateRide.SameDay(VDateTime(2024, 5, 6)));
    EXPECT_EQ(aprinfo.dirCode, L"");
    EXPECT_EQ(aprinfo.speedExpList.GetCount(), 0u);
    EXPECT_EQ(aprinfo.checkSections.size(), 11u);
    EXPECT_EQ(aprinfo.checkSections.at(3).GetCount(), 0u);
    EXPECT_EQ(aprinfo.crvPassport.curvePlanList.GetCount(), 0u);
    EXPECT_EQ(aprinfo.crvPassport.dataSource, L"ЕКАСУИ");
}

TEST(AprinfoContainer, CopyIsDeepAndKeepsTheDefaultFlags)
{
    VAprinfo source(1);
    source.holeList.Add(Index(0, 100, 36));
    // The flag has to be set after Add, because Add drops it, as the copy shows below.
    source.holeList.SetDefault(true);
    source.crvPassport.curvePlanList.Add(Range<VAprinfoPlanCurve>(0, 10));
    source.repairProject.id = 7;
    source.repairProject.speeds.push_back({});

    VAprinfo copy(source);
    EXPECT_TRUE(copy.holeList.IsDefault());
    EXPECT_EQ(copy.repairProject.speeds.size(), 1u);
    // A write through the reference from GetItem leaves the flag alone; it is the Add that makes
    // the copy a non-default list.
    copy.holeList.GetItem(0).value = 50;
    copy.holeList.Add(Index(100, 200, 36));
    copy.crvPassport.curvePlanList.GetItem(0).end = 20;
    EXPECT_EQ(source.holeList.GetItem(0).value, 36);
    EXPECT_TRUE(source.holeList.IsDefault());
    EXPECT_FALSE(copy.holeList.IsDefault());
    EXPECT_EQ(source.crvPassport.curvePlanList.GetItem(0).end, 10);

    VAprinfo assigned(1);
    assigned.Assign(source);
    EXPECT_EQ(assigned.repairProject.id, 7);
    // Self-assignment must keep the record: an Assign that emptied its target before reading would
    // leave a count of 0.
    assigned.Assign(assigned);
    EXPECT_EQ(assigned.holeList.GetCount(), 1u);
}

TEST(AprinfoContainer, NewRepairProjectIsEmpty)
{
    const VRepairProject project(12);
    EXPECT_EQ(project.id, 12);
    EXPECT_EQ(project.message, L"");
    EXPECT_EQ(project.section, VWaySection());
    EXPECT_EQ(project.categoryBefore, 0);
    EXPECT_EQ(project.repairTypeId, 0);
    EXPECT_TRUE(project.speeds.empty() && project.curves.empty() && project.levelNorms.empty() &&
                project.kmEstimates.empty() && project.projectMarks.empty() && project.referenceMarks.empty());
}
