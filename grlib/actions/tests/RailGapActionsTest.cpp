// The rail gap actions on the gaps of a synthetic ride: copies into the outside system's slots, shifts along the
// ride and the phasing of the PPR gaps against the butt-strap marks.

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <memory>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "grlib/actions/VRailGapActions.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawing.h"

using testkit::VSyntheticRide;

namespace
{
// Each test gets its own ride file and a graph that is already the active one, so the actions on
// the axes are ready to run. Results are checked in the data set in memory and, where saving
// matters, in the file after the data set has been dropped.
class RailGapActions : public testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        // Writes the creation record through its own file object, closed before the data set opens
        // the same path.
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        VHistory created;
        created.Add(VOperationRecord::CREATED_BY_PROGRAM, L"Запись поездки 1.0");
        ASSERT_TRUE(created.Save(file));
        file.Close();
        data = Open();
        // The actions are enabled only on the active graph; a test that wants them disabled turns
        // this off again.
        area->SetActive(true);
    }

    std::shared_ptr<VDataSet> Open() const
    {
        auto opened = std::make_shared<VDataSet>();
        EXPECT_TRUE(opened->Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << opened->GetLastError();
        for (std::int32_t code : {PRM_ABS_COORD, PRM_ZAZOR_LEFT, PRM_HISTORY, PRM_OP_MARKS})
            EXPECT_TRUE(opened->Load(code)) << opened->GetLastError();
        return opened;
    }

    // Keeps only the frame numbers, in list order, so comparing two results checks the positions,
    // the number of gaps and their order, but not their widths.
    static std::vector<std::int64_t> Frames(const VZazorList& gaps)
    {
        std::vector<std::int64_t> frames;
        for (const VZazor& gap : gaps.GetRecords())
            frames.push_back(gap.index);
        return frames;
    }

    // Needs a history with at least one record, which SetUp sees to.
    std::wstring LastHistory() const
    {
        VHistory& history = data->GetHistory();
        return history.GetItem(history.GetCount() - 1).text;
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    std::shared_ptr<VDataSet> data;
    // The drawing and the area have to be declared before the axes: members are initialised in
    // order of declaration, and the initialiser of the axes uses both.
    VDrawing drawing;
    std::shared_ptr<VArea> area = std::make_shared<VArea>();
    std::shared_ptr<VAxes> axes = std::make_shared<VAxes>(area, drawing.GetDevice());
};
} // namespace

TEST_F(RailGapActions, AShiftMovesTheGapsByWholeFramesAndIsSaved)
{
    auto input = std::make_shared<VAnsweringInputDialog>();
    // A copy of the frame numbers, taken before the shift changes the list.
    const auto before = Frames(data->GetZazorList(PRM_ZAZOR_LEFT));
    {
        // The inner block ends the life of the action before the data set is released and the file
        // opened again.
        VShiftZazorAction shift(axes, data, PRM_ZAZOR_LEFT, input, L"Сдвинуть зазоры");
        ASSERT_TRUE(shift.IsEnabled());
        // Text that is no number has to fail before any gap is moved. The answer can be changed
        // between runs because Execute asks the dialog each time.
        input->answer = L"abc";
        EXPECT_THROW(shift.Execute(), boost::bad_lexical_cast);
        EXPECT_FALSE(data->IsChanged(PRM_ZAZOR_LEFT));

        input->answer = L"10.1";
        shift.Execute();
        // 10.1 m at 0.25 m a frame: 40.4 frames, 40.
        EXPECT_EQ(shift.GetLastShift(), 40);
        // The history gives the distance typed in, 10.10 m, and not the 10.00 m that 40 whole
        // frames make.
        EXPECT_EQ(LastHistory(), L"Сдвиг параметра \"" + GetParameterDisplayName(PRM_ZAZOR_LEFT) + L"\" на 10.10 м");
        ASSERT_TRUE(data->IsChanged(PRM_ZAZOR_LEFT));
        ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
        area->SetActive(false);
        EXPECT_FALSE(shift.IsEnabled()) << "the gap graph is not the active one";
    }
    data.reset();
    data = Open();
    std::vector<std::int64_t> expected;
    // A gap pushed past the last frame is dropped. In a ride of 1000 frames, one at 959 would move
    // to 999 and stay, and one at 960 would go.
    for (std::int64_t frame : before)
        if (frame + 40 < static_cast<std::int64_t>(ride.GetFrameCount()))
            expected.push_back(frame + 40);
    EXPECT_EQ(Frames(data->GetZazorList(PRM_ZAZOR_LEFT)), expected);

    input->answer = L"1";
    // The width is loaded and the answer is a valid number, so the kind of the parameter is what
    // is left for the action to refuse.
    ASSERT_TRUE(data->Load(PRM_WIDTH));
    EXPECT_THROW(VShiftZazorAction(axes, data, PRM_WIDTH, input, L"").Execute(), std::runtime_error)
        << "a gauge is no gap list";
    EXPECT_FALSE(data->IsChanged(PRM_WIDTH));
}

