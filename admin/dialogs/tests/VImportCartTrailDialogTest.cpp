// The trolley ride import dialog over the directions of a suite database with the test passport and two
// directions the fixture adds: one whose code holds a quote, with one way, and one without ways.

#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <boost/make_shared.hpp>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>

#include "admin/dialogs/VImportCartTrailDialog.h"
#include "uilib/common/tests/DialogDriving.h"

using namespace dialog_test;

namespace
{
// Direction 901 has the code 12'3, written with a doubled quote in SQL, and one way with one
// section. Direction 902 has no ways. Both are needed: the first for quoting and for a complete
// choice, the second for an empty way box.
class ImportCartTrailDialog : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        EnsureWxStarted();
        for (const char* sql :
             {"delete from adm_direction where id in (901, 902)",
              "insert into adm_direction (id, code, name, enu_dir_type_id) values (901, '12''3', 'Кавычка', 0)",
              "insert into adm_direction (id, code, name, enu_dir_type_id) values (902, '999', 'Без путей', 0)",
              "insert into adm_way (id, adm_direction_id, code) values (901, 901, '2')",
              "insert into tpl_dist_section_period (id, adm_way_id, start_date) values (901, 901, '2020-01-01')",
              "insert into tpl_dist_section (tpl_dist_section_period_id, start_km, start_m, end_km, end_m) "
              "values (901, 5, 100.5, 9, 0)"})
            Exec(sql);
        database = boost::make_shared<VIBDatabase>();
        Connect(*database);
    }

    // Whether "Продолжить" is enabled once the dialog's update event has run.
    static bool CanContinue(VImportCartTrailDialog& dialog)
    {
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        // Runs the update handler now. Without this call IsEnabled would give the state left by
        // the last idle processing, since a test step does not return to the event loop between
        // its changes.
        ok->UpdateWindowUI();
        return ok->IsEnabled();
    }

    boost::shared_ptr<VIBDatabase> database;
};

TEST_F(ImportCartTrailDialog, PreselectsTheInitialWayOfADirectionWhoseCodeHoldsAQuote)
{
    // Has to agree with the inserted section in code and in both coordinates, from 5 km 100.5 m to
    // 9 km 0 m.
    const VWaySectionItem initial{L"12'3", L"2", VWayCoord(5, 100.5f), VWayCoord(9, 0)};
    VImportCartTrailDialog dialog(nullptr, database, initial, false);
    EXPECT_EQ(dialog.GetDirectionBox()->GetValue(), "12'3");
    // The ways are looked up by a direction code that contains a quote, so this text appears only
    // if the quote gets through the query correctly.
    EXPECT_EQ(dialog.GetWayBox()->GetValue(), wxString::FromUTF8("2: 5 км 100.5 м - 9 км 0 м"));
    ASSERT_TRUE(dialog.HasSelectedWay());
    const VWaySectionItem way = dialog.GetSelectedWay();
    EXPECT_EQ(way.directionCode, L"12'3");
    EXPECT_EQ(way.wayCode, L"2");
    EXPECT_EQ(way.start, VWayCoord(5, 100.5f));
    EXPECT_EQ(way.end, VWayCoord(9, 0));
    // The last constructor argument is false here, so the invert box is not created, its getter
    // gives null and the answer falls back to false.
    EXPECT_EQ(dialog.GetInvertBox(), nullptr);
    EXPECT_FALSE(dialog.IsInvertCoordinates());
}

TEST_F(ImportCartTrailDialog, AnUnknownInitialItemLeavesTheFirstDirectionAndItsFirstWay)
{
    // Two kinds of unknown item: an empty one, where the first direction is taken, and one with a
    // known direction but no way "7", where the direction is kept and its first way is taken.
    for (const VWaySectionItem& initial :
         {VWaySectionItem{}, VWaySectionItem{L"12'3", L"7", VWayCoord(1, 0), VWayCoord(2, 0)}})
    {
        SCOPED_TRACE(initial.wayCode);
        VImportCartTrailDialog dialog(nullptr, database, initial, false);
        const wxComboBox& ways = *dialog.GetWayBox();
        if (initial.directionCode.empty())
            EXPECT_EQ(dialog.GetDirectionBox()->GetSelection(), 0);
        else
            EXPECT_EQ(dialog.GetDirectionBox()->GetValue(), "12'3");
        // The first direction of the list may have no ways; then nothing is selected and
        // HasSelectedWay is allowed to be false.
        EXPECT_EQ(ways.GetSelection(), ways.IsListEmpty() ? wxNOT_FOUND : 0);
        if (dialog.HasSelectedWay())
        {
            EXPECT_EQ(dialog.GetSelectedWay().directionCode, dialog.GetDirectionBox()->GetValue().ToStdWstring());
        }
    }
}

TEST_F(ImportCartTrailDialog, ContinuesOnlyWithAWayAndAFileAndGivesThemBack)
{
    const VWaySectionItem initial{L"12'3", L"2", VWayCoord(5, 100.5f), VWayCoord(9, 0)};
    VImportCartTrailDialog dialog(nullptr, database, initial, true);
    int result = 0;
    RunModal(
        dialog,
        [&]
        {
            // The way is already preselected from the initial item, so the file is the one thing
            // missing.
            EXPECT_FALSE(CanContinue(dialog)) << "no file";
            dialog.GetFilePicker()->SetPath("/data/cart.csv");
            EXPECT_TRUE(CanContinue(dialog));
            // Choosing a direction refills the way box. Direction 999 has no ways, which must
            // disable the button although the file is still set.
            Choose(dialog.GetDirectionBox(), "999");
            EXPECT_TRUE(dialog.GetWayBox()->IsListEmpty());
            EXPECT_FALSE(CanContinue(dialog)) << "a direction without ways";
            // Coming back fills the box again and selects its first way, so no separate choice of
            // a way is needed.
            Choose(dialog.GetDirectionBox(), "12'3");
            EXPECT_TRUE(CanContinue(dialog));
            dialog.GetFilePicker()->SetPath("");
            EXPECT_FALSE(CanContinue(dialog)) << "the path cleared";
            dialog.GetFilePicker()->SetPath("/data/cart.csv");
            dialog.GetInvertBox()->SetValue(true);
            Press(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
        },
        result);
    EXPECT_EQ(result, wxID_OK);
    // The dialog object still exists after its modal loop has ended, and the caller reads the
    // results from it then.
    EXPECT_EQ(dialog.GetFilePath(), L"/data/cart.csv");
    EXPECT_TRUE(dialog.IsInvertCoordinates());
    ASSERT_TRUE(dialog.HasSelectedWay());
    EXPECT_EQ(dialog.GetSelectedWay().wayCode, L"2");
}
} // namespace
