#pragma once

// The fixture of the processing chain's tests: test-kit rides fed to the on-board chain frame by frame as the car
// feeds them, and what a run of the chain gave.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/folders/tests/SaveCutAtByte.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/RideParameterLoads.h"
#include "calclib/correction/VRunMark.h"
#include "calclib/correction/tests/AcceptanceRides.h"
#include "calclib/correction/tests/RideAcceptanceFixture.h"
#include "calclib/dataset/VDataSetExport.h"
#include "calclib/dataset/VFrameRecordSource.h"
#include "calclib/detectors/VKespMessageData.h"
#include "calclib/reports/VRideResultPages.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"
#include "kesp/acquisition/DecodeMeasurementFrame.h"
#include "kesp/acquisition/VCoordBinder.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/acquisition/VMeasureCollector.h"
#include "kesp/acquisition/tests/VTestFrames.h"
#include "kesp/chain/EvaluateRecoveredRide.h"
#include "kesp/chain/VKespProcessingChain.h"
#include "kesp/chain/VMemoryMappedContainer.h"
#include "kesp/chain/VTempStorage.h"
#include "kesp/chain/WriteRideFile.h"

using namespace rideacceptance;
using testkit::VSyntheticRide;

struct ChainRun
{
    std::vector<VBasicOverstepPtr> oversteps;
    std::vector<VKESPKmDataPtr> kms;
    std::vector<std::wstring> messages;
    // For each overstep and kilometre as ride control got it, how far the car then stood past its end, m.
    std::vector<double> overstepLags;
    std::vector<double> kmLags;
    // For each overstep, its lag less how far the frame chain then was behind the car, m: what the overstep
    // waited for beyond the frames still in the chain.
    std::vector<double> overstepWaits;
    // How many of them ride control had when the car stood, and where it stood, m.
    std::size_t overstepsAtStand = 0;
    std::size_t kmsAtStand = 0;
    double standsAt = 0;
    // The newest frame out of the frame chain then, m.
    double chainOutAtStand = 0;
    // What the section would give if its data ended where the car stood.
    VKespProcessingChain::VSpeculation speculation;
};

// The frames of a test-kit ride in the order of travel as the car's measuring computer sends them, their path from
// the first one; each frame's front and back gauge channels are the ride's own, which may read other faults than the
// standard channel.
inline std::vector<VFrameBytes> CarFrames(const VSyntheticRide& ride)
{
    const std::uint64_t n = ride.GetFrameCount();
    const bool backwards = ride.IsDrivenBackwards();
    std::vector<VFrameBytes> frames;
    frames.reserve(n);
    const double first = ride.Value(PRM_ABS_COORD, backwards ? n - 1 : 0);
    for (std::uint64_t k = 0; k < n; ++k)
    {
        const std::uint64_t i = backwards ? n - 1 - k : k;
        VKespImportedParameter record = RideFrameRecord(ride, i, 9);
        record.wayPassed = std::fabs(record.absCoord - first);
        record.widthFront.value = static_cast<float>(ride.Value(PRM_WIDTH_FRONT, i));
        record.widthBack.value = static_cast<float>(ride.Value(PRM_WIDTH_BACK, i));
        frames.push_back(EncodeMeasurementFrame(record, static_cast<float>(ride.GetStep())));
    }
    return frames;
}

class ProcessingChain : public RideAcceptanceFixture
{
protected:
    void SetUp() override
    {
        RideAcceptanceFixture::SetUp();
        VKespConfig::Instance() = VKespConfig();
        VKespConfig::SetInitialized();
    }

    // The frames of a ride file have passed the joint phasing and the gap calculators already (the on-board
    // chain records them after its pre-chain), so they are compared without passing them again.
    static void WithoutPreChain()
    {
        for (const wchar_t* key :
             {L"JOINT_CALCULATOR", L"USE_MAG_ZAZOR_LEFT", L"USE_MAG_ZAZOR_RIGHT", L"USE_RAIL_LENGTH_LEFT",
              L"USE_RAIL_LENGTH_RIGHT", L"USE_BUTT_STRAP_LEFT", L"USE_BUTT_STRAP_RIGHT"})
            VDetectOptions::Instance().GetVar(key).SetValue(L"Нет");
    }

