/*
 * Checks how the compact flag, the expanded flag and a screen width lead to one layout, and
 * whether a warning comes with it: a mode too wide for the screen falls back and warns, while a
 * compact layout that was asked for does not.
 */
#include "kesp/ui/KespLayout.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    bool compact;
    bool expanded;
    int width;
    VKespLayout layout;
    bool warned;
};
} // namespace

TEST(KespLayout, ScreenWidthAndModesChooseTheLayout)
{
    // The pairs 1279/1280 and 1919/1920 pin both limits: the upper number of a pair already
    // belongs to the wider layout.
    const std::vector<Case> cases{
        {false, false, 1279, VKespLayout::Compact, true},
        {false, false, 1280, VKespLayout::Standard, false},
        {false, true, 1919, VKespLayout::Standard, true},
        {false, true, 1920, VKespLayout::Extended, false},
        {true, true, 2560, VKespLayout::Compact, false},
        {true, false, 1024, VKespLayout::Compact, false},
        {false, true, 1024, VKespLayout::Compact, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.compact << c.expanded << " " << c.width);
        const VKespLayoutChoice choice = ChooseKespLayout(c.compact, c.expanded, c.width);
        EXPECT_EQ(choice.layout, c.layout);
        EXPECT_EQ(!choice.warning.empty(), c.warned);
    }
    EXPECT_EQ(ChooseKespLayout(false, false, 1279).warning,
              L"Ширина экрана менее 1280 точек. Принудительно включено компактное отображение.");
}
