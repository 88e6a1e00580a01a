// The joints list of the complex joint evaluation over the joints of a test-kit ride.

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/joints/VComplexJointsViewer.h"
#include "uilib/joints/tests/JointRide.h"

namespace
{
// The right thread repeats the left thread's columns five places further on, so the plain numbers
// below are 8 for the camera, 9 for insulated and 10 for excluded. Column 11 is the odometer count
// of developer mode.
enum Column
{
    Coordinate = 0,
    LeftGap = 1,
    LeftRestriction = 2,
    LeftCamera = 3,
    LeftInsulated = 4,
    LeftExcluded = 5,
    RightGap = 6,
    RightRestriction = 7,
};

class ComplexJointsViewer : public JointRide
{
protected:
    void SetUp() override
    {
        JointRide::SetUp();
        // Three joints: both threads, the left thread only, both threads.
        Evaluate({{100.0, 12.5f}, {300.0, 7.4f}, {500.0, 20.0f}}, {{100.5, 12.0f}, {500.5, 12.0f}});
        // Three left and two right gaps make three joints, not five: 100.0 pairs with 100.5 and
        // 500.0 with 500.5, while 300.0 stays alone. The row numbers in the tests rest on this.
        ASSERT_EQ(dataSet->GetComplexJointList().GetCount(), 3u);
    }

    // A gap overstep of the side; restricting when its restriction speeds lie below the joint's speeds.
    void GiveGapOverstep(std::size_t i, std::int32_t side, bool restricting)
    {
        // The joint's speeds are 120/80 in both cases. Restriction speeds of 60/40 lie below them
        // and restrict; equal ones leave an overstep without a restriction.
        auto detected = MakeTestOverstep(0, 1, 30);
        detected->speeds = VSpeeds(120, 80);
        detected->restrictionSpeeds = restricting ? VSpeeds(60, 40) : VSpeeds(120, 80);
        Joint(i).SetGapEvaluation(VOverstepAnalysis(detected), side);
    }

