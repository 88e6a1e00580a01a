// The coordinate and course corrections on synthetic rides written as the car writes them: the coordinates
// they give are saved to the ride file and read back, with the curve marks still on their frames.

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <cmath>
#include <memory>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/situation/VCurveList.h"
#include "grlib/actions/VCoordinateActions.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/providers/VSelectionInfo.h"

using testkit::VSyntheticRide;

namespace
{
// Gives each test its own ride file, with a history and marked curves already saved, opened for
// writing, and an axes of known scale. Tests change the data set, save it and read the file
// through a second one.
class CoordinateActions : public testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        // The on-board program starts every ride file's history with its creation record.
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        VHistory created;
        created.Add(VOperationRecord::CREATED_BY_PROGRAM, L"Запись поездки 1.0");
        ASSERT_TRUE(created.Save(file));
        file.Close();
        // The file was closed first, so the history is on disk before the data set opens the same
        // path.
        data = Open(VFileOpenMode::ReadWrite);
        testkit::MarkPassportCurves(*data, ride, ride.GetCurves());
        // The marks are flagged and saved here so that a data set opened later finds them in the
        // file.
        data->MarkChanged(PRM_CURVE_MARKS);
        ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
        area->SetSize(400, 100);
        // The corrections by the view depend on this scale: at 100 m per cm the expected amounts
        // are 2 m for a shift and 10 m for a stretch.
        axes->SelectScaleX(100);
    }

    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns one.
    std::shared_ptr<VDataSet> Open(VFileOpenMode mode) const
    {
        auto opened = std::make_shared<VDataSet>();
        EXPECT_TRUE(opened->Open(platform::ToWide(path), mode)) << opened->GetLastError();
        EXPECT_TRUE(opened->Load(PRM_ABS_COORD));
        return opened;
    }

    // Puts the middle of the axes' view at the coordinate.
    void CentreViewAt(double x)
    {
        // The origin moves by the distance from the present middle to x: with the middle at 500
        // and x at 800 it grows by 300. The second pass takes up whatever the first left and adds
        // nothing when that already met x.
        for (int step = 0; step < 2; ++step)
            axes->SetOriginX(axes->GetOriginX() + x - (axes->GetMinX() + axes->GetMaxX()) * 0.5);
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_NEAR((axes->GetMinX() + axes->GetMaxX()) * 0.5, x, 1e-9);
    }

    // First frame, frame 4000 and last frame: the fixed end, the point the stretch test centres
    // on, and the far end.
    std::vector<double> Coordinates(VDataSet& ride) const
    {
        const VAbsCoordData& coords = ride.GetAbsCoord();
        return {coords.GetItem(0), coords.GetItem(4000), coords.GetItem(coords.GetCount() - 1)};
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    std::shared_ptr<VDataSet> data;
    VDrawing drawing;
    std::shared_ptr<VArea> area = std::make_shared<VArea>();
    // Built from the area and the drawing's device, so it must be declared after both: members are
    // initialised in the order of declaration.
    std::shared_ptr<VAxes> axes = std::make_shared<VAxes>(area, drawing.GetDevice());
};
} // namespace

