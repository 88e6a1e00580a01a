/*
 * Builds small VAprinfo objects in memory and checks which records a section provider lets through
 * for a range and a value filter, and how it places them. Sections() reads a provider back through
 * the VDataProvider interface as (x, extent) pairs, so one comparison covers count, order,
 * position and width. Bridges and tunnels run through the same templated check, which gets its
 * source list as a member pointer, while chamfered joints and crossings have tests of their own.
 * Several tests fill one object repeatedly, since a new Fill has to replace the earlier rows, not
 * add to them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "calclib/aprinfo/VAprinfo.h"
#include "grlib/providers/VAprinfoObjectData.h"
#include "grlib/providers/tests/ProviderIndexChecks.h"

namespace
{

VAprinfoIndexRecord Index(double base, double end, std::int32_t value)
{
    VAprinfoIndexRecord record;
    record.base = base;
    record.end = end;
    record.value = value;
    return record;
}

// A section (x, x extent) as a provider answers it.
struct Section
{
    double x;
    double sizeX;
    friend bool operator==(const Section&, const Section&) = default;
};

// Also checks that y, height and flags are 0 for each row, so a caller that compares only x and
// extent still fails when one of these is set.
std::vector<Section> Sections(const VDataProvider& provider)
{
    std::vector<Section> sections;
    for (std::uint64_t i = 0; i < provider.GetCount(); ++i)
    {
        EXPECT_EQ(provider.GetY(i), 0);
        EXPECT_EQ(provider.GetSizeY(i), 0);
        EXPECT_EQ(provider.GetFlags(i), 0u);
        sections.push_back({provider.GetX(i), provider.GetSizeX(i)});
    }
    return sections;
}

// Structures of every value: a structure (1), a protection zone (2), a record of value 0 and one of value 3.
void FillStructures(VAprinfoParameter<VAprinfoIndexRecord>& list)
{
    list.Add(Index(1000, 1060, 1));
    list.Add(Index(1060, 1100, 2));
    list.Add(Index(1500, 1520, 0));
    list.Add(Index(2000, 2100, 3));
}

// Bridges and tunnels select alike, each from its own list.
template <class P> void CheckStructureProvider(VAprinfoParameter<VAprinfoIndexRecord> VAprinfo::*list)
{
    VAprinfo aprinfo;
    FillStructures(aprinfo.*list);

    // Without keeps just the record of value 1: 1060 - 1000 gives the extent 60.
    const P structures(aprinfo, 0, 5000, VStructureZones::Without);
    EXPECT_EQ(Sections(structures), (std::vector<Section>{{1000, 60}}));
    EXPECT_EQ(structures.GetLabel(0), L"");
    const P withZones(aprinfo, 0, 5000, VStructureZones::With);
    EXPECT_EQ(Sections(withZones), (std::vector<Section>{{1000, 60}, {1060, 40}}));
    EXPECT_DOUBLE_EQ(withZones.GetMinX(), 1000);
    // The maximum is the largest start, not the largest end: the last section runs to 1100, yet
    // the answer is 1060.
    EXPECT_DOUBLE_EQ(withZones.GetMaxX(), 1060);
    // A record counts when it begins before "to" and ends after "from".
    EXPECT_EQ(P(aprinfo, 1060, 1100, VStructureZones::With).GetCount(), 1u);
    ExpectIndexPastTheEndThrows(withZones);

    P sheet;
    EXPECT_EQ(sheet.GetCount(), 0u);
    sheet.Fill(aprinfo, 0, 5000, VStructureValues::All);
    EXPECT_EQ(Sections(sheet), (std::vector<Section>{{1000, 60}, {1060, 40}, {1500, 20}, {2000, 100}}));
    // The first record begins before 1050 but ends at 1060, so it stays, and with its full extent:
    // sections are not clipped here. NonZero drops only the record at 1500.
    sheet.Fill(aprinfo, 1050, 5000, VStructureValues::NonZero);
    EXPECT_EQ(Sections(sheet), (std::vector<Section>{{1000, 60}, {1060, 40}, {2000, 100}}));
    sheet.Clear();
    EXPECT_EQ(sheet.GetCount(), 0u);
    EXPECT_EQ(sheet.GetMinX(), 0);
    EXPECT_EQ(sheet.GetMaxX(), 0);
}

} // namespace

TEST(AprinfoObjectData, BridgesByValueAndRange)
{
    CheckStructureProvider<VAprinfoBridgeData>(&VAprinfo::bridgeList);
}

TEST(AprinfoObjectData, TunnelsByValueAndRange)
{
    CheckStructureProvider<VAprinfoTunnelData>(&VAprinfo::tonnelList);
}

TEST(AprinfoObjectData, ChamferedJointsOfNonZeroValueLabelled)
{
    VAprinfo aprinfo;
    VAprinfoChamJointRecord joint;
    for (const VAprinfoIndexRecord& record : {Index(100, 112, 1), Index(300, 312, 0), Index(500, 512, 2)})
    {
        // Assigns only the base part of the joint record; fields added by the derived type keep
        // their defaults.
        static_cast<VAprinfoIndexRecord&>(joint) = record;
        aprinfo.chamJointList.Add(joint);
    }
    VAprinfoChamferedJointData joints;
    EXPECT_EQ(joints.GetCount(), 0u);
    joints.Fill(aprinfo, 0, 1000);
    EXPECT_EQ(Sections(joints), (std::vector<Section>{{100, 12}, {500, 12}}));
    EXPECT_EQ(joints.GetLabel(1), L"ур.п");
    ExpectIndexPastTheEndThrows(joints);
    // The joint at 100 ends at 112, before 400, and must vanish although the previous Fill had
    // taken it.
    joints.Fill(aprinfo, 400, 1000);
    EXPECT_EQ(Sections(joints), (std::vector<Section>{{500, 12}}));
    joints.Clear();
    EXPECT_EQ(joints.GetCount(), 0u);
}

TEST(AprinfoObjectData, CrossingsTenMetresWideWithinClosedRange)
{
    VAprinfo aprinfo;
    for (double coord : {4000.0, 5230.0, 6000.0})
    {
        VAprinfoCrossing crossing;
        crossing.coord = coord;
        aprinfo.crossingList.Add(crossing);
    }
    // Both bounds coincide with a crossing and both crossings count, unlike the structures, where
    // a record that only touches a bound is left out.
    const VAprinfoCrossingData crossings(aprinfo, 5230, 6000);
    EXPECT_EQ(Sections(crossings), (std::vector<Section>{{5230, 10}, {6000, 10}}));
    EXPECT_EQ(crossings.GetLabel(0), L"");
    EXPECT_DOUBLE_EQ(crossings.GetMinX(), 5230);
    EXPECT_DOUBLE_EQ(crossings.GetMaxX(), 6000);
    ExpectIndexPastTheEndThrows(crossings);

    VAprinfoCrossingData sheet;
    sheet.Fill(aprinfo, 0, 4500);
    EXPECT_EQ(Sections(sheet), (std::vector<Section>{{4000, 10}}));
    sheet.Fill(aprinfo, 7000, 8000);
    EXPECT_EQ(sheet.GetCount(), 0u);
    EXPECT_EQ(sheet.GetMinX(), 0);
}
