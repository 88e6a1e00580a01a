/*
 * Lets a test fix the answers that an overstep gets while it is built, and then compares the
 * overstep with its stored form. The situation returns its public fields whatever coordinate is
 * asked, so they must be set before the overstep is constructed. Option guards change shared
 * detection options for one scope, and the round trip goes through a tag tree.
 */
#pragma once

// Fixtures of the family tests: the fixed situation with answers for the lookups that only some families make,
// points and speed sets.

#include <cstdint>
#include <map>

#include <gtest/gtest.h>

#include "baselib/tagtree/VTagTree.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

// A test changes just the fields its family looks up; the rest keep neutral defaults. The section
// map starts empty, so a test without entries gets 0 as every nominal.
struct VFamilySituation : VFixedSituation
{
    double jointGapClass = 36;
    bool weldedLeft = false;
    bool weldedRight = false;
    // By a-priori section type: nominal mean and deviation.
    std::map<std::int32_t, std::pair<double, double>> checkSections;
    VSpeeds rangeSpeeds{VSpeed(120), VSpeed(80)};
    // The last range asked for.
    mutable zel::interval<double> lastRange{1, 0};
    std::int32_t picket = 0;
    double planZeroLine = 0;
    double planZeroLineRadius = 50000;
    double zeroLineB = 0;
    double zeroLineBInterpolated = 0;
    std::int32_t zeroLineAKind = 0;
    std::int32_t zeroLineBKind = 0;
    double zeroLineALength = 0;
    double zeroLineBLength = 0;

    double GetJointGapClass(double) const override { return jointGapClass; }
    // Side -1 is the left rail; any other value is answered as the right one.
    bool IsOnWeldedRail(double, std::int32_t s) const override { return s == -1 ? weldedLeft : weldedRight; }
    double GetCheckSectionNominal(double, std::int32_t type, bool deviation) const override
    {
        // A type without an entry yields 0, which the section overstep treats as having no norm.
        // With {1, {1520, 2.0}} type 1 gives 1520, or 2.0 when the deviation is asked for.
        const auto found = checkSections.find(type);
        if (found == checkSections.end())
            return 0;
        return deviation ? found->second.second : found->second.first;
    }
    VSpeeds GetSpeedsInRange(const zel::interval<double>& range) const override
    {
        // The override is const, so the field it writes is mutable. Its initial value {1, 0} is
        // reversed, which tells a range that was never asked for from an ordered one.
        lastRange = range;
        return rangeSpeeds;
    }
    std::int32_t GetPicketNumber(double) const override { return picket; }
    double GetPlanZeroLine(double) const override { return planZeroLine; }
    double GetPlanZeroLineRadius(double) const override { return planZeroLineRadius; }
    double GetZeroLineB(double) const override { return zeroLineB; }
    double GetZeroLineBInterpolated(double) const override { return zeroLineBInterpolated; }
    std::int32_t GetZeroLineAKind(double) const override { return zeroLineAKind; }
    std::int32_t GetZeroLineBKind(double) const override { return zeroLineBKind; }
    double GetZeroLineASegmentLength(double) const override { return zeroLineALength; }
    double GetZeroLineBSegmentLength(double) const override { return zeroLineBLength; }
};

inline VSpeeds PF(int passenger, int freight)
{
    return VSpeeds(VSpeed(passenger), VSpeed(freight));
}

inline VPoint FamilyPoint(double coord, double value, std::int32_t dpp = 0, std::uint8_t corrupt = 0)
{
    VPoint point;
    // Three consecutive numbers grow from dpp, and the last argument follows the coordinate:
    // FamilyPoint(110, 1600, 1, 1) passes 1, 2 and 3, and 1110 at the end. The rest is the same
    // for each point.
    point.InitFull(coord, value, corrupt, 0, dpp, dpp + 1, dpp + 2, 50, 40, 100, 1000 + coord);
    return point;
}

// Sets a detection option for the life of the guard and puts its default back after.
class VOptionGuard
{
public:
    VOptionGuard(const wchar_t* key, const wchar_t* value) : key(key)
    {
        // The options are marked as initialized before the shared instance is touched.
        VDetectOptions::SetInitialized();
        VDetectOptions::Instance().GetVar(key).SetValue(value);
    }
    // The default comes back, not the value found at construction, so an inner guard on the same
    // key also ends the setting of an outer one.
    ~VOptionGuard() { VDetectOptions::Instance().GetVar(key).ResetToDefault(); }
    // A copy would reset the option a second time, possibly while the other guard still needs it.
    VOptionGuard(const VOptionGuard&) = delete;
    VOptionGuard& operator=(const VOptionGuard&) = delete;

private:
    // The pointer is kept without copying the text, so the key must outlive the guard; string
    // literals do.
    const wchar_t* key;
};

// Writes the overstep's persisted form, reads it back into a plain record and compares what the form keeps; the
// stored description is the family's own.
inline void ExpectRoundTrip(const VBasicOverstep& overstep)
{
    VTagTree tree;
    overstep.WriteTags(tree, L"o", 3);
    VTestOverstep read;
    // The prefix and index must be the ones used for writing, as they make up the keys of the
    // record.
    read.ReadTags(tree, L"o", 3);
    EXPECT_EQ(read.GetKind(), overstep.GetKind());
    EXPECT_EQ(read.GetCoord(), overstep.GetCoord());
    EXPECT_EQ(read.GetStart(), overstep.GetStart());
    EXPECT_EQ(read.GetEnd(), overstep.GetEnd());
    EXPECT_EQ(read.GetWayCoord().km, overstep.GetWayCoord().km);
    EXPECT_EQ(read.GetWayCoord().m, overstep.GetWayCoord().m);
    EXPECT_EQ(read.GetValue(), overstep.GetValue());
    EXPECT_EQ(read.GetLength(), overstep.GetLength());
    EXPECT_EQ(read.GetDegree(), overstep.GetDegree());
    EXPECT_EQ(read.GetNorma(), overstep.GetNorma());
    EXPECT_EQ(read.GetSide(), overstep.GetSide());
    EXPECT_EQ(read.GetSpeeds(), overstep.GetSpeeds());
    EXPECT_EQ(read.GetRestrictionSpeeds(), overstep.GetRestrictionSpeeds());
    EXPECT_EQ(read.GetTempSpeeds(), overstep.GetTempSpeeds());
    EXPECT_EQ(read.GetComments(), overstep.GetComments());
    EXPECT_EQ(read.IsExcluded(), overstep.IsExcluded());
    EXPECT_EQ(read.GetExclusionReason(), overstep.GetExclusionReason());
    EXPECT_EQ(read.IsCloseToUnsafe(), overstep.IsCloseToUnsafe());
    EXPECT_EQ(read.GetDpp(), overstep.GetDpp());
    // The text is taken from the tree itself, with an empty default, so a missing key fails the
    // check for a family that has a description.
    EXPECT_EQ(tree.GetString(MakeIndexedKey(L"o", 3, L"description"), std::wstring()), overstep.GetDescription());
}
