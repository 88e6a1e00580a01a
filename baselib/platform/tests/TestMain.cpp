// The main of every test program: the tests run in the locale the suite's programs take, texts and file names in
// UTF-8 whatever the session of whoever runs them.

#include "baselib/platform/PlatformLocale.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    platform::UseUtf8CodeSet();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
