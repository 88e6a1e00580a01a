#pragma once

// A synthetic ride of one frame a metre (frame f at f m, 10.1 km) opened as a shared data set, with a
// marking edited in memory: curve 0 to the right with plan and level marks at 2000, 2060, 2360 and 2420 m,
// curve 1 to the left at 6300, 6360, 6660 and 6720 m, no model curves and no line marks.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VPlanElemList.h"

class MarkedRide : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        ride.SetStep(1.0);
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        ASSERT_TRUE(dataSet->Load(PRM_ABS_COORD));
        VCurveList& curves = dataSet->GetCurveList(PRM_CURVE_MARKS);
        curves.Append(MakeCurve({2000, 2060, 2360, 2420}, 62.5, 90));
        curves.Append(MakeCurve({6300, 6360, 6660, 6720}, -83.5, -100));
        curves.loaded = true;
        dataSet->GetCurveList(PRM_MODEL_CURVES).loaded = true;
        dataSet->GetLineMarkList().loaded = true;
    }

    // Four plan and four level marks on the frames, the inner ones at the values.
    static VCurve MakeCurve(std::initializer_list<std::uint64_t> frames, double curvature, double level)
    {
        VCurve curve;
        std::size_t i = 0;
        for (std::uint64_t frame : frames)
        {
            const bool inner = i != 0 && i != frames.size() - 1;
            curve.AddPlanMark(frame, inner ? curvature : 0);
            curve.AddLevelMark(frame, inner ? level : 0);
            ++i;
        }
        return curve;
    }

    VCurveList& Curves(std::int32_t code = PRM_CURVE_MARKS) { return dataSet->GetCurveList(code); }
    std::uint64_t LastFrame() const { return ride.GetFrameCount() - 1; }
    // Some plan element of the marking ends at the frame.
    bool ElementEndsAt(std::uint64_t frame, std::int32_t code = PRM_PLAN_ELEM_LIST)
    {
        for (const VPlanElement& element : dataSet->GetPlanElemList(code).GetRecords())
            if (element.endIndex == frame)
                return true;
        return false;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::filesystem::path path;
    VDataSetPtr dataSet = std::make_shared<VDataSet>();
};
