// Kilometre statistics of the running-surface irregularities: grinding passes and the rail state index of given
// results, and the wave table page of an amplitude file.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/VImpulseOverstep.h"
#include "calclib/dataset/VRailJaggyKm.h"
#include "calclib/options/VCalcOptions.h"

namespace
{
VRailJaggyKm Km(const std::array<double, 3>& means, const std::array<double, 3>& shares)
{
    VRailJaggyKm km(L"1", 0, 1000);
    const std::int32_t bases[]{IMPULSE_BASE_02, IMPULSE_BASE_07, IMPULSE_BASE_15};
    for (std::size_t k = 0; k < 3; ++k)
        for (std::int32_t side : {-1, 1})
            km.AddResult({0.5, means[k], side == 1 ? 0.1 : 0.0, shares[k], bases[k], side});
    return km;
}
} // namespace

TEST(RailJaggyKm, PassesAndRailStateIndex)
{
    VCalcOptions::SetInitialized();
    const VRailJaggyKm km = Km({0.05, 0.1, 0.2}, {0.2, 0.5, 0.4});
    EXPECT_DOUBLE_EQ(km.GetRailStateIndex(1), 0.020625);
    // The worse rail: mean 0.2 and SKO 0.1 of the long waves on the right, (0.2 + 0.2 + 0.1) / 0.2 = 2.5 rounds up.
    EXPECT_EQ(GetGrindingPassCount(km, IMPULSE_BASE_15), 3);
    EXPECT_EQ(km.GetMax(1, 3), 0.0);
    EXPECT_EQ(WaveTableMax(km, IMPULSE_BASE_07), 0.5);
}

TEST(RailJaggyKm, WaveTablePageOfAnAmplitudeFile)
{
    VCalcOptions::SetInitialized();
    TempFolder folder;
    const std::filesystem::path csv = folder.Path() / "rezoz.csv";
    {
        std::ofstream file(csv, std::ios::binary);
        file << "REZOZ;amplitudes\r\n"
             << "1;0.0;0.0;0.3;0.2;0.5;0.5;1.0;1.5\r\n\r\n"
             << "2;0.25;0.0;0.3;0.6;0.5;0.5;1.0;0.1\r\n";
    }
    const std::filesystem::path page = folder.Path() / "jaggy_test.html";
    ASSERT_TRUE(WriteWaveTableHtml(platform::ToWide(csv), platform::ToWide(page)));
    std::ifstream written(page, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    // Long, medium, short waves: right mean and SKO, left mean and SKO, Max, passes; then the index of each rail.
    // The header line is skipped, the empty line too; 0.6 and 1.5 lie beyond the 100 km/h bands.
    EXPECT_NE(text.find("<tr><td></td><td>0.00</td><td>0.00</td><td>1.00</td><td>0.00</td><td>1.00</td><td>6</td>"
                        "<td>0.50</td><td>0.00</td><td>0.50</td><td>0.00</td><td>0.50</td><td>3</td>"
                        "<td>0.20</td><td>0.00</td><td>0.30</td><td>0.00</td><td>0.30</td><td>2</td>"
                        "<td>0.12</td><td>0.41</td></tr>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<th colspan=6>Длинные волны</th>"), std::string::npos);
}
