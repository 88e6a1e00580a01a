// A synthetic ride through a gauge detector, the kilometre processor of the re-decoding and the rater to the
// chain-end collectors, driven frame by frame as the re-decoding drives them, into the ride's result pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/detectors/VOverstepCollector.h"
#include "calclib/detectors/VWidenOverstepDetector436.h"
#include "calclib/detectors/tests/GaugeTestSupport.h"
#include "calclib/kmscore/VKESPKmProcessor.h"
#include "calclib/kmscore/VKmRater.h"
#include "calclib/reports/VMessageCollector.h"
#include "calclib/reports/VRideResultPages.h"
#include "calclib/reports/tests/ResultPageTestSupport.h"
#include "calclib/situation/tests/SituationTestSupport.h"

using testkit::VSyntheticDefect;
using testkit::VSyntheticRide;

namespace
{
// Hands each front item on before removing it, and leaves the source empty. An empty source is
// simply left alone.
template <typename T> void PumpTo(VDataOut<T>& from, VDataIn<T>& to)
{
    while (from.HasData())
    {
        to.Put(from.Front());
        from.Pop();
    }
}

class ResultChain : public testing::Test
{
protected:
    // The fixture's defects are added before the test body starts, because Run both detects on the
    // ride and writes it to a file.
    void SetUp() override
    {
        InstallRideSituation();
        ride.SetStep(1);
        // Degree-4 widenings that restrict the speed, and a degree-2 one, under ЦДИ-436/р.
        ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 1500, 10, 24});
        // This is the degree-2 widening: 17 against the 24 of its two neighbours, and 40 against
        // their 10.
        ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 3500, 40, 17});
        ride.AddDefect(VSyntheticDefect{PRM_WIDTH, 7200, 10, 24});
    }

    // Runs the ride; the oversteps come from the detector over the gauge channel of the ride file.
    void Run()
    {
        // Instruction and width option hold until Run returns. The pages are written within that
        // time, and the kilometre page head has to name this instruction.
        VInstructionGuard instruction(L"ЦДИ-436/р");
        VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
        VFixedGaugeSituation gauge;
        VWidenOverstepDetector436 detector(gauge, gauge);
        // The detector goes over the whole gauge channel before a kilometre is formed, so its
        // result is complete when the frame loop starts.
        detected = RunRide(detector, ReadChannel(ride, PRM_WIDTH, 0));

        // The ride goes through a real file so that the frames below are decoded from stored data.
        // It lies in a folder of its own, apart from the pages.
        const auto path = folder.Path() / "ride.c4f";
        ride.Write(path);
        VDataSet data;
        // ASSERT macros work only in a function returning void, which is why Run leaves its
        // results in members.
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        for (std::int32_t code : {PRM_APRINFO, PRM_ABS_COORD, PRM_SPEED, PRM_WIDTH})
            ASSERT_TRUE(data.Load(code)) << code;
        // The division list is replaced by one entry from 0 to 20000. The same passport is then
        // installed and used to decode the frames, so both sides agree. It takes the place of the
        // one from SetUp, and has to be installed before the rater is given the situation.
        VAprinfo aprinfo = data.GetAprinfo();
        VAprinfoDivisionRecord division;
        division.base = 0;
        division.end = 20000;
        division.isThere = 1;
        aprinfo.divisionList.Clear();
        aprinfo.divisionList.Add(division);
        VSituation::Install(aprinfo);

        VKESPKmProcessorExperiment processor;
        VFixedSituation overstepSituation;
        VKmRater rater(VSituation::Instance(), overstepSituation);
        VOverstepCollector oversteps;
        VMessageCollector messages(pages.Wide(), L"ride", nullptr);
        VNull<VKespMessageData> sink;
        // The oversteps are queued ahead of the first frame, so they are already waiting when
        // their kilometres are formed.
        for (const VBasicOverstepPtr& overstep : detected)
            processor.OverstepInput().Put(overstep);
        // Moves what is ready down the chain. During the ride it stops when the processor has
        // nothing ready; with all set it goes on until the processor is empty.
        const auto drain = [&](bool all)
        {
            while (all ? !processor.IsEmpty() : processor.HasData())
            {
                rater.Put(processor.Front());
                processor.Pop();
            }
            while (rater.HasData())
            {
                // The pointer is kept in a local, so the kilometre can go to both collectors after
                // it has left the rater's queue.
                const VKESPKmDataPtr km = rater.Front();
                rater.Pop();
                oversteps.Put(km);
                // The kilometre's oversteps reach the message collector ahead of the kilometre
                // itself.
                PumpTo<VKespMessageData>(oversteps, messages);
                messages.Put(km);
                ++kms;
            }
            // The messages end here; the test judges the pages instead.
            PumpTo<VKespMessageData>(messages, sink);
        };
        for (std::uint64_t i = 0; i < data.GetFrameCount(); ++i)
        {
            processor.Put(data.GetFrameRecord(aprinfo, i));
            drain(false);
        }
        // Flush comes before the last drain, otherwise the kilometre still open at the end of the
        // ride would be missing from the counts and pages.
        processor.Flush();
        drain(true);
        // Taken after the last drain, so it also holds what the rater added.
        collected = oversteps.GetOversteps();
        // Closing adds the foot of the pages, so it has to follow the last row.
        WriteRideResultPages(pages.Wide(), L"ride");
    }

    std::wstring Page(const wchar_t* suffix) const
    {
        return ReadPage(pages.Path() / platform::ToPath(L"ride" + std::wstring(suffix)));
    }

    VSyntheticRide ride;
    TempFolder folder;
    TempFolder pages;
    std::vector<VBasicOverstepPtr> detected;
    // Shares its pointers with detected, which lets the test look for the same objects rather than
    // equal ones.
    std::vector<VBasicOverstepPtr> collected;
    std::size_t kms = 0;
};
} // namespace