    // A ride of two kilometres without track objects, written to the fixture's ride file.
    void WriteTwoKilometreRide()
    {
        ride = VSyntheticRide();
        ride.ClearPassport();
        ride.SetKilometres(100, {1000, 1000});
        ride.AddSpeed({0, ride.GetLength(), 120, 80});
        ride.Write(path);
    }

    // The passport of a ride of one kilometre without track objects, into which the sections of the ride file
    // writer's tests are recorded.
    void OneKilometrePassport(VAprinfo& aprinfo)
    {
        ride = VSyntheticRide();
        ride.ClearPassport();
        ride.SetKilometres(100, {1000});
        ride.AddSpeed({0, ride.GetLength(), 120, 80});
        ride.FillAprinfo(aprinfo);
    }

    VKespRideDescr Description() const
    {
        VKespRideDescr description;
        description.rideTime = VDateTime::Now();
        description.route.emplace_back();
        return description;
    }

    struct CarRun
    {
        std::vector<VKESPKmDataPtr> kms;
        std::filesystem::path rideFile;
        // The ride file of the section a run killed killBefore metres before the end left, and the newest frame fed
        // to the chain then.
        std::wstring recoveredFile;
        double killedAt = 0;
    };

    // The ride's frames as the car's measuring computer sends them, through the collector and the binder into the
    // chain, and the ride file written at stop; with killBefore, the section as a run killed that far before the
    // end leaves it, written as the next start writes it.
    CarRun RunCar(const std::filesystem::path& rides, std::optional<double> killBefore = {})
    {
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        aprinfo.wayName = Utf8ToWString(testing::UnitTest::GetInstance()->current_test_info()->name());
        const std::vector<VFrameBytes> frames = CarFrames(ride);
        const VRideDirectory directory(rides, getpid());
        const VRideDirectory killed(rides / "killed", getpid());
        CarRun run;
        VStartPointConfirmation confirmation;
        const threads::flag stop;
        VKespRideDescr description = Description();
        {
            VKespProcessingChain chain(platform::ToWide(folder.Path() / "temp"), L"сеть", directory);
            chain.Build(aprinfo, description, 0);
            VMeasureCollector collector(false);
            VCoordBinder binder(description.settings, confirmation, stop);
            const double first = ride.IsDrivenBackwards() ? ride.GetCoord(ride.GetFrameCount() - 1) : ride.GetCoord(0);
            const double last = ride.IsDrivenBackwards() ? ride.GetCoord(0) : ride.GetCoord(ride.GetFrameCount() - 1);
            binder.StartSection(aprinfo, 0, first, last, first < last ? 1 : -1, false, false);
            double car = first;
            const auto evaluate = [&]
            {
                for (; collector.HasData(); collector.Pop())
                    binder.Put(collector.Front());
                while (binder.GetReadyCount() > 0)
                {
                    const VKespParameter record = binder.TakeRecord();
                    chain.ProcessFrame(record);
                    car = record.absCoord;
                    for (const VKESPKmDataPtr& km : chain.TakeKmData())
                        run.kms.push_back(km);
                    chain.ClearResults();
                }
                if (killBefore && run.killedAt == 0 && std::fabs(last - car) < *killBefore)
                {
                    run.killedAt = car;
                    std::filesystem::create_directories(killed.TempSectionFolder(0).parent_path());
                    std::filesystem::copy(directory.TempSectionFolder(0), killed.TempSectionFolder(0),
                                          std::filesystem::copy_options::recursive);
                }
            };
            for (const VFrameBytes& frame : frames)
            {
                collector.Put(DecodeMeasurementFrame(VMeasurementFrame(frame)));
                while (collector.Release(false))
                    evaluate();
            }
            while (collector.Release(true))
                evaluate();
            chain.FinishRide();
            for (const VKESPKmDataPtr& km : chain.TakeKmData())
                run.kms.push_back(km);
            chain.FinalizeSections();
        }
        const std::filesystem::path files = rides / "files";
        std::filesystem::create_directories(files);
        const std::vector<VWrittenRideFile> written = WriteRideFiles(directory, platform::ToWide(files), L"");
        EXPECT_EQ(written.size(), 1u);
        if (written.size() == 1)
        {
            EXPECT_TRUE(written[0].written) << WStringToUtf8(written[0].text);
        }
        if (written.size() == 1 && written[0].written)
            run.rideFile = std::filesystem::path(WStringToUtf8(written[0].file.GetFullName()));
        if (killBefore)
        {
            VFileName file;
            std::uint32_t count = 0;
            std::wstring text;
            std::vector<VShortParameter> shortened;
            EXPECT_TRUE(
                WriteFile(killed, 0, file, platform::ToWide(files), platform::ToWide(files), count, text, shortened))
                << WStringToUtf8(text);
            run.recoveredFile = file.GetFullName();
        }
        return run;
    }

