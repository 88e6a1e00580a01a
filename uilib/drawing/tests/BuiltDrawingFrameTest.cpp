// A drawing of a test-kit ride built from the suite's geometry description and shown in the graph window: the
// screen shows the widening's peak, the kilometre post and the curve mark where the drawing places them, before
// and after the x zoom key.

#include <gtest/gtest.h>

#include <chrono>

#include "baselib/platform/WidePaths.h"
#include "grlib/paramdrawing/tests/GeometryDrawingChecks.h"
#include "grlib/paramdrawing/tests/ParameterDrawingFixture.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/drawing/VDrawingFrame.h"

namespace
{
class BuiltDrawingFrame : public ParameterDrawingFixture
{
protected:
    void SetUp() override
    {
        ParameterDrawingFixture::SetUp();
        EnsureWxStarted();
        ride = geometrydrawing::Ride();
        const auto path = folder.Path() / "ride.c4f";
        std::wstring error;
        ASSERT_TRUE(geometrydrawing::WriteMarkedRide(ride, path, error)) << WStringToUtf8(error);
        drawing->LoadDescription(platform::ToWide(geometrydrawing::DESCRIPTION));
        drawing->SetSelectItemDialog(dialog);
        drawing->Build(Files({path}), db, VWayDescriptor{});
        frame = new VDrawingFrame(nullptr, wxID_ANY, wxString::FromUTF8("Геометрия"), wxPoint(0, 0));
        frame->SetDrawing(drawing);
        frame->SetClientSize(1000, 640);
        frame->Show();
        PumpEvents();
    }
    void TearDown() override
    {
        if (frame)
            DestroyMadeWindow(frame);
        ParameterDrawingFixture::TearDown();
    }
    // The canvas as the screen shows it, and what the marks' places show there. On a loaded machine the X server
    // draws a repaint in its own time, and a window of another program may lie over the frame: the frame is raised
    // and captured again until the marks show where they belong or the deadline has passed.
    std::string ShownMarks(const std::string& name)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string shownMarks;
        do
        {
            frame->Raise();
            frame->GetCanvas()->Refresh();
            frame->GetCanvas()->Update();
            PumpEvents();
            const wxImage shown = CaptureWindow(*frame->GetCanvas(), (folder.Path() / name).string());
            if (!shown.IsOk())
                return "no capture";
            const geometrydrawing::VPicture picture{shown.GetData(), shown.GetWidth(), shown.GetHeight()};
            shownMarks = geometrydrawing::CheckMarks(picture, geometrydrawing::ExpectedMarks(*drawing, ride));
        } while (!shownMarks.empty() && std::chrono::steady_clock::now() < deadline);
        return shownMarks;
    }
    void Press(int code)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(frame->GetCanvas());
        frame->GetCanvas()->GetEventHandler()->ProcessEvent(event);
    }

    testkit::VSyntheticRide ride;
    std::shared_ptr<VParameterDrawing> drawing = std::make_shared<VParameterDrawing>();
    VDrawingFrame* frame = nullptr;
};
} // namespace

TEST_F(BuiltDrawingFrame, TheWindowShowsTheWideningTheKilometrePostAndTheCurveMarkWhereTheDrawingPutsThem)
{
    EXPECT_EQ(ShownMarks("built.png"), "");
    const double scale = drawing->GetAxes().at(0)->GetScaleX();
    // Plus magnifies every axes: the marks move apart and are still drawn where the axes put them.
    Press('+');
    EXPECT_LT(drawing->GetAxes().at(0)->GetScaleX(), scale);
    EXPECT_EQ(ShownMarks("zoomed.png"), "");
}
