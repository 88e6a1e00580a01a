#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include "uilib/common/tests/WxTestApp.h"

// The windows of the suite need a display; this opens and closes a frame under it.
TEST(Window, FrameOpensAndCloses)
{
    EnsureWxStarted();
    ASSERT_TRUE(wxTheApp != nullptr);

    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("Управление измерительными данными"));
    frame->Show();
    PumpEvents();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Управление измерительными данными");
    frame->Destroy();
    PumpEvents();
}
