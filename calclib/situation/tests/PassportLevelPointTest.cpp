// The passport level point: the level zero line less the passport level line. It installs the process-wide
// situation, so it runs in a binary of its own.

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"

namespace
{

VAprinfoIndexRecord StraightNorm(double base, double end, std::int32_t value)
{
    VAprinfoIndexRecord record;
    record.base = base;
    record.end = end;
    record.value = value;
    return record;
}

TEST(PassportLevelPoint, IsTheLevelZeroLineLessThePassportLevel)
{
    VDetectOptions::Instance().SetDefaults();
    VDetectOptions::SetInitialized();
    VKespParameter frame;
    frame.absCoord = 500;
    frame.dpp = 12;
    frame.Slot(PRM_LEVEL).corrupt = true;

    EXPECT_THROW(ExtractPassportLevelPoint({}, frame), std::exception);

    VAprinfo aprinfo;
    aprinfo.nlevelStraightList.Add(StraightNorm(0, 10000, 20));
    VSituation& situation = VSituation::Install(aprinfo);
    // No curves in either line: both are the straight-track norm.
    VPoint point = ExtractPassportLevelPoint({}, frame);
    EXPECT_DOUBLE_EQ(0, point.value);
    EXPECT_FALSE(point.corrupt);

    // A measured level curve of 50 mm over the point: the passport line still gives the straight norm.
    situation.SetLevelZeroLine(std::deque<point_t>{{0, 0}, {400, 50}, {600, 50}, {1000, 0}});
    point = ExtractPassportLevelPoint({}, frame);
    EXPECT_DOUBLE_EQ(50 - 20, point.value);
    EXPECT_FALSE(point.corrupt);
    EXPECT_DOUBLE_EQ(500, point.coord);
    EXPECT_EQ(12, point.dpp);
}

} // namespace
