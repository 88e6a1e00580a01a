/*
 * Checks the progress helpers against a null display and against a fake that logs what it
 * receives. The fake appends one text per call to a list, so a single comparison at the end covers
 * the arguments, the order and the number of calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"

namespace
{

// Records every call as text.
class VRecordingProgress : public VProgressInterface
{
public:
    void SetRange(unsigned bar, unsigned maximum) override { Record("SetRange", bar, maximum); }
    void SetPosition(unsigned bar, unsigned value) override { Record("SetPosition", bar, value); }
    void Step(unsigned bar) override { calls.push_back("Step " + std::to_string(bar)); }
    void SetMessage(unsigned line, const std::wstring& text) override
    {
        calls.push_back("SetMessage " + std::to_string(line) + " " + WStringToUtf8(text));
    }
    void SetTitle(const std::wstring& title) override { calls.push_back("SetTitle " + WStringToUtf8(title)); }
    bool IsCancelled() override
    {
        calls.push_back("IsCancelled");
        // The poll is logged as well, so asking twice leaves two entries.
        return cancelled;
    }
    void Update() override { calls.push_back("Update"); }

    std::vector<std::string> calls;
    bool cancelled = false;

private:
    // Joins name and numbers with spaces: SetRange on bar 0 up to 10 becomes "SetRange 0 10".
    void Record(const char* name, unsigned a, unsigned b)
    {
        calls.push_back(std::string(name) + " " + std::to_string(a) + " " + std::to_string(b));
    }
};

} // namespace

TEST(ProgressHelpers, WithoutADisplayDoNothing)
{
    // Passes when none of the calls dereferences the null pointer and the cancel query answers
    // false.
    VProgressInterface* progress = nullptr;
    ProgressSetMessage(progress, 0, L"Запись");
    ProgressSetRange(progress, 0, 10);
    ProgressSetPosition(progress, 0, 0);
    ProgressStep(progress, 0);
    ProgressUpdate(progress);
    EXPECT_FALSE(ProgressIsCancelled(progress));
}

TEST(ProgressHelpers, MakeOneCallEachOnTheDisplay)
{
    VRecordingProgress display;
    VProgressInterface* progress = &display;
    ProgressSetMessage(progress, 1, L"Запись");
    ProgressSetRange(progress, 0, 10);
    ProgressSetPosition(progress, 1, 3);
    ProgressStep(progress, 0);
    ProgressUpdate(progress);
    EXPECT_FALSE(ProgressIsCancelled(progress));
    // Flipping the flag between two queries shows that the answer is fetched from the display each
    // time, not remembered.
    display.cancelled = true;
    EXPECT_TRUE(ProgressIsCancelled(progress));
    EXPECT_EQ(display.calls, (std::vector<std::string>{"SetMessage 1 Запись", "SetRange 0 10", "SetPosition 1 3",
                                                       "Step 0", "Update", "IsCancelled", "IsCancelled"}));
}
