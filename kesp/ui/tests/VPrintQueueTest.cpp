/*
 * Checks the print queue across its thread boundary: one thread puts a sheet in, and the thread
 * that handles the window events takes it out and prints it. Failures are read from the captured
 * program log, where a sheet that cannot be printed leaves one error. The choice between grey and
 * colour comes from the shared detection options, which the fixture resets around each test.
 */
#include "kesp/ui/VPrintQueue.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/threads/tests/VTestThread.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
class PrintQueue : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
    }
    // The options outlive the test, so a greyscale setting left behind would reach the next one.
    void TearDown() override { VDetectOptions::Instance().SetDefaults(); }
};

VRawData Sheet(std::uint64_t width, std::uint64_t height)
{
    VRawData image;
    image.width = width;
    image.height = height;
    // Three bytes per pixel: a sheet of 100 by 50 holds 15000 bytes, each with the value 200.
    image.pixels = std::make_shared<const std::vector<std::uint8_t>>(width * height * 3, std::uint8_t{200});
    return image;
}

// Whether a printer of the system takes jobs: without one every sheet is a logged print error.
bool HasDefaultPrinter()
{
    // The last grep decides the result: it succeeds when a line with a colon is left that does not
    // report a missing default. If lpstat prints nothing, no line reaches it and the answer is
    // false.
    return std::system("lpstat -d 2>/dev/null | grep ':' | grep -vq 'no system default'") == 0;
}
} // namespace

TEST_F(PrintQueue, GreyPagesOnlyWhenTheOptionSaysSo)
{
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"FORCE_GREYSCALE_PRINTING").SetValue(L"Да"));
    EXPECT_FALSE(VPrintQueue(L"Путеизмерительная лента").IsColour());
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"FORCE_GREYSCALE_PRINTING").SetValue(L"Нет"));
    EXPECT_TRUE(VPrintQueue(L"Путеизмерительная лента").IsColour());
}

TEST_F(PrintQueue, ASheetFromTheRideThreadIsPrintedOnTheWindowThreadOrReportedOnce)
{
    VPrintQueue queue(L"Путеизмерительная лента");
    VLogCapture log;
    // The ride thread hands the sheet over and goes on at once.
    VTestThread ride([&] { queue.Put(Sheet(100, 50)); });
    ride.Join();
    EXPECT_EQ(queue.GetWaitingCount(), 1U) << "nothing is printed on the ride thread";

    // The sheet leaves the queue only when this thread handles its pending events.
    PumpEvents();
    EXPECT_EQ(queue.GetWaitingCount(), 0U);
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    const auto printErrors = std::count(errors.begin(), errors.end(), std::string("Ошибка печати"));
    if (HasDefaultPrinter())
        EXPECT_EQ(printErrors, 0);
    else
        EXPECT_EQ(printErrors, 1) << "no printer: one message for the sheet, and nothing else happens";
}

TEST_F(PrintQueue, ASheetWithoutPixelsIsAPrintError)
{
    VPrintQueue queue(L"Путеизмерительная лента");
    VLogCapture log;
    EXPECT_FALSE(queue.Print(VRawData{}));
    VRawData short_ = Sheet(10, 10);
    // The buffer keeps its 300 bytes, while 10 by 20 pixels need 600.
    short_.height = 20;
    EXPECT_FALSE(queue.Print(short_)) << "fewer pixels than the size needs";
    EXPECT_EQ(log.Texts(LogLevelError), (std::vector<std::string>{"Ошибка печати", "Ошибка печати"}));
}
