// The parameter corrections on synthetic rides written as the car writes them: values, corrupt marks and history
// lines they give, and the ride file after a correction undone.

#include <gtest/gtest.h>

#include <boost/format.hpp>
#include <memory>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "grlib/actions/VParameterCorrectionActions.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/providers/VSelectionInfo.h"

using testkit::VSyntheticRide;

namespace
{
// Common ground for the tests: googletest builds a new fixture for each one, so SetUp writes a
// fresh ride file and a correction saved by one test cannot reach another. The actions are handed
// the data set and selection held here, and the tests read the outcome back from that data set,
// mostly through Mean and LastHistory.
class ParameterCorrections : public testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.Path() / testkit::RideFileName;
        // The mean of this PPR channel comes out 3 above that of PRM_WIDTH, so aligning it to the
        // width gives a predictable shift of -3.00.
        ride.AddChannel(PRM_PPR_WIDTH, 3);
        // 25 m at 0.25 m a frame make exactly 100 frames, a count at which the check section
        // correction still refuses to run.
        ride.AddCheckSection({1, 3000, 3025, 1522, 1});
        ride.Write(path);
        // The on-board program starts every ride file's history with its creation record.
        VBaseDataFile file;
        // This file object has to be closed before Open below takes the same path for reading and
        // writing.
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        VHistory created;
        created.Add(VOperationRecord::CREATED_BY_PROGRAM, L"Запись поездки 1.0");
        ASSERT_TRUE(created.Save(file));
        file.Close();
        data = Open();
        Select(1000, 2000);
    }

    // Called again by tests that drop the data set and read the file anew. The checks are EXPECT
    // because ASSERT returns without a value and cannot stand in a function that returns one.
    std::shared_ptr<VDataSet> Open() const
    {
        auto opened = std::make_shared<VDataSet>();
        EXPECT_TRUE(opened->Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << opened->GetLastError();
        for (std::int32_t code : {PRM_ABS_COORD, PRM_CORRUPT, PRM_WIDTH, PRM_PPR_WIDTH, PRM_ZAZOR_LEFT, PRM_HISTORY})
            EXPECT_TRUE(opened->Load(code)) << opened->GetLastError();
        return opened;
    }

    void Select(double from, double to)
    {
        selection->SetStart(from, 0);
        selection->SetEnd(to, 0);
    }

    // Takes metres, turns them into frames through the ride and averages the values now in memory,
    // so an unsaved correction shows at once.
    double Mean(std::int32_t code, double from, double to)
    {
        return data->GetParameter(code).GetMean(ride.GetFrame(from), ride.GetFrame(to));
    }

    // Reads item count - 1 and so needs at least one record, which the creation record from SetUp
    // provides.
    std::wstring LastHistory() const
    {
        VHistory& history = data->GetHistory();
        return history.GetItem(history.GetCount() - 1).text;
    }

    // Members are destroyed in reverse order, so the data set goes before the folder that holds
    // its file.
    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    std::shared_ptr<VDataSet> data;
    std::shared_ptr<VSelectionInfo> selection = std::make_shared<VSelectionInfo>();
};
} // namespace

