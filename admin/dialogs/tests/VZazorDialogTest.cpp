// The channel selector and the correction of rail gaps over the gaps of a test-kit ride.

#include <gtest/gtest.h>

#include <wx/radiobox.h>

#include "admin/dialogs/VZazorDialog.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/signal/VZazor.h"
#include "uilib/common/tests/DialogDriving.h"

using namespace dialog_test;

namespace
{
class ZazorDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        ride.Write(folder.Path() / testkit::RideFileName);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(folder.Path() / testkit::RideFileName), VFileOpenMode::Read));
        for (std::int32_t code : {PRM_ABS_COORD, PRM_APRINFO, PRM_ZAZOR_LEFT})
            ASSERT_TRUE(dataSet.Load(code));
        VZazorList& gaps = dataSet.GetZazorListLeft();
        gaps.ClearRecords();
        for (auto [x, value] : {std::pair{100.0, 25.0f}, std::pair{200.0, 24.9f}, std::pair{300.0, 16.0f},
                                std::pair{400.0, 10.0f}, std::pair{500.0, -1.0f}})
            gaps.Add(VZazor(static_cast<std::int64_t>(ride.GetFrame(x)), value, 0));
    }

    std::vector<wxString> Column(const VZazorCtrl& list, long column) const
    {
        std::vector<wxString> texts;
        for (long row = 0; row < list.GetItemCount(); ++row)
            texts.push_back(list.OnGetItemText(row, column));
        return texts;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    VDataSet dataSet;
};

TEST_F(ZazorDialog, TheSelectorOffersTheLoadedChannels)
{
    std::array<bool, 10> available{};
    available[7] = true;
    available[0] = true;
    VZazorSelector selector(nullptr, available);
    EXPECT_EQ(selector.GetTitle(), wxString::FromUTF8("Выбор параметра"));
    EXPECT_FALSE(selector.GetBox()->IsItemEnabled(6)) << "РА левый";
    EXPECT_TRUE(selector.GetBox()->IsItemEnabled(7)) << "РА правый";
    EXPECT_EQ(selector.GetSelection(), -1);
    int result = 0;
    RunModal(
        selector,
        [&]
        {
            selector.GetBox()->SetSelection(7);
            Press(static_cast<wxButton*>(selector.FindWindow(wxID_OK)));
        },
        result);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(selector.GetSelection(), 7);
    EXPECT_EQ(ZAZOR_SELECTOR_CODES[7], PRM_RA_ZAZOR_RIGHT);
}

TEST_F(ZazorDialog, TheFilterShowsGapsOfAtLeastItsValue)
{
    VZazorDialog dialog(nullptr, dataSet.GetZazorListLeft(), dataSet.GetAbsCoord(), dataSet.GetAprinfo(), false);
    VZazorCtrl* list = dialog.GetList();
    EXPECT_EQ(Column(*list, 1), (std::vector<wxString>{"25", "25", "16", "10"})) << "no negative record";
    const VWayCoord way = dataSet.GetAprinfo().GetWayCoord(100.0);
    EXPECT_EQ(list->OnGetItemText(0, 0), wxString::Format("%i:%.0f", way.km, std::round(way.m)));
    struct Case
    {
        int selection;
        std::vector<wxString> values;
    };
    for (const Case& c : std::vector<Case>{{2, {"25"}}, {1, {"25", "25", "16"}}, {0, {"25", "25", "16", "10"}}})
    {
        SCOPED_TRACE(c.selection);
        wxCommandEvent event(wxEVT_RADIOBOX, 112);
        event.SetInt(c.selection);
        dialog.GetFilter()->SetSelection(c.selection);
        dialog.GetFilter()->HandleWindowEvent(event);
        EXPECT_EQ(Column(*list, 1), c.values);
    }
}

TEST_F(ZazorDialog, MarksSetTheFaultFlagOfTheSelectedRecords)
{
    VZazorDialog dialog(nullptr, dataSet.GetZazorListLeft(), dataSet.GetAbsCoord(), dataSet.GetAprinfo(), false);
    VZazorCtrl* list = dialog.GetList();
    list->UpdateMenu();
    EXPECT_FALSE(list->GetMenu().IsEnabled(110));
    EXPECT_FALSE(list->GetMenu().IsEnabled(111));
    EXPECT_FALSE(dialog.IsModified());

    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->UpdateMenu();
    EXPECT_TRUE(list->GetMenu().IsEnabled(110));
    wxCommandEvent mark(wxEVT_MENU, 110);
    list->GetMenu().ProcessEvent(mark);
    const VZazorList& gaps = dataSet.GetZazorListLeft();
    EXPECT_EQ(gaps.GetItem(1).corrupt, 1);
    EXPECT_EQ(gaps.GetItem(3).corrupt, 1);
    EXPECT_EQ(gaps.GetItem(0).corrupt, 0);
    EXPECT_EQ(Column(*list, 2), (std::vector<wxString>{"", wxString::FromUTF8("Сбой измерений"), "",
                                                       wxString::FromUTF8("Сбой измерений")}));
    EXPECT_TRUE(dialog.IsModified());

    wxCommandEvent unmark(wxEVT_MENU, 111);
    list->GetMenu().ProcessEvent(unmark);
    EXPECT_EQ(gaps.GetItem(1).corrupt, 0);
}

TEST_F(ZazorDialog, MarkingAnAlreadyFaultyRecordStillCountsAsAChange)
{
    dataSet.GetZazorListLeft().GetItem(0).corrupt = 1;
    VZazorDialog dialog(nullptr, dataSet.GetZazorListLeft(), dataSet.GetAbsCoord(), dataSet.GetAprinfo(), false);
    dialog.GetList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    dialog.GetList()->MarkSelected(true);
    EXPECT_TRUE(dialog.IsModified());
}

TEST_F(ZazorDialog, ARailLengthChannelHasNoFilterAndMetres)
{
    VZazorDialog dialog(nullptr, dataSet.GetZazorListLeft(), dataSet.GetAbsCoord(), dataSet.GetAprinfo(), true);
    EXPECT_EQ(dialog.GetFilter(), nullptr);
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(dialog.GetList()->GetColumn(1, item));
    EXPECT_EQ(item.GetText(), wxString::FromUTF8("Величина (м)"));
}
} // namespace
