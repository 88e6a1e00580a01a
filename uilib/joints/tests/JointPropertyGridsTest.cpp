// The property grids and the choice dialog of the complex joint evaluation over the joints of a test-kit ride.

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VComplexJoint.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/joints/JointPropertyGrids.h"
#include "uilib/joints/tests/JointRide.h"

namespace
{
// Each test starts from two joints: the gaps at 100 m and 100.5 m are close enough to form one
// joint, while the right gap at 400 m forms a joint without a left thread.
class JointPropertyGrids : public JointRide
{
protected:
    void SetUp() override
    {
        JointRide::SetUp();
        // Joint 0 on both threads, joint 1 on the right thread only.
        Evaluate({{100, 10}}, {{100.5, 11}, {400, 12}});
        // A fatal failure in SetUp keeps the test body from running, so the tests may index joints
        // 0 and 1 without checking.
        ASSERT_EQ(dataSet->GetComplexJointList().GetCount(), 2u);
    }

    // Reads the stored code, whereas Text reads what the user sees. The key must name an existing
    // property, since the result of the lookup is dereferenced unchecked.
    static long Value(wxPropertyGrid* grid, const char* key)
    {
        return grid->GetPropertyByName(key)->GetValue().GetLong();
    }
    static wxString Text(wxPropertyGrid* grid, const char* key)
    {
        return grid->GetPropertyByName(key)->GetValueAsString();
    }
    static bool ReadOnly(wxPropertyGrid* grid, const char* key)
    {
        return grid->GetPropertyByName(key)->HasFlag(wxPG_PROP_READONLY);
    }
};

// The grid shows K2 from the start, so the displayed value cannot tell a choice from an untouched
// dialog; GetCode has to.
TEST_F(JointPropertyGrids, TheChoiceDialogGivesACodeOnlyAfterAChange)
{
    for (bool change : {false, true})
    {
        SCOPED_TRACE(change);
        PropertyDialog dialog(frame, L"Тип скрепления для всех", L"Тип скрепления", L"brace_type", FasteningKindValues);
        EXPECT_EQ(dialog.GetGrid()->GetPropertyByName("brace_type")->GetValueAsString(), wxString(L"K2"));
        int result = 0;
        dialog_test::RunModal(
            dialog,
            [&]
            {
                // ChangePropertyValue acts like an edit by the user and raises the change event,
                // which setting the value directly would not do.
                if (change)
                    dialog.GetGrid()->ChangePropertyValue("brace_type", 2L);
                dialog_test::Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
            },
            result);
        EXPECT_EQ(result, wxID_OK);
        // Both runs end with OK: the changed one gives 2, the untouched one gives JOINT_NO_CODE
        // although K2 was displayed.
        EXPECT_EQ(dialog.GetCode(), change ? 2 : JOINT_NO_CODE);
    }
}

TEST_F(JointPropertyGrids, ADefectsGridEditsOnlyAThreadTheJointHas)
{
    auto* leftGrid =
        new VJointDefectsProperties(frame, wxID_ANY, dataSet, L"Дефекты левой нити", L"Характеристики левой нити", -1);
    auto* rightGrid =
        new VJointDefectsProperties(frame, wxID_ANY, dataSet, L"Дефекты правой нити", L"Характеристики правой нити", 1);
    // No joint has been shown yet. The code -1 is also a valid entry of this property, so a
    // default of -1 would display a defect.
    EXPECT_EQ(Value(leftGrid, "ballast_splash"), 0) << "the first entry, not the one whose code is -1";
    EXPECT_TRUE(ReadOnly(leftGrid, "ballast_splash"));

    // Joint 1 has only the right thread, so the same joint must fill the right grid and leave the
    // left one locked with neutral texts.
    Joint(1).GetSideResult(1).lost_bolts = 3;
    Joint(1).GetSide(1).fasteningKind = 8;
    leftGrid->ShowJoint(1);
    rightGrid->ShowJoint(1);
    EXPECT_TRUE(ReadOnly(leftGrid, "lost_bolts"));
    EXPECT_EQ(Text(leftGrid, "lost_bolts"), wxString::FromUTF8("Наличие всех болтов"));
    EXPECT_EQ(Text(leftGrid, "insuff_excess_ballast"), wxString::FromUTF8("В нормативных параметрах"));
    EXPECT_EQ(Value(leftGrid, "gap_type"), JOINT_NO_CODE);
    EXPECT_EQ(Text(leftGrid, "gap_type"), "");
    EXPECT_FALSE(ReadOnly(rightGrid, "lost_bolts"));
    EXPECT_EQ(Value(rightGrid, "lost_bolts"), 3);
    EXPECT_EQ(Text(rightGrid, "brace_type"), wxString::FromUTF8("Пандрол-350"));

    // A copy taken before the edits, so that the comparison below would notice a write to the
    // wrong joint or side.
    const VJointDefects leftBefore = Joint(0).GetSideResult(-1);
    // The right grid shows joint 1, so both edits must land in its right side only. The second one
    // stores -1, which must be kept as a code and not be taken for a missing value.
    rightGrid->ChangePropertyValue("lost_lining", 3L);
    rightGrid->ChangePropertyValue("ballast_splash", -1L);
    EXPECT_EQ(Joint(1).GetSideResult(1).lost_lining, 3);
    EXPECT_EQ(Joint(1).GetSideResult(1).ballast_splash, -1);
    EXPECT_EQ(Text(rightGrid, "ballast_splash"), wxString::FromUTF8("Длина выплеска равна или более 10 м"));
    EXPECT_EQ(Joint(0).GetSideResult(-1).lost_lining, leftBefore.lost_lining);
    EXPECT_EQ(Joint(0).GetSideResult(1).lost_lining, 0);

    // Back to a joint with both threads: both grids are editable again.
    leftGrid->ShowJoint(0);
    EXPECT_FALSE(ReadOnly(leftGrid, "lost_bolts"));
}

TEST_F(JointPropertyGrids, TheJointGridShowsStepsAndKeepsTheSleeperKind)
{
    auto* grid = new VJointProperties(frame, wxID_ANY, dataSet);
    // Leaves 5 in the grid while no joint is shown. When joint 0 is shown later, its own kind 2
    // must replace that 5 and not be overwritten by it.
    grid->ChangePropertyValue("crosstie_type", 5L);
    EXPECT_EQ(Joint(0).GetCrossTieType(), 2) << "no joint shown: nothing stored";

    struct Case
    {
        float step;
        const char* shown;
    };
    // Zero is a real step and is shown, a negative step is shown as a dash, and longer fractions
    // are cut to six significant digits: 12.345678 gives 12.3457.
    for (const Case& c : std::vector<Case>{{0, "0"}, {-0.5f, "-"}, {1.5f, "1.5"}, {12.345678f, "12.3457"}})
    {
        SCOPED_TRACE(c.shown);
        Joint(0).GetSide(1).verticalStep = c.step;
        // The horizontal step stays 2 in every case, so a mix-up of the two step properties would
        // show.
        Joint(0).GetSide(1).horizontalStep = 2;
        grid->ShowJoint(0);
        EXPECT_EQ(Text(grid, "right_vert_step_value"), c.shown);
        EXPECT_EQ(Text(grid, "right_hor_step_value"), "2");
    }
    EXPECT_EQ(Joint(0).GetCrossTieType(), 2) << "showing the joint stores its own kind back";
    EXPECT_EQ(Text(grid, "left_pit_value"), "-");
    EXPECT_EQ(Text(grid, "left_restriction"), "-");
    EXPECT_TRUE(ReadOnly(grid, "speeds"));
    EXPECT_FALSE(ReadOnly(grid, "crosstie_type"));

    // A step stored for a thread the joint does not have: the grid must show a dash all the same
    // and leave the 4 where it is.
    Joint(1).GetSide(-1).verticalStep = 4;
    grid->ShowJoint(1);
    EXPECT_EQ(Text(grid, "left_vert_step_value"), "-");
    EXPECT_EQ(Joint(1).GetSide(-1).verticalStep, 4) << "showing a joint changes nothing stored";
    EXPECT_EQ(Text(grid, "speeds"), wxString(Joint(1).GetSpeeds().ToText()));

    grid->ChangePropertyValue("crosstie_type", 16L);
    EXPECT_EQ(Joint(1).GetCrossTieType(), 16);
    // Only indices 0 and 1 exist. The grid must ignore 7 and go on showing the speeds of joint 1.
    grid->ShowJoint(7);
    EXPECT_EQ(Text(grid, "speeds"), wxString(Joint(1).GetSpeeds().ToText())) << "an index outside keeps the display";
}
} // namespace
