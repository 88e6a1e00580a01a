#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

// The windows of the suite need a display; this opens and closes a frame under it.
TEST(Window, FrameOpensAndCloses)
{
    int argc = 1;
    char name[] = "uilib_window_tests";
    char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(argc, argv));
    ASSERT_TRUE(wxTheApp != nullptr);
    wxTheApp->CallOnInit();

    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("Управление измерительными данными"));
    frame->Show();
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Управление измерительными данными");
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxEntryCleanup();
}