TEST_F(RailGapActions, ThePprGapsArePhasedOntoTheButtStrapMarks)
{
    VZazorList& gaps = data->GetZazorList(PRM_PPR_ZAZOR_LEFT);
    gaps.loaded = true;
    // The kit writes no PPR gaps: the list is filled here and the action run without its enabled test.
    VSyncZazorPPRAction sync(axes, data, PRM_PPR_ZAZOR_LEFT, L"Фазировать зазоры ППР");
    for (std::int64_t frame : {1000, 2000, 3000})
        gaps.Add(VZazor(frame, 5.0f, 0));
    // Without butt-strap marks nothing moves.
    sync.Execute();
    EXPECT_EQ(Frames(gaps), (std::vector<std::int64_t>{1000, 2000, 3000}));
    EXPECT_FALSE(data->IsChanged(PRM_PPR_ZAZOR_LEFT));

    VOpMarkList& marks = data->GetOpMarkList();
    // The marks lie 7 frames after the first two gaps and 5 before the third. One shift is applied
    // to the whole list, here 7, so the third gap goes to 3007 and not to its own mark at 2995.
    for (std::uint64_t frame : {1007, 2007, 2995})
    {
        VOpMark mark;
        mark.index = frame;
        // The one flag set here, which makes the entry count as a butt-strap mark for the phasing.
        mark.flags[13] = true;
        marks.Add(mark);
    }
    sync.Execute();
    EXPECT_EQ(Frames(gaps), (std::vector<std::int64_t>{1007, 2007, 3007}));
    EXPECT_TRUE(data->IsChanged(PRM_PPR_ZAZOR_LEFT));
    EXPECT_TRUE(LastHistory().ends_with(L"Сдвиг на 7 кадров."));
    EXPECT_FALSE(VSyncZazorPPRAction(axes, data, PRM_ZAZOR_LEFT, L"").IsEnabled()) << "not a PPR gap list";
}

TEST_F(RailGapActions, TheStandardGapsAreCopiedIntoTheOutsideSystemsSlotsLessAMillimetre)
{
    VCopyZazorAction copy(axes, data, L"Копировать зазоры");
    ASSERT_TRUE(copy.IsEnabled());
    copy.Execute();
    const VZazorList& standard = data->GetZazorList(PRM_ZAZOR_LEFT);
    const VZazorList& outside = data->GetZazorList(PRM_RA_ZAZOR_LEFT);
    // Both lists are indexed together below, so their sizes must agree; the check after it keeps
    // the loop from passing on empty lists.
    ASSERT_EQ(outside.GetCount(), standard.GetCount());
    ASSERT_GT(outside.GetCount(), 0u);
    for (std::uint64_t i = 0; i < outside.GetCount(); ++i)
    {
        EXPECT_EQ(outside.GetItem(i).index, standard.GetItem(i).index);
        // Only the width is changed, by 1 mm: a gap of 8 is copied as 7, at the same frame.
        EXPECT_FLOAT_EQ(outside.GetItem(i).GetValue(), standard.GetItem(i).GetValue() - 1.0f);
    }
    // One Execute fills several slots, so the right-hand gaps and the pictures count as changed
    // too.
    for (std::int32_t code : {PRM_RA_ZAZOR_LEFT, PRM_RA_ZAZOR_RIGHT, PRM_RA_PICTURES})
        EXPECT_TRUE(data->IsChanged(code)) << code;
    // The ride has no standard temperatures: the outside ones stay as they are, and the ride saves.
    EXPECT_FALSE(data->IsChanged(PRM_RA_TEMP_LEFT));
    ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
}

