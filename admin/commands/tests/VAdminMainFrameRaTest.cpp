// The frame's export of the PPR rail gaps for Радиоавионика on the main window as the program builds it, over a
// suite database on the real server and a data folder of test-kit rides: the selected rides alone are exported.

#include <filesystem>

#include <gtest/gtest.h>

#include "admin/commands/AdminCommands.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "admin/mainframe/tests/VAdminFrameFixture.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/texttable/tests/CsvReader.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/signal/VZazor.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/lists/VFileListCtrl.h"

namespace fs = std::filesystem;
using csv_test::ReadCsv;
using csv_test::Rows;

class FrameRaExport : public VAdminFrameFixture
{
protected:
    void SetUp() override
    {
        VAdminFrameFixture::SetUp();
        RegisterAdminCommands();
        // Rides of the test passport's direction, each with one PPR gap of the left rail and its session.
        for (const auto& [name, session] : {std::pair{"ride-1.c4f", L"s1"}, std::pair{"ride-2.c4f", L"s2"}})
        {
            testkit::VSyntheticRide ride;
            ride.directionCode = 12345;
            const fs::path path = rides.Path() / name;
            ride.Write(path);
            VDataSet data;
            ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
            data.SetHeaderAddonIds(L"machine", session, session);
            data.MarkChanged(PRM_HEADER_ADDON);
            VUlongParameter& sys = data.GetUlongParameter(PRM_RA_SYSCOORD);
            sys.Create(data.GetFrameCount(), 0, 0);
            for (std::uint64_t i = 0; i < sys.GetCount(); ++i)
                sys.GetItem(i) = 90000 + static_cast<std::uint32_t>(i);
            data.MarkChanged(PRM_RA_SYSCOORD);
            for (std::int32_t code : {PRM_PPR_ZAZOR_LEFT, PRM_PPR_ZAZOR_RIGHT})
            {
                data.GetZazorList(code).Add(VZazor(code == PRM_PPR_ZAZOR_LEFT ? 40 : 80, 9, 0));
                data.GetZazorList(code).loaded = true;
                data.MarkChanged(code);
            }
            ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
        }
    }

    TempFolder output;
};

// Frame 40 lies at 10 m of kilometre 100, frame 80 at 20 m.
TEST_F(FrameRaExport, TheSelectedRideIsExportedIntoTheFolderOfItsOption)
{
    VAdminMainFrame& window = Open();
    VCalcOptions::Instance().GetVar(L"RA_EXPORT_ZAZPPR_FOLDER").SetValue(output.Wide());
    VFileListCtrl& list = *window.GetFileList();
    ASSERT_EQ(list.GetItemCount(), 2);
    SelectRides(list, {L"ride-2.c4f"});

    VModalDialogRecorder boxes;
    RunCommandHandler(window, VAdminMainFrame::IdExportGapsRA, VAdminMainFrame::IdExportGapsRA);
    EXPECT_TRUE(boxes.GetDialogs().empty());
    EXPECT_FALSE(fs::exists(output.Path() / "s1.csv"));
    EXPECT_EQ(ReadCsv((output.Path() / "s2.csv").string(), ";"),
              (Rows{{"90040", "100", "10", "0", "0", "9"}, {"90080", "100", "20", "0", "1", "9"}}));
}

// At its default the option names a folder of the suite's data folder that is made at the first export.
TEST_F(FrameRaExport, AtTheDefaultOptionTheRideIsExportedIntoTheDataFolderMadeForIt)
{
    VAdminMainFrame& window = Open();
    VCalcOptions::Instance().SetDefaults();
    const fs::path folder = platform::ToPath(VCalcOptions::Instance().GetVar(L"RA_EXPORT_ZAZPPR_FOLDER").GetValue());
    SelectRides(*window.GetFileList(), {L"ride-1.c4f"});

    VModalDialogRecorder boxes;
    RunCommandHandler(window, VAdminMainFrame::IdExportGapsRA, VAdminMainFrame::IdExportGapsRA);
    EXPECT_TRUE(boxes.GetDialogs().empty());
    EXPECT_EQ(ReadCsv((folder / "s1.csv").string(), ";"),
              (Rows{{"90040", "100", "10", "0", "0", "9"}, {"90080", "100", "20", "0", "1", "9"}}));
}
