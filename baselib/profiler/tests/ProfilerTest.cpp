/*
 * Checks the texts of a profile scope and the table it feeds, with a hand-moved clock in place of
 * real waiting. Sinks collect lines in a VTexts for comparison. Some tests share the process-wide
 * table, so they search it or empty it first, while another uses a Profiler of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "baselib/profiler/Profiler.h"
#include "baselib/settings/DeveloperSettings.h"

namespace
{

using namespace std::chrono_literals;

// A clock that the test moves by hand.
std::chrono::steady_clock::time_point manualNow;
// VProfileClock is a plain function pointer, which a capturing lambda cannot become, so the time
// lives in a namespace variable. It is never set back, as scopes use only differences.
std::chrono::steady_clock::time_point ManualClock()
{
    return manualNow;
}

struct VTexts
{
    std::vector<std::string> lines;
    VTextSink Sink()
    {
        // The sink holds a pointer to this object, which must outlive every scope that uses it.
        return [this](const std::string& text) { lines.push_back(text); };
    }
};

} // namespace

TEST(ProfileScope, AnnouncesTheTagAndTheElapsedSeconds)
{
    struct Case
    {
        std::chrono::milliseconds lifetime;
        std::string completion;
    };
    std::vector<Case> cases = {
        {1500ms, "Complete in 1.5 sec."},
        {0ms, "Complete in 0 sec."},
        {16ms, "Complete in 0.016 sec."},
        {1234560ms, "Complete in 1234.56 sec."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.completion);
        // Declared outside the inner block, because the scope's destructor still writes the
        // completion line into it.
        VTexts texts;
        {
            ProfileScope scope("report 7", texts.Sink(), &ManualClock);
            manualNow += c.lifetime;
        }
        EXPECT_EQ(texts.lines, (std::vector<std::string>{"Profile scope: report 7", c.completion}));
    }
}

TEST(ProfileScope, EmptySinkFailsAtOnce)
{
    // The constructor itself sends the first text, so the exception comes from there and no
    // destructor runs.
    EXPECT_THROW(ProfileScope("x", VTextSink()), std::bad_function_call);
}

TEST(ProfileScope, FeedsTheProcessTable)
{
    {
        ProfileScope scope(
            "fed scope", [](const std::string&) {}, &ManualClock);
        manualNow += 2s;
    }
    VTexts texts;
    Profiler::Instance().Report(texts.Sink());
    // The table may hold tags of earlier tests, in no fixed order, so the tag is searched for and
    // its numbers are read from the line after it.
    auto tag = std::find(texts.lines.begin(), texts.lines.end(), "Tag: fed scope");
    ASSERT_NE(tag, texts.lines.end());
    ASSERT_NE(tag + 1, texts.lines.end());
    EXPECT_EQ(*(tag + 1), "Hits: 1 Time: 2 sec.");
}

TEST(Profiler, ReportListsEveryEntryAndNothingWhenEmpty)
{
    Profiler profiler;
    VTexts texts;
    profiler.Report(texts.Sink());
    profiler.Report(VTextSink()); // an empty sink is never called
    EXPECT_TRUE(texts.lines.empty());

    profiler.Add("load", 250ms);
    // The same tag adds up in one entry: 250 ms + 1000 ms = 1.25 sec. with 2 hits.
    profiler.Add("load", 1000ms);
    profiler.Report(texts.Sink());
    EXPECT_EQ(texts.lines, (std::vector<std::string>{"Profiler report:", "Tag: load", "Hits: 2 Time: 1.25 sec."}));
}

// In use the profiler reports nothing and keeps nothing from run to run; the developer setting brings its report,
// which covers only what came since the report before.
TEST(Profiler, TheReportOfARunComesOnlyUnderTheDeveloperSetting)
{
    Profiler& profiler = Profiler::Instance();
    // Drops what earlier tests left, which would otherwise show in the exact comparison below.
    profiler.Reset();
    ENABLE_PROFILER& enabled = ENABLE_PROFILER::Mutable();
    const bool was = enabled.GetValue();
    ASSERT_FALSE(was) << "the setting is off unless a settings file turns it on";

    VTexts texts;
    profiler.Add("first run", 1s);
    ReportProfile(texts.Sink());
    EXPECT_TRUE(texts.lines.empty());

    enabled.SetValue(true);
    profiler.Add("second run", 2s);
    ReportProfile(texts.Sink());
    // "first run" is missing here because the call with the setting off emptied the table too.
    EXPECT_EQ(texts.lines, (std::vector<std::string>{"Profiler report:", "Tag: second run", "Hits: 1 Time: 2 sec."}));
    texts.lines.clear();
    ReportProfile(texts.Sink());
    EXPECT_TRUE(texts.lines.empty());
    // The setting belongs to the process, so later tests need it put back.
    enabled.SetValue(was);
}