    VComplexJointsViewer* Viewer()
    {
        // The parent frame owns the control and deletes it with itself, so callers must not delete
        // the returned pointer.
        auto* viewer = new VComplexJointsViewer(frame, wxID_ANY, dataSet);
        viewer->SetItemCount(static_cast<long>(dataSet->GetComplexJointList().GetCount()));
        return viewer;
    }
};

TEST_F(ComplexJointsViewer, RowsShowBothThreadsOfEachJoint)
{
    Joint(0).GetSide(-1).jointKind = 1;
    VPicture picture;
    // One byte that is no real image is enough: the camera column only tells that a picture
    // exists.
    picture.data = {1};
    Joint(0).SetPicture(picture, 1);
    // 999.6 m is rounded within its kilometre, so the text is 12:1000 and does not carry over to
    // kilometre 13.
    Joint(0).wayCoord = VWayCoord(12, 999.6f);
    VComplexJointsViewer* viewer = Viewer();
    ASSERT_EQ(viewer->GetColumnCount(), 11) << "no odometer column outside developer mode";
    for (auto [column, header] : {std::pair{0, "Координата"}, std::pair{6, "Пр заз"}})
    {
        wxListItem item;
        // The mask has to be set before GetColumn, which fills in only the fields asked for.
        item.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(viewer->GetColumn(column, item));
        EXPECT_EQ(item.GetText(), wxString::FromUTF8(header));
    }

    EXPECT_EQ(viewer->OnGetItemText(0, Coordinate), "12:1000");
    // Exactly half tells the rounding rules apart: rounding to even would give 12.
    EXPECT_EQ(viewer->OnGetItemText(0, LeftGap), "13") << "12.5 rounds up";
    EXPECT_EQ(viewer->OnGetItemText(0, RightGap), "12");
    EXPECT_EQ(viewer->OnGetItemText(0, LeftInsulated), wxString(L"\u2713"));
    EXPECT_EQ(viewer->OnGetItemText(0, 9), "") << "the right thread is not insulated";
    EXPECT_EQ(viewer->OnGetItemText(0, LeftCamera), "");
    EXPECT_EQ(viewer->OnGetItemText(0, 8), wxString(L"\u2713"));
    EXPECT_TRUE(viewer->OnGetItemColumnAttr(0, Coordinate)->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    EXPECT_FALSE(viewer->OnGetItemColumnAttr(2, Coordinate)->HasFont());

    // The second joint has no right thread.
    EXPECT_EQ(viewer->OnGetItemText(1, LeftGap), "7");
    // Covers columns 6 to 10, the whole right half of the row.
    for (long column = RightGap; column <= 10; ++column)
        EXPECT_EQ(viewer->OnGetItemText(1, column), "") << column;
    EXPECT_FALSE(viewer->OnGetItemColumnAttr(1, RightGap)->HasBackgroundColour());
    // A column past the last one yields empty text outside developer mode.
    EXPECT_EQ(viewer->OnGetItemText(1, 11), "");
}

TEST_F(ComplexJointsViewer, ColoursTellOverstepsRestrictionsAndExclusions)
{
    // Joint 0 gets a restricting overstep on the left and a plain one on the right, joint 2 a
    // restricting one that is then excluded. Joint 1 has no overstep, only the faulty flag, so
    // each row shows a different case.
    GiveGapOverstep(0, -1, true);
    GiveGapOverstep(0, 1, false);
    GiveGapOverstep(2, -1, true);
    Joint(2).SetGapDeferredExclusion(-1, true);
    Joint(1).SetGapFaulty(-1, true);
    VComplexJointsViewer* viewer = Viewer();

    // Checked first, because the comparison that follows would also pass if both texts were empty.
    EXPECT_FALSE(viewer->OnGetItemText(0, LeftRestriction).empty());
    EXPECT_EQ(viewer->OnGetItemText(0, LeftRestriction),
              wxString(Joint(0).GetGapEvaluation(-1).GetRestrictionSpeeds().ToLongText()));
    EXPECT_EQ(viewer->OnGetItemColumnAttr(0, LeftGap)->GetBackgroundColour(), wxTheColourDatabase->Find("grey"));
    EXPECT_EQ(viewer->OnGetItemText(0, RightRestriction), "");
    // An overstep without a restriction leaves the restriction cell empty but still colours the
    // gap cell.
    EXPECT_EQ(viewer->OnGetItemColumnAttr(0, RightGap)->GetBackgroundColour(), wxColour(255, 192, 192));

    // An excluded overstep never shows its restriction and is light grey.
    EXPECT_EQ(viewer->OnGetItemText(2, LeftRestriction), "");
    EXPECT_EQ(viewer->OnGetItemText(2, LeftExcluded), wxString(L"\u2715"));
    EXPECT_EQ(viewer->OnGetItemColumnAttr(2, LeftGap)->GetBackgroundColour(), wxTheColourDatabase->Find("light grey"));

    // Excluded by its own flag: the cross and the dark red text.
    EXPECT_EQ(viewer->OnGetItemText(1, LeftExcluded), wxString(L"\u2715"));
    EXPECT_EQ(viewer->OnGetItemColumnAttr(1, LeftCamera)->GetTextColour(), wxColour(192, 0, 0));
    // Exclusion by the flag alone changes the text colour and leaves the background unset.
    EXPECT_FALSE(viewer->OnGetItemColumnAttr(1, LeftCamera)->HasBackgroundColour());
}

TEST_F(ComplexJointsViewer, DeveloperModeAddsTheOdometerCount)
{
    // Switched on before the viewer is built, as its columns are made then, and off again before
    // the first assertion, so a failure cannot leave the mode on for later tests. The viewer keeps
    // its twelfth column and still fills it with the mode off.
    DEVELOPER_MODE::Mutable().SetValue(true);
    VComplexJointsViewer* viewer = Viewer();
    DEVELOPER_MODE::Mutable().SetValue(false);
    ASSERT_EQ(viewer->GetColumnCount(), 12);
    EXPECT_EQ(viewer->OnGetItemText(0, 11), wxString::Format("%u", Joint(0).GetDpp()));
}
} // namespace
