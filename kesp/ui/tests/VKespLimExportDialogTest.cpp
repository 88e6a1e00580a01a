// The speed-limit export window on the test display: the rows of the notices, "Экспорт" of the selected rows to a
// small web service on loopback with the status column following the export, and the list emptied for a new ride.

#include "kesp/ui/VKespLimExportDialog.h"

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <wx/frame.h>
#include <wx/listctrl.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/tests/VTestHttpServer.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
// Both option sets are singletons that outlive a single test, so they are put to defaults before
// the test and again after it; otherwise the web address set in the test body would stay for
// whatever runs next in the process.
class LimExportDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
        VExportOptions::Instance().SetDefaults();
        VExportOptions::SetInitialized();
        // Never the defaults: the only address of the test is on loopback.
        VExportOptions::Instance().GetVar(L"REALTIME_FTP_ADDRESS").SetValue(L"");
        frame = new wxFrame(nullptr, wxID_ANY, "kesp");
    }
    void TearDown() override
    {
        // The dialog is created as a child of this frame, and wx deletes children with their
        // parent, so the test body never deletes it.
        DestroyMadeWindow(frame);
        VExportOptions::Instance().SetDefaults();
        VDetectOptions::Instance().SetDefaults();
    }

    // Packages differ only in the metre. Direction "11000" and path "2" give the first cell,
    // "11000-2", and the creation time gives the third.
    static VOverstepPackage Package(float metre)
    {
        auto overstep = boost::make_shared<VTestOverstep>();
        overstep->kind = 1;
        overstep->wayCoord = VWayCoord(12, metre);
        overstep->degree = 4;
        overstep->restrictionSpeeds = VSpeeds(60, 40);
        VOverstepPackage package;
        package.created = VDateTime(2026, 5, 4, 3, 2, 1);
        package.rideTime = package.created;
        package.directionCode = L"11000";
        package.pathText = L"2";
        package.overstep = overstep;
        return package;
    }

    static std::wstring Cell(wxListCtrl& list, long row, int column)
    {
        return list.GetItemText(row, column).ToStdWstring();
    }

    // Destroyed with the fixture, after TearDown, so the folder outlives the window that exports
    // into it.
    TempFolder section;
    wxFrame* frame = nullptr;
};

// Runs the event loop on the test's own thread until the condition holds or 20 seconds pass. The
// last call of done() also counts a condition met during the final pass.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end)
    {
        PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}
} // namespace

TEST_F(LimExportDialog, TheSelectedRowsGoToTheWebServiceAndTheirStatusesFollowTheExport)
{
    VTestHttpServer web(200, "<answer><code>0</code></answer>");
    VExportOptions::Instance().GetVar(L"REALTIME_HTTP_ADDRESS").SetValue(L"127.0.0.1:" + std::to_wstring(web.Port()) +
                                                                         L"/services/GRK");
    auto* dialog = new VKespLimExportDialog(frame);
    EXPECT_EQ(dialog->GetTitle().utf8_string(), "Экспорт ограничений скорости");
    EXPECT_FALSE(dialog->IsShown());
    dialog->SetExportFolder(section.Wide());
    dialog->AddPackage(Package(100));
    dialog->AddPackage(Package(300));
    wxListCtrl& list = *dialog->GetList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(Cell(list, 1, 0), L"11000-2");
    EXPECT_EQ(Cell(list, 1, 2), L"2026-05-04 03:02:01");
    EXPECT_EQ(Cell(list, 1, 5), L"Не экспортировалось");

    // Nothing selected: nothing is sent.
    wxCommandEvent press(wxEVT_BUTTON, VKespLimExportDialog::ID_EXPORT);
    // The handler runs inside this call, so the export state can be checked straight away without
    // pumping events.
    dialog->HandleWindowEvent(press);
    EXPECT_FALSE(dialog->GetExports().IsExporting());

    // Rows count from 0, so this selects the second package, the one at metre 300.
    list.SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    dialog->HandleWindowEvent(press);
    // The lambda rereads the cell on each pass, because the status changes only while events are
    // pumped.
    ASSERT_TRUE(PumpUntil([&] { return Cell(list, 1, 5) == L"Экспортировано (web)"; }));
    EXPECT_EQ(Cell(list, 0, 5), L"Не экспортировалось");
    // A single request in total also shows that the first press, with no selection, sent nothing.
    EXPECT_EQ(web.Requests().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(section.Path() / "export.log"));

    // Clearing must empty both the visible rows and the export records behind them, so both counts
    // are checked.
    dialog->ClearPackages();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(dialog->GetExports().GetCount(), 0u);
}
