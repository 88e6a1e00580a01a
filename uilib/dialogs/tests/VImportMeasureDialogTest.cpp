// The measurement import dialog over test-kit rides with and without the PPR codes and the Радиоавионика system
// coordinate.

#include <gtest/gtest.h>

#include <filesystem>

#include <wx/checkbox.h>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/dialogs/VImportMeasureDialog.h"

namespace fs = std::filesystem;

namespace
{
// Adds a per-frame ulong channel of counting values to the ride file.
void AddCounter(const fs::path& path, std::int32_t code)
{
    VDataSet data;
    // A failed ASSERT leaves this helper alone and not the test that called it, so the test goes
    // on with a ride that lacks the channel.
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
    VUlongParameter& values = data.GetUlongParameter(code);
    // One value for each frame, so the length must be taken from the opened ride.
    values.Create(data.GetFrameCount(), 0, 0);
    for (std::uint64_t i = 0; i < values.GetCount(); ++i)
        values.GetItem(i) = static_cast<std::uint32_t>(i);
    // The values are written through references, so the parameter is marked as changed by hand
    // before the save.
    data.MarkChanged(code);
    ASSERT_TRUE(data.Save(platform::ToWide(path))) << WStringToUtf8(data.GetLastError());
}

// Writes one ride for each set of channels and compares the boxes with what that set allows. The
// PPR boxes need both codes, so the file code alone leaves them off, while the system coordinate
// alone is enough for the three others.
TEST(ImportMeasureDialog, OnlyTheMeasurementsTheRideCanTakeAreOfferedAndTicked)
{
    EnsureWxStarted();
    TempFolder folder;
    testkit::VSyntheticRide ride;
    ride.SetStep(1.0);
    struct Case
    {
        std::string name;
        std::vector<std::int32_t> codes;
        bool ppr;
        bool ra;
    };
    for (const Case& c : std::vector<Case>{{"none", {}, false, false},
                                           {"file code only", {PRM_PPR_FILE_CODE}, false, false},
                                           {"both PPR codes", {PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE}, true, false},
                                           {"system coordinate", {PRM_RA_SYSCOORD}, false, true}})
    {
        SCOPED_TRACE(c.name);
        const fs::path path = folder.Path() / (c.name + ".c4f");
        // Each case writes the ride anew under its own name, so channels added for one case do not
        // reach the next.
        ride.Write(path);
        for (std::int32_t code : c.codes)
            AddCounter(path, code);
        VImportMeasureDialog dialog(nullptr, VFileName(platform::ToWide(path)));
        EXPECT_EQ(dialog.GetTitle().utf8_string(), "Импорт измерений");
        for (wxCheckBox* box : {dialog.pprMeasures, dialog.pprDiagrams})
        {
            // Enabled and ticked are checked apart, since a box could be offered without being
            // ticked or keep its tick while disabled.
            EXPECT_EQ(box->IsEnabled(), c.ppr);
            EXPECT_EQ(IsChosen(box), c.ppr);
        }
        for (wxCheckBox* box : {dialog.raGaps, dialog.raSleepers, dialog.raBeaconShifts})
            EXPECT_EQ(IsChosen(box), c.ra);
    }
    // A file that does not exist must neither throw nor offer anything: the dialog still opens,
    // with the box off.
    VImportMeasureDialog missing(nullptr, VFileName(platform::ToWide(folder.Path() / "missing.c4f")));
    EXPECT_FALSE(missing.raGaps->IsEnabled());
}
} // namespace
