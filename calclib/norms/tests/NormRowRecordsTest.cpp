// The row records of the narrowing, widening and alignment tables: what is put in comes back in its place, and
// the speed bands of a row decide which places the row is for.

#include "calclib/norms/NarrowNorms.h"
#include "calclib/norms/RichNorms.h"
#include "calclib/norms/WidenNorms.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
// Ends are compared exactly, with no tolerance, since a row should hand back the very numbers it
// was given; the closed flags count too, so (4;6] and [4;6] are different.
bool SameInterval(const VNormInterval& a, const VNormInterval& b)
{
    return a.left == b.left && a.right == b.right && a.leftClosed == b.leftClosed && a.rightClosed == b.rightClosed;
}
bool SameBand(const VSpeedBand& a, const VSpeedBand& b)
{
    return a.lower == b.lower && a.upper == b.upper && a.lowerClosed == b.lowerClosed && a.upperClosed == b.upperClosed;
}
// Greatest speed of the set against the first band, freight speed against the second.
template <class Row> bool Holds(const Row& row, const VSpeeds& speeds)
{
    // One matching band is enough: freight90 below takes the set 100/90 by its freight speed,
    // though 100 lies outside its first band.
    return RowHoldsSpeeds(row, speeds.GetMaxSpeed(), speeds.GetSpeed(VSpeedCategory(1)));
}
} // namespace

TEST(NormRowRecords, ValuesComeBackInTheirPlaces)
{
    // The two bands differ in their ends and in both closed flags, (161;200] against [81;90), so a
    // row that swapped them would fail the checks below.
    const VSpeedBand greatest(VSpeed(161), false, VSpeed(200), true);
    const VSpeedBand freight(VSpeed(81), true, VSpeed(90), false);
    const VNormInterval range(4, 6, false, true);
    const VNormInterval radius(0, 3000, true, false);

    const VNarrowNormRow narrow(2, greatest, freight, 1524, range);
    EXPECT_EQ(narrow.degree, 2);
    EXPECT_TRUE(SameBand(narrow.maxSpeedBand, greatest));
    EXPECT_TRUE(SameBand(narrow.freightBand, freight));
    EXPECT_EQ(narrow.nominalGauge, 1524);
    EXPECT_TRUE(SameInterval(narrow.narrowing, range));

    // Radius and widening are neighbouring arguments of one type, which the compiler can't tell
    // apart; [0;3000) and (4;6] differ in ends and flags, so a swap shows here.
    const VWidenNormRow widen(3, greatest, freight, 1530, radius, range);
    EXPECT_EQ(widen.degree, 3);
    EXPECT_TRUE(SameBand(widen.maxSpeedBand, greatest));
    EXPECT_TRUE(SameBand(widen.freightBand, freight));
    EXPECT_EQ(widen.nominalGauge, 1530);
    EXPECT_TRUE(SameInterval(widen.radius, radius));
    EXPECT_TRUE(SameInterval(widen.widening, range));

    // Length has the same closed flags as the amplitude (4;6], so the ends alone tell the two
    // apart.
    const VNormInterval length(20, 40, false, true);
    const VRichNormRow rich(4, greatest, freight, length, range);
    EXPECT_EQ(rich.degree, 4);
    EXPECT_TRUE(SameBand(rich.maxSpeedBand, greatest));
    EXPECT_TRUE(SameBand(rich.freightBand, freight));
    EXPECT_TRUE(SameInterval(rich.length, length));
    EXPECT_TRUE(SameInterval(rich.amplitude, range));

    // Rows are copied whole.
    const VWidenNormRow copy = widen;
    EXPECT_TRUE(SameInterval(copy.radius, radius));
    EXPECT_TRUE(SameBand(copy.freightBand, freight));
}

TEST(NormRowRecords, BandsDecideWhichPlacesARowIsFor)
{
    // With AbsentSpeedBand as the freight band, this row and the next depend on the greatest speed
    // alone. Their bands, 121 to 140 and 141 to 160, meet without sharing a whole speed or leaving
    // one out.
    const VNarrowNormRow upTo140(1, VSpeedBand(121, 140), AbsentSpeedBand, 1520, VNormInterval(4, 6, false, true));
    const VNarrowNormRow from141(1, VSpeedBand(141, 160), AbsentSpeedBand, 1520, VNormInterval(4, 6, false, true));
    // The first band starts at 201, above every speed in the cases, so a match can come from the
    // freight band 81 to 90 alone.
    const VRichNormRow freight90(1, VSpeedBand(201, 250), VSpeedBand(81, 90), VNormInterval(0, 20, false, true),
                                 VNormInterval(9, 10, true, true));
    struct VCase
    {
        const char* what;
        VSpeeds speeds;
        bool upTo140;
        bool from141;
        bool freight90;
    };
    const VCase cases[] = {
        {"greatest 140 on the upper bound", VSpeeds(VSpeed(140), VSpeed(70)), true, false, false},
        {"greatest 141 on the lower bound", VSpeeds(VSpeed(141), VSpeed(70)), false, true, false},
        {"freight 90 on the upper bound of its band", VSpeeds(VSpeed(100), VSpeed(90)), false, false, true},
        {"freight 81 on the lower bound", VSpeeds(VSpeed(100), VSpeed(81)), false, false, true},
        {"freight unset", VSpeeds(VSpeed(100), UnsetSpeed), false, false, false},
        {"greatest unset", VSpeeds(UnsetSpeed, VSpeed(85)), false, false, true},
        {"empty set", VSpeeds(), false, false, false},
    };
    // Each set is put to all three rows, so a case also proves that the rows it is not meant for
    // stay out of it.
    for (const VCase& c : cases)
    {
        EXPECT_EQ(Holds(upTo140, c.speeds), c.upTo140) << c.what;
        EXPECT_EQ(Holds(from141, c.speeds), c.from141) << c.what;
        EXPECT_EQ(Holds(freight90, c.speeds), c.freight90) << c.what;
    }
    // The default band holds no speed at all, not even an unset one.
    for (const VSpeed speed : {UnsetSpeed, VSpeed(0), VSpeed(90), VSpeed(400)})
        EXPECT_FALSE(AbsentSpeedBand.Contains(speed)) << speed.GetValue();
}
