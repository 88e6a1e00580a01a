#pragma once

// Fixtures of the frame-stage tests: the frame records of a synthetic ride file as the chain reads them, with
// the ride's passport installed as the process-wide track situation and the option sets at their defaults.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VSituation.h"

inline void ResetChainOptions()
{
    UseDefaultOptions();
}

inline void SetDetectOption(const wchar_t* key, const wchar_t* value)
{
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(key).SetValue(value)) << key;
}

inline void SetCalcOption(const wchar_t* key, const wchar_t* value)
{
    ASSERT_TRUE(VCalcOptions::Instance().GetVar(key).SetValue(value)) << key;
}

// Every frame record of the ride, in ride order, with the channels of the codes loaded. The ride's passport
// becomes the process-wide situation.
inline std::vector<VKespParameterPtr> ReadFrames(const testkit::VSyntheticRide& ride,
                                                 std::initializer_list<std::int32_t> codes)
{
    TempFolder folder;
    const std::filesystem::path path = folder.Path() / testkit::RideFileName;
    ride.Write(path);
    VDataSet data;
    if (!data.Open(platform::ToWide(path), VFileOpenMode::Read) || !data.Load(PRM_ABS_COORD))
        throw std::runtime_error("the synthetic ride does not open");
    for (std::int32_t code : codes)
        if (!data.Load(code))
            throw std::runtime_error("the synthetic ride does not load a channel");
    VAprinfo passport;
    ride.FillAprinfo(passport);
    VSituation::Install(passport);
    std::vector<VKespParameterPtr> frames;
    frames.reserve(data.GetFrameCount());
    for (std::uint64_t i = 0; i < data.GetFrameCount(); ++i)
        frames.push_back(data.GetFrameRecord(data.GetAprinfo(), i));
    return frames;
}

// A bare frame record at the coordinate.
inline VKespParameterPtr MakeFrame(double coord)
{
    auto frame = std::make_shared<VKespParameter>();
    frame->absCoord = coord;
    frame->coordinate = coord;
    return frame;
}

// What the stage releases while the frames stream through it, and then at the end of data.
template <typename Stage> auto RunFrames(Stage& stage, const std::vector<VKespParameterPtr>& frames)
{
    std::vector<std::decay_t<decltype(stage.Front())>> out;
    const auto take = [&](bool all)
    {
        while (all ? !stage.IsEmpty() : stage.HasData())
        {
            out.push_back(stage.Front());
            stage.Pop();
        }
    };
    for (const auto& frame : frames)
    {
        stage.Put(frame);
        take(false);
    }
    stage.Clear();
    stage.Flush();
    take(true);
    return out;
}
