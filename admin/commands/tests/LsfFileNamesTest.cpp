// The names of the PPR frame files of a ride, over ride files of the test kit.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "admin/commands/LsfFileNames.h"
#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

namespace
{
// A ride whose frames name two PPR files, the first half the one and the second half the other.
std::filesystem::path WriteRideOfTwoFiles(const std::filesystem::path& path)
{
    testkit::VSyntheticRide().Write(path);
    VDataSet ride;
    EXPECT_TRUE(ride.Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << ride.GetLastError();
    VUlongParameter& codes = ride.GetUlongParameter(PRM_PPR_FILE_CODE);
    codes.Create(ride.GetFrameCount(), 0, 0);
    for (std::uint64_t i = 0; i < codes.GetCount(); ++i)
        codes.GetItem(i) = i < codes.GetCount() / 2 ? 1000 : 2000;
    ride.MarkChanged(PRM_PPR_FILE_CODE);
    EXPECT_TRUE(ride.Save(L"")) << ride.GetLastError();
    return path;
}
} // namespace

// A ride that lost its a-priori block still names its frame files: the command opens it with what it holds, and the
// log names the file and what it lost.
TEST(LsfFileNames, ARideThatLostItsAprioriBlockStillNamesItsFrameFiles)
{
    TempFolder folder;
    const std::filesystem::path whole = WriteRideOfTwoFiles(folder.Path() / "поездка 1.c4f");
    const std::filesystem::path lost = folder.Path() / "поездка 2.c4f";
    std::filesystem::copy_file(whole, lost);
    testkit::DamageBlock(lost, PRM_APRINFO, testkit::VDamage::Checksum);
    const std::string expected = MakeLsfFileNames(VFileName(platform::ToWide(whole)));
    EXPECT_NE(expected.find("1000, "), std::string::npos);
    EXPECT_NE(expected.find("2000, "), std::string::npos);
    const VLogCapture log;
    std::string names;
    ASSERT_NO_THROW(names = MakeLsfFileNames(VFileName(platform::ToWide(lost))));
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(log.HasStart(platform::ToWide(lost) + L": Не загружен параметр: " +
                             GetParameterDisplayName(PRM_APRINFO)));
}