TEST_F(ParameterCorrections, ShiftAndSwapAreOfferedOnlyOnTheActiveGraph)
{
    // Declared ahead of the axes, which are built on its device, and therefore destroyed after
    // them.
    VDrawing drawing;
    auto area = std::make_shared<VArea>();
    auto axes = std::make_shared<VAxes>(area, drawing.GetDevice());
    VShiftParameterAction up(axes, data, PRM_WIDTH, 0.5, L"Сдвинуть вверх");
    VSwapParametersAction swap(axes, data, PRM_WIDTH, PRM_PPR_WIDTH, L"Переставить местами параметры");
    // The graph is the active one while the mouse is over its area.
    area->SetActive(false);
    EXPECT_FALSE(up.IsEnabled());
    EXPECT_FALSE(swap.IsEnabled());
    area->SetActive(true);
    ASSERT_TRUE(up.IsEnabled());
    ASSERT_TRUE(swap.IsEnabled());
    EXPECT_EQ(swap.GetConfirmationText(), L"Переставить местами параметры " + GetParameterDisplayName(PRM_WIDTH) +
                                              L" и " + GetParameterDisplayName(PRM_PPR_WIDTH) + L"?");

    // Both values are copied out first because the actions change the channels in place. With a
    // width of 1520 and a PPR width of 1523, the shift gives 1520.5 and 1523, and the swap then
    // gives 1523 and 1520.5: it exchanges the corrected values, not those in the file.
    const float width = data->GetParameter(PRM_WIDTH).GetItem(100);
    const float ppr = data->GetParameter(PRM_PPR_WIDTH).GetItem(100);
    up.Execute();
    EXPECT_FLOAT_EQ(data->GetParameter(PRM_WIDTH).GetItem(100), width + 0.5f);
    EXPECT_TRUE(data->IsChanged(PRM_WIDTH));
    swap.Execute();
    EXPECT_FLOAT_EQ(data->GetParameter(PRM_WIDTH).GetItem(100), ppr);
    EXPECT_FLOAT_EQ(data->GetParameter(PRM_PPR_WIDTH).GetItem(100), width + 0.5f);

    // The area is still active here, so only the loss of the axes can disable the actions. This
    // holds as long as an action does not keep the axes alive itself.
    axes.reset();
    EXPECT_FALSE(up.IsEnabled()) << "the graph has gone";
    EXPECT_FALSE(swap.IsEnabled());
}

TEST_F(ParameterCorrections, MarkingAStretchCorruptAndRestoringItLeavesTheFileAsItWas)
{
    // Released first so that the raw blocks are read while this data set no longer has the file
    // open.
    data.reset();
    const auto before = testkit::ReadBlockPayloads(path);
    data = Open();
    VCorruptParameterAction mark(selection, data, true, PRM_WIDTH, L"Отбраковать параметр");
    VCorruptParameterAction restore(selection, data, false, PRM_WIDTH, L"Восстановить параметр");
    ASSERT_TRUE(mark.IsEnabled());
    EXPECT_FALSE(restore.IsEnabled()) << "nothing in the stretch is marked";
    mark.Execute();
    const VParameter& width = data->GetParameter(PRM_WIDTH);
    // Both ends of the selection count: the frame at 2000 m is marked, the one after it is not.
    EXPECT_TRUE(width.IsCorrupt(ride.GetFrame(1000)));
    EXPECT_TRUE(width.IsCorrupt(ride.GetFrame(2000)));
    EXPECT_FALSE(width.IsCorrupt(ride.GetFrame(2000) + 1));
    EXPECT_FALSE(mark.IsEnabled()) << "every selected frame is marked";
    ASSERT_TRUE(restore.IsEnabled());
    // Marking the width changes the marks, which have a code of their own, PRM_CORRUPT.
    EXPECT_TRUE(data->IsChanged(PRM_CORRUPT));
    restore.Execute();
    EXPECT_FALSE(width.IsCorrupt(ride.GetFrame(1500)));
    ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    data.reset();
    // Saving the marks writes the flags as corrected here beside the measuring system's main (13) and additional
    // (216) flags: the same words, since every mark was taken back.
    auto after = testkit::ReadBlockPayloads(path);
    for (const auto& [corrected, measured] : {std::pair{158u, 13u}, std::pair{217u, 216u}})
    {
        SCOPED_TRACE(corrected);
        // Checked first because the lookup by at needs the block to be there. The erase below then
        // takes the expected extra block out of the final comparison.
        ASSERT_TRUE(after.contains(corrected));
        EXPECT_EQ(after.at(corrected), before.at(measured));
        after.erase(corrected);
    }
    // With those two blocks gone, equal maps mean that no other block was added, lost or altered
    // by marking, restoring and saving.
    EXPECT_EQ(after, before);
}

