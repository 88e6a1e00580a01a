// The road of a command: hot keys through the drawing's handlers to Execute, enabling, and the group action.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "grlib/actions/VDataActions.h"
#include "grlib/actions/VGroupAction.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VDrawing.h"

namespace
{
// Counts its runs and lets a test set what the framework asks of an action. The flags are public
// and can change between or during runs; onRun is called inside Execute, so one action can alter
// another while a group is running.
class VCountingAction : public VAction
{
public:
    explicit VCountingAction(bool enabled = true, bool confirm = false) : enabled(enabled), confirm(confirm) {}
    void Execute() override
    {
        ++runs;
        if (onRun)
            onRun();
    }
    bool IsEnabled() const override { return enabled; }
    bool NeedsConfirmation() const override { return confirm; }
    std::wstring GetConfirmationText() const override { return confirm ? L"Продолжить?" : L""; }

    bool enabled;
    bool confirm;
    int runs = 0;
    std::function<void()> onRun;
};

// Builds the event with the second flag of the combination left false, the same as in the keys
// registered by these tests.
VKeyEvent Key(std::uint32_t kind, std::int32_t code, bool ctrl = false, bool shift = false)
{
    return VKeyEvent(kind, VKeyCombination{code, false, ctrl, shift});
}
} // namespace

TEST(ActionFramework, OnlyTheFirstKeyOfACodeRunsTheActionAndEveryKeyEventIsAnswered)
{
    VDrawing drawing;
    auto action = std::make_shared<VCountingAction>();
    action->AddKey(VKeyCombination{'+', false, true, false});
    action->AddKey(VKeyCombination{'+'}); // same code: not added
    drawing.AddEventHandler(EVENT_KEY_DOWN, action);
    ASSERT_EQ(action->GetKeys().size(), 1u);

    struct Case
    {
        const char* what;
        VKeyEvent event;
        int runs;
    };
    // The modifiers must match exactly: a missing Ctrl and an extra Shift both fail, although the
    // key code is right.
    const std::vector<Case> cases = {
        {"ctrl and plus", Key(EVENT_KEY_DOWN, '+', true), 1},
        {"plus without ctrl", Key(EVENT_KEY_DOWN, '+'), 0},
        {"another key", Key(EVENT_KEY_DOWN, 'A', true), 0},
        {"ctrl, shift and plus", Key(EVENT_KEY_DOWN, '+', true, true), 0},
    };
    // Each case is copied, so that the event handed to ProcessEvent is not const.
    for (auto c : cases)
    {
        SCOPED_TRACE(c.what);
        action->runs = 0;
        drawing.ProcessEvent(c.event);
        // Checked before the next line, which sends the event again straight to the action and
        // would raise the count to 2 in the matching case.
        EXPECT_EQ(action->runs, c.runs);
        EXPECT_TRUE(action->ProcessEvent(c.event)) << "an enabled action answers every event of its kind";
    }
    // Registered for key presses only: a release of the same combination does not reach it.
    action->runs = 0;
    VKeyEvent release = Key(EVENT_KEY_UP, '+', true);
    drawing.ProcessEvent(release);
    EXPECT_EQ(action->runs, 0);
}

TEST(ActionFramework, ADisabledKeyedActionRunsNothingAndAnswersFalse)
{
    // The key matches and the event goes straight to the action, so only the disabled state can
    // stop the run.
    VCountingAction action(false);
    action.AddKey(VKeyCombination{'Z'});
    VKeyEvent press = Key(EVENT_KEY_DOWN, 'Z');
    EXPECT_FALSE(action.ProcessEvent(press));
    EXPECT_EQ(action.runs, 0);
}

TEST(ActionFramework, ShiftPressAndReleaseFormAHoldSwitch)
{
    // The selection switch: active while Shift is held. Pressing Shift sends code 306 with shift set, releasing
    // it code 306 without modifiers.
    VDrawing drawing;
    // One object is shared by both actions, so what one does decides whether the other is enabled.
    auto object = std::make_shared<VArea>();
    auto on = std::make_shared<VActivateAction>(object, L"");
    on->AddKey(VKeyCombination{306, false, false, true});
    auto off = std::make_shared<VDeactivateAction>(object, L"");
    off->AddKey(VKeyCombination{306});
    drawing.AddEventHandler(EVENT_KEY_DOWN, on);
    drawing.AddEventHandler(EVENT_KEY_UP, off);

    VKeyEvent press = Key(EVENT_KEY_DOWN, 306, false, true);
    drawing.ProcessEvent(press);
    EXPECT_TRUE(object->IsActive());
    // Each action is enabled only while it would change the state, so a repeated press finds the
    // activating one disabled.
    EXPECT_FALSE(on->IsEnabled());
    EXPECT_TRUE(off->IsEnabled());
    VKeyEvent release = Key(EVENT_KEY_UP, 306);
    drawing.ProcessEvent(release);
    EXPECT_FALSE(object->IsActive());
    EXPECT_TRUE(on->IsEnabled());
    EXPECT_FALSE(off->IsEnabled());
}

TEST(GroupAction, EnabledOnlyWhileEveryMemberIsAndNeverAsks)
{
    struct Case
    {
        const char* what;
        std::vector<bool> members;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"no members", {}, true},
        {"all enabled", {true, true}, true},
        {"one disabled", {true, false, true}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        VGroupAction group(L"Группа");
        // Members are built to ask for confirmation, so the false and the empty text below show
        // that the group does not pass their question on.
        for (bool enabled : c.members)
            group.Add(std::make_shared<VCountingAction>(enabled, true));
        EXPECT_EQ(group.IsEnabled(), c.enabled);
        EXPECT_FALSE(group.NeedsConfirmation());
        EXPECT_EQ(group.GetConfirmationText(), L"");
        EXPECT_EQ(group.GetName(), L"Группа");
    }
}

TEST(GroupAction, EachMemberRunsOnlyWhenEnabledAtItsTurn)
{
    VGroupAction group(L"Группа");
    auto first = std::make_shared<VCountingAction>();
    auto second = std::make_shared<VCountingAction>();
    auto third = std::make_shared<VCountingAction>();
    // The second member is still enabled when the group is tested as a whole and becomes disabled
    // only during the run, so the group must ask again before each member.
    first->onRun = [&] { second->enabled = false; };
    group.Add(first);
    group.Add(second);
    group.Add(third);
    ASSERT_TRUE(group.IsEnabled());
    group.Execute();
    EXPECT_EQ(first->runs, 1);
    EXPECT_EQ(second->runs, 0) << "disabled by the member before it";
    // A skipped member does not end the run; those after it still get their turn.
    EXPECT_EQ(third->runs, 1);
    EXPECT_THROW(group.Add(nullptr), std::runtime_error);
}
