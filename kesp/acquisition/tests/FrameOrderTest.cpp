/*
 * Drives RemoveOutOfOrderFrames, which removes from a deque, in place, the frames whose coordinate
 * runs against the direction of travel, and returns whether enough of them are left to go on.
 * Frames turns plain numbers into frames and Coordinates turns the result back, so a case reads as
 * two lists of numbers. A log capture checks that each removed frame leaves one warning that names
 * the pair in conflict.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "kesp/acquisition/FrameOrder.h"

namespace
{

std::deque<VKespImportedParameter> Frames(const std::vector<double>& coordinates)
{
    std::deque<VKespImportedParameter> frames;
    for (const double x : coordinates)
    {
        VKespImportedParameter frame;
        frame.absCoord = x;
        frames.push_back(frame);
    }
    return frames;
}

std::vector<double> Coordinates(const std::deque<VKespImportedParameter>& frames)
{
    std::vector<double> coordinates;
    for (const VKespImportedParameter& frame : frames)
        coordinates.push_back(frame.absCoord);
    return coordinates;
}

} // namespace

TEST(FrameOrder, TheFrameOutOfOrderGoesAndTheGoodOneStays)
{
    struct Case
    {
        const char* name;
        int direction;
        std::vector<double> in;
        std::vector<double> out;
        std::vector<std::wstring> removed;
    };
    // A warning names the two coordinates that clash when a frame goes. In the spike of two frames
    // 10 is removed against 4 and then 9 against the same 4, so the warnings run backwards through
    // the spike. In the dip of two frames 5 stays, and 2 and 2.5 go against it in turn.
    const std::vector<Case> cases = {
        {"in order", 1, {1, 2, 2, 3}, {1, 2, 2, 3}, {}},
        {"a spike", 1, {1, 2, 3, 9, 4, 5}, {1, 2, 3, 4, 5}, {L"9.00 и 4.00"}},
        {"a spike of two frames", 1, {1, 2, 3, 9, 10, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {L"10.00 и 4.00", L"9.00 и 4.00"}},
        {"a dip", 1, {1, 2, 3, 4, 5, 2, 6, 7}, {1, 2, 3, 4, 5, 6, 7}, {L"5.00 и 2.00"}},
        {"a dip of two frames", 1, {1, 2, 3, 4, 5, 2, 2.5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8},
         {L"5.00 и 2.00", L"5.00 и 2.50"}},
        {"a first frame ahead", 1, {10, 1, 2, 3}, {1, 2, 3}, {L"10.00 и 1.00"}},
        {"falling coordinates", -1, {10, 9, 8, 12, 7, 6}, {10, 9, 8, 7, 6}, {L"8.00 и 12.00"}},
        {"no direction yet", 0, {1, 3, 2}, {1, 3, 2}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so that a case's warnings are compared without those of the
        // cases before it.
        VLogCapture log;
        std::deque<VKespImportedParameter> frames = Frames(c.in);
        EXPECT_TRUE(RemoveOutOfOrderFrames(frames, c.direction));
        EXPECT_EQ(Coordinates(frames), c.out);
        std::vector<std::wstring> expected;
        for (const std::wstring& pair : c.removed)
            expected.push_back(L"Нарушен порядок кадров между точками " + pair + L" - измерение пропущено");
        std::vector<std::wstring> warnings;
        for (const std::string& text : log.Texts(LogLevelWarn))
            warnings.push_back(Utf8ToWString(text));
        EXPECT_EQ(warnings, expected);
    }
}

TEST(FrameOrder, FewerThanTwoFramesLeftStopTheRelease)
{
    // With direction 1 the pair 5, 1 is out of order: one of the two goes and the single frame
    // left makes the result false.
    std::deque<VKespImportedParameter> frames = Frames({5, 1});
    EXPECT_FALSE(RemoveOutOfOrderFrames(frames, 1));
    EXPECT_EQ(frames.size(), 1u);
    std::deque<VKespImportedParameter> none;
    EXPECT_FALSE(RemoveOutOfOrderFrames(none, 1));
}

TEST(FrameOrder, TheDeveloperOptionKeepsEveryFrame)
{
    ROLLBACK_IGNORE::Mutable().SetValue(true);
    std::deque<VKespImportedParameter> frames = Frames({1, 3, 2, 4});
    EXPECT_TRUE(RemoveOutOfOrderFrames(frames, 1));
    // The option is shared by the whole program, so it goes back before the last check. The check
    // above it does not end the test when it fails, so this line is still reached.
    ROLLBACK_IGNORE::Mutable().SetValue(false);
    EXPECT_EQ(Coordinates(frames), (std::vector<double>{1, 3, 2, 4}));
}