TEST_F(ParameterCorrections, GapsOfTheStretchAreMarkedByTheirFlag)
{
    VCorruptParameterAction mark(selection, data, true, PRM_ZAZOR_LEFT, L"");
    VCorruptParameterAction restore(selection, data, false, PRM_ZAZOR_LEFT, L"");
    EXPECT_FALSE(restore.IsEnabled()) << "every gap of the stretch is valid";
    ASSERT_TRUE(mark.IsEnabled());
    mark.Execute();
    const VZazorList& gaps = data->GetZazorList(PRM_ZAZOR_LEFT);
    std::size_t marked = 0;
    // Counted from the joints of the ride and not from the gap list, so a gap missing from the
    // list would show as a difference.
    std::size_t expected = 0;
    for (std::uint64_t joint : ride.GetJointFrames(-1))
        expected += joint >= ride.GetFrame(1000) && joint <= ride.GetFrame(2000) ? 1 : 0;
    for (std::uint64_t i = 0; i < gaps.GetCount(); ++i)
    {
        const auto index = static_cast<std::uint64_t>(gaps.GetItem(i).index);
        const bool inside = index >= ride.GetFrame(1000) && index <= ride.GetFrame(2000);
        // Checked in both directions: a gap inside must carry the flag and one outside must not,
        // the two end frames counting as inside.
        EXPECT_EQ(gaps.GetItem(i).corrupt != 0, inside) << index;
        marked += inside ? 1 : 0;
    }
    EXPECT_EQ(marked, expected);
    // Keeps the comparison above from passing on an empty stretch, where both counts would be 0.
    EXPECT_GT(marked, 30u);
    EXPECT_TRUE(data->IsChanged(PRM_ZAZOR_LEFT));
    EXPECT_FALSE(mark.IsEnabled());
    EXPECT_TRUE(restore.IsEnabled());
}

TEST_F(ParameterCorrections, ASelectionShorterThanAMetreOffersNoStretchCorrection)
{
    // Half a metre is two frames of 0.25 m, so the actions are refused for the length of the
    // stretch, not for an empty one.
    Select(1000, 1000.5);
    EXPECT_FALSE(VCorruptParameterAction(selection, data, true, PRM_WIDTH, L"").IsEnabled());
    EXPECT_FALSE(VAlignParameter(selection, data, PRM_WIDTH, 1520, L"").IsEnabled());
    EXPECT_FALSE(VAlignParameterMean(selection, data, PRM_WIDTH, PRM_PPR_WIDTH, L"").IsEnabled());
    // The corrupt action throws from its constructor when it gets no selection, while
    // VAlignParameter, checked last, can be built without one and stays disabled.
    EXPECT_THROW(VCorruptParameterAction(nullptr, data, true, PRM_WIDTH, L""), std::runtime_error);
    EXPECT_THROW(VReverseParameterAction(nullptr, PRM_WIDTH, L""), std::runtime_error);
    EXPECT_FALSE(VAlignParameter(nullptr, data, PRM_WIDTH, 1520, L"").IsEnabled());
}

TEST_F(ParameterCorrections, ZeroCorrectionsBringTheMeanToTheirTargetAndRecordOneLine)
{
    const std::wstring width = GetParameterDisplayName(PRM_WIDTH);
    const std::wstring ppr = GetParameterDisplayName(PRM_PPR_WIDTH);
    const double offset = Mean(PRM_PPR_WIDTH, 1000, 2000) - Mean(PRM_WIDTH, 1000, 2000);
    ASSERT_NEAR(offset, 3, 1e-3);

    // The first code is the reference and the second the channel that is shifted: the PPR mean
    // lies 3 above the width mean, so the PPR channel moves by -3.00 and the width stays.
    VAlignParameterMean byParameter(selection, data, PRM_WIDTH, PRM_PPR_WIDTH, L"");
    ASSERT_TRUE(byParameter.IsEnabled());
    const std::uint64_t lines = data->GetHistory().GetCount();
    byParameter.Execute();
    EXPECT_NEAR(Mean(PRM_PPR_WIDTH, 1000, 2000), Mean(PRM_WIDTH, 1000, 2000), 1e-3);
    EXPECT_EQ(data->GetHistory().GetCount(), lines + 1);
    EXPECT_EQ(LastHistory(),
              L"Коррекция нуля \"" + ppr + L"\" на -3.00 (по параметру \"" + width + L"\" на выделенном участке)");

    VAlignParameter toConstant(selection, data, PRM_WIDTH, 1525, L"");
    // Worked out before Execute, which moves the mean. A mean of 1521.5 would give 1525 - 1521.5,
    // written to the history as 3.50.
    const double shift = 1525 - Mean(PRM_WIDTH, 1000, 2000);
    toConstant.Execute();
    EXPECT_NEAR(Mean(PRM_WIDTH, 1000, 2000), 1525, 1e-3);
    EXPECT_EQ(LastHistory(), L"Коррекция нуля \"" + width + L"\" на " + (boost::wformat(L"%.2f") % shift).str() +
                                 L" (по константе 1525 на выделенном участке)");
    EXPECT_TRUE(data->IsChanged(PRM_WIDTH));

    // Over the straights of the curve marking.
    testkit::MarkPassportCurves(*data, ride, ride.GetCurves());
    // Takes no selection, so the result is checked at 4000 to 4100 m, outside the selected
    // stretch. The width has moved by shift since the PPR channel was aligned to it, which leaves
    // the two apart again on that stretch.
    VAlignParameterMeanOnLines onLines(data, PRM_WIDTH, PRM_PPR_WIDTH, L"");
    ASSERT_TRUE(onLines.IsEnabled());
    onLines.Execute();
    EXPECT_NEAR(Mean(PRM_PPR_WIDTH, 4000, 4100), Mean(PRM_WIDTH, 4000, 4100), 1e-3);
    EXPECT_TRUE(LastHistory().ends_with(L" (по параметру \"" + width + L"\" на прямых участках)"));
}