    // The ride file of the ride, its frames in the order of travel through one section; with standAfter set, the
    // car stands a while (the chain drains) once it has run so many frames, then goes on.
    ChainRun RunChain(const std::filesystem::path& rides, std::optional<std::uint64_t> standAfter = {})
    {
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        EXPECT_TRUE(LoadRequiredParameters(data));
        LoadEvaluationParameters(data, true);
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        aprinfo.wayName = Utf8ToWString(testing::UnitTest::GetInstance()->current_test_info()->name());

        ChainRun run;
        VKespProcessingChain chain(platform::ToWide(folder.Path() / "temp"), L"сеть", VRideDirectory(rides, getpid()),
                                   [&](const std::wstring& caption, const std::wstring& text)
                                   { run.messages.push_back(caption + L": " + text); });
        chain.Build(aprinfo, Description(), 0);
        double car = 0;
        // The newest frame out of the frame chain, as its rail gaps tell.
        std::optional<double> chainOut;
        // How far the car stands past the nearer end of a span: the one it passed last.
        const auto past = [&](double a, double b) { return std::min(std::fabs(car - a), std::fabs(car - b)); };
        const auto take = [&]
        {
            for (const VKespZazorValue& gap : chain.TakeZazorValues())
                chainOut = gap.coord;
            for (const VBasicOverstepPtr& o : chain.TakeOversteps())
            {
                run.oversteps.push_back(o);
                run.overstepLags.push_back(past(o->GetStart(), o->GetEnd()));
                run.overstepWaits.push_back(run.overstepLags.back() - (chainOut ? std::fabs(car - *chainOut) : 0.0));
            }
            for (const VKESPKmDataPtr& km : chain.TakeKmData())
            {
                run.kms.push_back(km);
                run.kmLags.push_back(past(km->GetAbsStart(), km->GetAbsEnd()));
            }
            chain.ClearResults();
        };
        const VFrameRecordSource records(data);
        const std::uint64_t n = data.GetFrameCount();
        const bool forward = static_cast<std::int8_t>(data.GetMoveDirection()) > 0;
        for (std::uint64_t i = 0; i < n; ++i)
        {
            const VKespParameterPtr frame = records.Make(aprinfo, forward ? i : n - 1 - i);
            car = frame->absCoord;
            chain.ProcessFrame(*frame);
            take();
            if (standAfter && i + 1 == *standAfter)
            {
                chain.Drain();
                take();
                run.overstepsAtStand = run.oversteps.size();
                run.kmsAtStand = run.kms.size();
                run.standsAt = car;
                run.chainOutAtStand = chainOut.value_or(car);
                run.speculation = chain.Speculate();
            }
        }
        chain.FinishRide();
        take();
        chain.FinalizeSections();
        return run;
    }
};
