#pragma once

// The fixture of the a-priori, overstep and kilometre-score statement tests: an evaluated test-kit ride with three
// widenings (two on km 102, one on km 107) in a temp folder, and the passport's track distances and divisions
// written into the ride file through the passport's own block writer (the test kit writes none).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <utility>
#include <string>

#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VOverstepCorrectionList.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"

class VRideStatementTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        // As the workstation has them when it starts.
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
        ridePath = folder.Path() / testkit::RideFileName;
        ride.AddDefect({PRM_WIDTH, 2500, 8, 14});
        ride.AddDefect({PRM_WIDTH, 2700, 8, 16});
        ride.AddDefect({PRM_WIDTH, 7500, 8, 14});
    }

    VFileName Ride() const { return VFileName(platform::ToWide(ridePath)); }
    VFileName Report(const std::string& name) const { return VFileName(platform::ToWide(folder.Path() / name)); }
    std::string ReadReport(const std::string& name) const { return ReadSavedPage(folder.Path() / name); }

    static VAprinfoDistRecord Distance(double from, double to, std::int32_t road, const std::wstring& code)
    {
        VAprinfoDistRecord distance;
        distance.base = from;
        distance.end = to;
        distance.roadCode = road;
        distance.roadName = L"Окт<ябрьская> & \"Северная\"";
        distance.pchCode = code;
        distance.pchName = L"Дистанция " + code;
        return distance;
    }

    // ПЧ-12 over km 100 to 104 and ПЧ-7 over the rest, of road 1; ПЧ-7 has one division. A ride off the
    // passport's distances has one distance beyond its end and no division.
    void WriteDistances(bool onTheRide = true)
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::ReadWrite));
        VAprinfo aprinfo;
        ASSERT_TRUE(aprinfo.LoadFromFileBlock(data, data.GetRideDate(), VAprinfo::BLOCK_TYPE_APRINFO));
        aprinfo.pchList.Clear();
        aprinfo.divisionList.Clear();
        if (!onTheRide)
        {
            aprinfo.pchList.Add(Distance(ride.GetLength() + 1000, ride.GetLength() + 2000, 1, L"3"));
            ASSERT_TRUE(aprinfo.WriteBlock(data, VAprinfo::BLOCK_TYPE_APRINFO));
            return;
        }
        aprinfo.pchList.Add(Distance(0, 5100, 1, L"12"));
        aprinfo.pchList.Add(Distance(5100, ride.GetLength(), 1, L"7"));
        VAprinfoDivisionRecord division;
        division.isThere = 1;
        division.base = 5100;
        division.end = ride.GetLength();
        division.pchCode = L"7";
        division.pchuCode = L"2";
        division.pdCode = L"3";
        division.pdbCode = L"4";
        aprinfo.divisionList.Add(division);
        ASSERT_TRUE(aprinfo.WriteBlock(data, VAprinfo::BLOCK_TYPE_APRINFO));
    }

    // Exits to side tracks over the stretches (m), saved with the ride as the operator's marking is.
    void WriteSidewayExits(std::initializer_list<std::pair<double, double>> stretches)
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        data.Load(PRM_SIDEWAYS);
        for (const auto& [from, to] : stretches)
            data.GetSidewayList().Add({ride.GetFrame(from), ride.GetFrame(to), SIDEWAY_EXIT});
        // A ride without a marking yet: the list starts empty, as the graph's first marking does.
        data.GetSidewayList().loaded = true;
        data.MarkChanged(PRM_SIDEWAYS);
        ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
    }

    // The stored oversteps changed as the correction dialog changes them, and saved with the ride.
    void EditOversteps(const std::function<void(VOverstepCorrectionList&)>& edit)
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(ridePath), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(data.Load(PRM_OVRS3));
        ASSERT_FALSE(data.GetOverstepCorrectionList().GetEntries().empty());
        edit(data.GetOverstepCorrectionList());
        data.MarkChanged(PRM_OVRS3);
        ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
    }

    TempFolder folder;
    std::filesystem::path ridePath;
    testkit::VSyntheticRide ride;
};
