#pragma once

// A test-kit ride opened with gaps of its own on both rails and its joints evaluated from them, for the tests of the
// joint windows.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <wx/frame.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/signal/VZazor.h"
#include "uilib/common/tests/WxTestApp.h"

// Gaps as (coordinate in metres, value in millimetres).
using VGapPlaces = std::vector<std::pair<double, float>>;

class JointRide : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        frame = new wxFrame(nullptr, wxID_ANY, "joints");
    }
    void TearDown() override { DestroyMadeWindow(frame); }

    // The ride with these gaps in place of its own, and its joints evaluated.
    void Evaluate(const VGapPlaces& left, const VGapPlaces& right)
    {
        ride.Write(folder.Path() / testkit::RideFileName);
        dataSet = std::make_shared<VDataSet>();
        ASSERT_TRUE(dataSet->Open(platform::ToWide(folder.Path() / testkit::RideFileName), VFileOpenMode::Read));
        for (std::int32_t code : {PRM_DPP, PRM_APRINFO, PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT})
            ASSERT_TRUE(dataSet->Load(code));
        for (auto [list, places] :
             {std::pair{&dataSet->GetZazorListLeft(), &left}, std::pair{&dataSet->GetZazorListRight(), &right}})
        {
            list->ClearRecords();
            for (auto [x, gap] : *places)
                list->Add(VZazor(static_cast<std::int64_t>(ride.GetFrame(x)), gap, 0));
        }
        ASSERT_TRUE(EvaluateComplexJoints(*dataSet)) << dataSet->GetComplexJointList().GetErrorText();
    }

    VComplexJoint& Joint(std::size_t i) { return dataSet->GetComplexJointList().GetJoint(i); }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::shared_ptr<VDataSet> dataSet;
    wxFrame* frame = nullptr;
};
