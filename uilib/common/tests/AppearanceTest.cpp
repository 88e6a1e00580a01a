// The appearance setting of the suite applied to GTK before the windows are made.

#include <gtest/gtest.h>

#include "uilib/common/AppearanceSetting.h"
#include "uilib/common/tests/WxTestApp.h"

TEST(Appearance, DarkAndLightAreToldToGtkAndAnyOtherValueLeavesItsChoice)
{
    EnsureWxStarted();
    const bool before = PrefersDarkAppearance();
    struct Case
    {
        int appearance;
        bool dark;
    };
    for (const Case& c : {Case{2, true}, Case{0, true}, Case{1, false}, Case{7, false}})
    {
        SCOPED_TRACE(c.appearance);
        ApplyAppearance(c.appearance);
        EXPECT_EQ(PrefersDarkAppearance(), c.dark);
    }
    ApplyAppearance(before ? 2 : 1);
}
