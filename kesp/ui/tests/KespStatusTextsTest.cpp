/*
 * Compares the status line texts with exact strings, taking durations and direction names from the
 * same helpers, so that only the composition around them is checked.
 */
#include "kesp/ui/KespStatusTexts.h"

#include <gtest/gtest.h>

#include "baselib/time/VDateTime.h"
#include "baselib/types/Directions.h"

TEST(KespStatusTexts, DistanceInMetresBelowTenKilometresThenInKilometres)
{
    struct Case
    {
        double distance;
        std::int64_t seconds;
        bool developer;
        std::wstring text;
    };
    // The unit follows the unrounded distance: 9999.6 is below 10000 and stays in metres, though
    // it prints as 10000. Zero seconds leave the duration out. Speed needs the developer flag: 600
    // m in 20 s is 30 m/s, or 108 km/h; 5 s or 400 m is too little for it.
    const std::vector<Case> cases{
        {9999.6, 0, false, L"Пройдено: 10000 м"},
        {10000, 0, false, L"Пройдено: 10.0 км"},
        {600, 5, true, L"Пройдено: 600 м / " + FormatDuration(5)},
        {600, 20, false, L"Пройдено: 600 м / " + FormatDuration(20)},
        {600, 20, true, L"Пройдено: 600 м / " + FormatDuration(20) + L" [108 км/ч]"},
        {400, 20, true, L"Пройдено: 400 м / " + FormatDuration(20)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.distance << " m, " << c.seconds << " s");
        EXPECT_EQ(DistanceStatusText(c.distance, c.seconds, c.developer), c.text);
    }
}

TEST(KespStatusTexts, PositionAndSource)
{
    EXPECT_EQ(PositionStatusText(0, 0), L"Положение: " + CoordDirectionText(0));
    // A zero move direction, as above, drops the part after the slash.
    EXPECT_EQ(PositionStatusText(1, -1), L"Положение: " + CoordDirectionText(1) + L" / " + MoveDirectionText(-1));
    EXPECT_EQ(FileSourceStatusText(L"ride.inm", 12.345f), L"ride.inm [12.3%]");
    EXPECT_EQ(NetworkSourceStatusText(1, 7, false), L"Сеть [оригинал]");
    EXPECT_EQ(NetworkSourceStatusText(2, 7, false), L"Сеть [дубликат]");
    // Only with the last flag set does the 7 appear.
    EXPECT_EQ(NetworkSourceStatusText(1, 7, true), L"Сеть / оригинал [Q=7]");
}