TEST_F(ParameterCorrections, TheCheckSectionCorrectionNeedsMoreThanAHundredFrames)
{
    ride.FillAprinfo(data->GetAprinfo());
    VAlignParameterMeanOnCheckSections sections(data, PRM_WIDTH, L"");
    ASSERT_TRUE(sections.IsEnabled());
    // Asks the data set for its sections on every call, so the same lambda can count again once
    // they have been changed.
    const auto framesIn = [&]
    {
        std::uint64_t n = 0;
        const VAbsCoordData& coords = data->GetAbsCoord();
        for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
            n += data->GetAprinfo().IsInCheckSection(1, coords.GetItem(i)) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(framesIn(), 100u);
    try
    {
        sections.Execute();
        // FAIL returns from the test and does not throw by default, so the handler below cannot
        // swallow it.
        FAIL() << "a hundred frames are not enough";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Недостаточно данных для расчета. На участке проезда нет контрольных участков.");
    }
    // The refusal has to come before the first value is written.
    EXPECT_FALSE(data->IsChanged(PRM_WIDTH));

    // Lends only its check section, 26 m or about 104 frames; the channel values are still those
    // of the fixture's ride. The action built earlier is run again, so it has to look the sections
    // up in Execute and not in its constructor.
    VSyntheticRide longer;
    longer.AddCheckSection({1, 3000, 3026, 1522, 1});
    longer.FillAprinfo(data->GetAprinfo());
    ASSERT_GT(framesIn(), 100u);
    const double mean = Mean(PRM_WIDTH, 3000, 3025);
    sections.Execute();
    EXPECT_NEAR(Mean(PRM_WIDTH, 3000, 3025), 1522, 1e-3) << mean;
    EXPECT_TRUE(LastHistory().ends_with(L" (по контрольным участкам)"));
    EXPECT_ANY_THROW(VAlignParameterMeanOnCheckSections(data, PRM_SPEED, L"").Execute())
        << "speed has no check sections";
}

TEST_F(ParameterCorrections, AReloadThrowsAwayTheUnsavedChangesOfTheCode)
{
    const float before = data->GetParameter(PRM_WIDTH).GetItem(10);
    VReverseParameterAction reverse(data, PRM_WIDTH, L"Развернуть порядок измерений параметра");
    VReloadParameterAction reload(data, PRM_WIDTH, true, L"Все несохраненные изменения будут отменены.",
                                  L"Восстановить");
    EXPECT_FALSE(reload.IsEnabled());
    reverse.Execute();
    const VParameter& width = data->GetParameter(PRM_WIDTH);
    // Reversal puts item i at count - 1 - i, so item 10 lands at count - 11; among 100 items that
    // would be item 89.
    EXPECT_FLOAT_EQ(width.GetItem(width.GetCount() - 11), before);
    ASSERT_TRUE(reload.IsEnabled());
    EXPECT_TRUE(reload.NeedsConfirmation());
    reload.Execute();
    EXPECT_FALSE(data->IsChanged(PRM_WIDTH));
    EXPECT_FALSE(reload.IsEnabled());
    // Dropping the changed values is not enough: the channel has to be loaded again before the
    // item below can be read.
    ASSERT_TRUE(data->IsLoaded(PRM_WIDTH));
    EXPECT_FLOAT_EQ(data->GetParameter(PRM_WIDTH).GetItem(10), before);
}