TEST_F(RailGapActions, TheStandardTemperaturesAreCopiedLessADegreeAndSavedWithTheRide)
{
    // The left temperature rises along the ride; the right one is there, and so is an outside left one of
    // other values that the copy overwrites.
    const std::uint64_t frames = data->GetFrameCount();
    // Marks the channel as changed so that Save writes it. The values repeat every 50 frames: from
    // a base of 20 with a step of 0.5, frame 0 has 20.0, frame 49 has 44.5 and frame 50 has 20.0
    // again, so a copy displaced by a few frames would differ.
    const auto fill = [&](std::int32_t code, float base, float step)
    {
        VParameter& temperature = data->GetParameter(code);
        temperature.Create(frames, 0, 0.0f);
        for (std::uint64_t i = 0; i < frames; ++i)
            temperature.GetItem(i) = base + step * static_cast<float>(i % 50);
        data->MarkChanged(code);
    };
    fill(PRM_TEMP_LEFT, 20.0f, 0.5f);
    fill(PRM_TEMP_RIGHT, -5.0f, 0.0f);
    // A value left from here would read 99 where the copy of frame 0 has to be 19.
    fill(PRM_RA_TEMP_LEFT, 99.0f, 0.0f);
    ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    data.reset();
    // Open does not load the temperatures, so the action has to fetch them from the file itself.
    data = Open();

    VCopyZazorAction(axes, data, L"").Execute();
    for (std::int32_t code : {PRM_RA_TEMP_LEFT, PRM_RA_TEMP_RIGHT})
        EXPECT_TRUE(data->IsChanged(code)) << code;
    ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    data.reset();

    // The ride file holds both outside temperatures, each point the standard one less a degree.
    VBaseDataFile file;
    // Read block by block without a data set, so the check sees what was written and nothing still
    // held in memory.
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    for (const auto& [standardCode, outsideCode] :
         {std::pair{PRM_TEMP_LEFT, PRM_RA_TEMP_LEFT}, std::pair{PRM_TEMP_RIGHT, PRM_RA_TEMP_RIGHT}})
    {
        VParameter standard;
        VParameter outside;
        ASSERT_TRUE(standard.Load(file, GetParameterDataType(standardCode)));
        ASSERT_TRUE(outside.Load(file, GetParameterDataType(outsideCode))) << outsideCode;
        // Stops the test before the loop reads items by the frame count of the ride.
        ASSERT_EQ(outside.GetCount(), frames) << outsideCode;
        // Every seventh frame is enough: 7 and 50 share no factor, so 350 frames take in every
        // value of the repeating pattern.
        for (std::uint64_t i = 0; i < frames; i += 7)
            EXPECT_FLOAT_EQ(outside.GetItem(i), standard.GetItem(i) - 1.0f) << outsideCode << " " << i;
    }
}

TEST_F(RailGapActions, TheCopiedGapsAreSavedWithTheRide)
{
    VCopyZazorAction(axes, data, L"").Execute();
    ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    data.reset();
    data = Open();
    // Open loads only the standard left gaps; the copied ones have to be asked for and come from
    // the saved file.
    ASSERT_TRUE(data->Load(PRM_RA_ZAZOR_LEFT)) << data->GetLastError();
    EXPECT_EQ(Frames(data->GetZazorList(PRM_RA_ZAZOR_LEFT)), Frames(data->GetZazorList(PRM_ZAZOR_LEFT)));
}