TEST_F(ResultChain, OverstepsAndKilometresOfTheRideBecomeRowsOfTheirPages)
{
    Run();
    ASSERT_GE(detected.size(), 3u);
    // Every detected overstep reached a kilometre and the collector, with what the rater added, in coordinate
    // order.
    for (const VBasicOverstepPtr& overstep : detected)
        EXPECT_EQ(std::count(collected.begin(), collected.end(), overstep), 1);
    EXPECT_TRUE(std::is_sorted(collected.begin(), collected.end(),
                               [](const auto& a, const auto& b) { return a->GetCoord() < b->GetCoord(); }));
    EXPECT_GE(kms, 10u);

    const std::wstring geometry = Page(L"_ovr_geometry.html");
    EXPECT_EQ(CountOf(geometry, L"<h3>Отступления (геометрия)</h3>"), 1u);
    const auto main = std::count_if(collected.begin(), collected.end(),
                                    [](const auto& o) { return o->GetGroup() == OVERSTEP_GROUP_MAIN; });
    EXPECT_EQ(BodyRows(geometry), static_cast<std::size_t>(main));
    // The detector's fixed situation puts every overstep at one way coordinate.
    EXPECT_EQ(
        CountOf(geometry, L"<tr><td>12 км 345 м</td><td></td><td class=left>" + detected[0]->GetTypeText() + L"</td>"),
        static_cast<std::size_t>(main));
    EXPECT_TRUE(geometry.ends_with(L"</tbody></table>\r\n</body>\r\n</html>\r\n\r\n"));
    // A page without rows has no file, hence the check. Together with the geometry rows the sum
    // must match the collector: with 5 collected and 3 in the main group, 2 rows are due here.
    std::size_t otherRows = 0;
    for (const wchar_t* suffix : {L"_ovr_express.html", L"_ovr_extra.html", L"_ovr_service.html"})
        if (std::filesystem::exists(pages.Path() / platform::ToPath(L"ride" + std::wstring(suffix))))
            otherRows += BodyRows(Page(suffix));
    EXPECT_EQ(otherRows, collected.size() - static_cast<std::size_t>(main));

    const std::wstring km = Page(L"_kmresult.html");
    EXPECT_EQ(CountOf(km, L"<h3>Балловая оценка км</h3>"), 1u);
    EXPECT_EQ(CountOf(km, L"<strong>Инструкция:</strong> ЦДИ-436/р</p>"), 1u);
    // One row for each kilometre that left the rater, as counted in drain.
    EXPECT_EQ(BodyRows(km), kms);
    EXPECT_EQ(CountOf(km, L"</tbody></table>"), 1u);
    EXPECT_TRUE(km.ends_with(L"</tr></tbody></table>\r\n</body>\r\n</html>\r\n\r\n"));
    // Ten numbers, 100 to 109, which agrees with the lower bound on kms. The closing tag in the
    // needle keeps 100 from matching a longer number such as 1000.
    for (int number = 100; number < 110; ++number)
        EXPECT_EQ(CountOf(km, L"<th>" + std::to_wstring(number) + L"</th>"), 1u) << number;
}