TEST_F(CoordinateActions, ShiftAndStretchByTheViewAreSavedAndTheCurveMarksKeepTheirFrames)
{
    ASSERT_TRUE(data->Load(PRM_CURVE_MARKS));
    // A copy, because the marks are compared after the data set has been let go.
    const VCurveMarks marks = data->GetCurveList(PRM_CURVE_MARKS).GetItem(0).GetPlanMarks();
    const auto before = Coordinates(*data);
    const double last = static_cast<double>(ride.GetFrameCount() - 1);

    VShiftCoordinatesAction right(data, 1, axes, L"Сдвинуть вправо (Ctrl+R)");
    VScaleCoordinatesAction stretch(data, 1, axes, L"Растянуть (Alt +)");
    ASSERT_TRUE(right.IsEnabled());
    ASSERT_TRUE(stretch.IsEnabled());
    right.Execute();
    // At 100 m a centimetre one fiftieth of a centimetre is 2 m.
    EXPECT_DOUBLE_EQ(data->GetAbsCoord().GetItem(0), before[0] + 2);
    // Centred after the shift, since the stretch works from the middle of the view and frame 4000
    // has just moved by 2 m.
    CentreViewAt(data->GetAbsCoord().GetItem(4000));
    stretch.Execute();
    EXPECT_TRUE(data->IsChanged(PRM_ABS_COORD));
    EXPECT_TRUE(data->IsChanged(PRM_CURVE_MARKS));
    ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    data.reset();

    // A new data set, so the values compared below come from the file and not from memory.
    auto read = Open(VFileOpenMode::Read);
    const auto after = Coordinates(*read);
    // The middle of the view, frame 4000, moves by a tenth of the scale; frame 0 stays.
    EXPECT_NEAR(after[0], before[0] + 2, 1e-6);
    EXPECT_NEAR(after[1], before[1] + 2 + 10, 1e-6);
    // The stretch grows in proportion to the frame number: 0 at frame 0, 10 m at frame 4000, 20 m
    // at frame 8000, and so on to the last one.
    EXPECT_NEAR(after[2], before[2] + 2 + 10 * last / 4000, 1e-6);
    ASSERT_TRUE(read->Load(PRM_CURVE_MARKS));
    // The coordinates under the marks have changed, but a mark is tied to its frame number, which
    // must come back the same.
    const VCurveMarks moved = read->GetCurveList(PRM_CURVE_MARKS).GetItem(0).GetPlanMarks();
    ASSERT_EQ(moved.size(), marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(moved[i].index, marks[i].index);
}

TEST_F(CoordinateActions, FixedAmountsAndTheAlignedStepAreSavedAndReadBack)
{
    VShiftCoordinatesAction(data, -3.5, L"Сдвинуть влево (Ctrl+L)").Execute();
    VScaleCoordinatesAction(data, 2.0, L"Растянуть (Alt +)").Execute();
    VAlignCoordinatesAction align(data, L"Установить постоянный шаг измерений");
    ASSERT_TRUE(align.IsEnabled());
    align.Execute();
    ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    data.reset();

    auto read = Open(VFileOpenMode::Read);
    const VAbsCoordData& coords = read->GetAbsCoord();
    // A stretch of 2.0 lengthens the step between frames by 0.002 m, so frame 1000 moves 2 m
    // further than frame 0.
    const double step = ride.GetStep() + 2.0 / 1000;
    EXPECT_NEAR(coords.GetItem(0), -3.5, 1e-6);
    EXPECT_NEAR(coords.GetItem(1000), -3.5 + 1000 * step, 1e-6);
    // Taken at the far end of the ride, to show that the aligned step holds there too and not only
    // on average.
    EXPECT_NEAR(coords.GetItem(coords.GetCount() - 1) - coords.GetItem(coords.GetCount() - 2), step, 1e-6);
}

TEST_F(CoordinateActions, AnAskedShiftTakesTheTypedAmountAndACancelChangesNothing)
{
    auto input = std::make_shared<VAnsweringInputDialog>();
    VShiftCoordinatesAction asked(data, input, L"Сдвинуть ...");
    // Read once before the loop: the first two cases must leave it unchanged, and only the last
    // one shifts.
    const double first = data->GetAbsCoord().GetItem(0);
    struct Case
    {
        const char* what;
        bool confirm;
        std::wstring answer;
        bool throws;
        double shift;
    };
    // The shifting case stands last because the changed flag is expected to be false before it. "5
    // м" is refused as a whole and not read as 5, while "1.5e1" is a valid 15.
    const std::vector<Case> cases = {
        {"cancelled", false, L"5", false, 0},
        {"not a number", true, L"5 м", true, 0},
        {"exponent", true, L"1.5e1", false, 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        input->confirm = c.confirm;
        input->answer = c.answer;
        if (c.throws)
            EXPECT_THROW(asked.Execute(), boost::bad_lexical_cast);
        else
            asked.Execute();
        // The dialog is shown under the action's own name, also when the user then cancels.
        EXPECT_EQ(input->captions.back(), L"Сдвинуть ...");
        EXPECT_EQ(data->IsChanged(PRM_ABS_COORD), c.shift != 0);
        EXPECT_DOUBLE_EQ(data->GetAbsCoord().GetItem(0), first + c.shift);
    }
}

TEST_F(CoordinateActions, EachCorrectionIsOfferedOnlyWhenItsDataIsThere)
{
    // A ride whose coordinate is not loaded.
    auto unloaded = std::make_shared<VDataSet>();
    EXPECT_FALSE(VShiftCoordinatesAction(unloaded, 1.0, L"").IsEnabled());
    EXPECT_FALSE(VScaleCoordinatesAction(unloaded, 1.0, L"").IsEnabled());
    EXPECT_FALSE(VAlignCoordinatesAction(unloaded, L"").IsEnabled());
    // The kit's ride has no bound way markers.
    EXPECT_FALSE(VAutocorrectionAction(data).IsEnabled());
    EXPECT_FALSE(VAutocorrectionNonlinearAction(data).IsEnabled());
    EXPECT_EQ(VAutocorrectionNonlinearAction(data).GetName(), L"Автоматическая коррекция координаты по маркерам");

    // A view action whose axes have gone is disabled.
    auto gone = std::make_shared<VAxes>(area, drawing.GetDevice());
    // The action is given the only axes pointer but does not keep it alive, so the reset below
    // really destroys the axes.
    VShiftCoordinatesAction byView(data, 1, gone, L"");
    EXPECT_TRUE(byView.IsEnabled());
    gone.reset();
    EXPECT_FALSE(byView.IsEnabled());

    EXPECT_THROW(VShiftCoordinatesAction(nullptr, 1.0, L""), std::runtime_error);
    // Null axes at construction are an error, unlike axes that go away later, which only disable
    // the action.
    EXPECT_THROW(VScaleCoordinatesAction(data, 1, nullptr, L""), std::runtime_error);
    EXPECT_THROW(VAlignCoordinatesAction(nullptr, L""), std::runtime_error);
    EXPECT_THROW(VAutocorrectionAction(nullptr), std::runtime_error);
    // A missing selection is accepted by the constructor and merely leaves the correction
    // disabled.
    EXPECT_FALSE(VFixCourseDeviation(nullptr, data, L"").IsEnabled());
}

TEST_F(CoordinateActions, TheCourseDriftOfTheSelectionIsRemovedFromTheWholeRide)
{
    auto selection = std::make_shared<VSelectionInfo>();
    VFixCourseDeviation fix(selection, data, L"Корректировать курсовой угол (по выделенному участку)");
    // Half a metre, also from right to left, so it is the length and not the direction that
    // disables the action.
    selection->SetStart(4000.5, 0);
    selection->SetEnd(4000, 0);
    EXPECT_FALSE(fix.IsEnabled()) << "shorter than a metre";
    // A straight stretch, selected from right to left.
    selection->SetStart(4800, 0);
    selection->SetEnd(3000, 0);
    ASSERT_TRUE(fix.IsEnabled());
    const VAbsCoordData& coords = data->GetAbsCoord();
    VParameter& course = data->GetParameter(PRM_KURS);
    // Frames are taken in ascending order although the selection was made from 4800 down to 3000.
    const std::uint64_t a = ride.GetFrame(3000);
    const std::uint64_t b = ride.GetFrame(4800);
    // A drift of 1e-5 rad per metre over the whole ride.
    for (std::uint64_t i = 0; i < course.GetCount(); ++i)
        course.GetItem(i) += static_cast<float>(1e-5 * coords.GetItem(i));
    // The items were written directly through references, so anything cached from the old values
    // has to be dropped before the correction reads the course.
    course.ResetCaches();
    // Measured with the drift already added and outside the selection, between 8000 and 9000 m.
    const double turn = course.GetItem(ride.GetFrame(9000)) - course.GetItem(ride.GetFrame(8000));
    fix.Execute();
    EXPECT_TRUE(data->IsChanged(PRM_KURS));
    const VLineEquation left = course.GetLineEquation(a, b, coords);
    // For a line a*x + b*y + c = 0 the slope is -a / b; the tolerance is a hundredth of the drift
    // put in.
    EXPECT_NEAR(-left.a / left.b, 0, 1e-7) << "no drift is left over the selection";
    // Over 1000 m the drift of 1e-5 per metre makes 1e-2. Losing just that much here shows that
    // the correction reaches beyond the selected stretch, while the ride's own turn is kept.
    EXPECT_NEAR(course.GetItem(ride.GetFrame(9000)) - course.GetItem(ride.GetFrame(8000)), turn - 1e-2, 1e-5);
}
