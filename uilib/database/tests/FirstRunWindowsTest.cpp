// The window a program shows while its first start makes the database: up and drawn with its Russian text while the
// creation holds it, with no event loop running meanwhile (the creation runs on the GUI thread), and gone once it is
// released.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <unistd.h>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/FirstRunDatabase.h"

namespace
{
bool HoldsText(const wxWindow& window, const wxString& text)
{
    if (const auto* label = dynamic_cast<const wxStaticText*>(&window); label != nullptr && label->GetLabel() == text)
        return true;
    for (const wxWindow* child : window.GetChildren())
        if (HoldsText(*child, text))
            return true;
    return false;
}

// The shown top-level window that holds the text, or null.
wxTopLevelWindow* ShownWindowWith(const wxString& text)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown() && HoldsText(*window, text))
            return dynamic_cast<wxTopLevelWindow*>(window);
    return nullptr;
}
} // namespace

TEST(FirstRunWindows, TheCreationWindowIsDrawnWithItsTextWithoutAnEventLoopAndGoesWhenReleased)
{
    EnsureWxStarted();
    const std::wstring text = L"Создаётся база данных первого запуска. Подождите.";
    std::shared_ptr<void> shown = FirstRunWindows(nullptr).creating(text);
    wxTopLevelWindow* window = ShownWindowWith(text);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), wxString(L"Первый запуск"));
    // No events run here, as none run while the engine builds the database: the screen is captured from outside.
    const std::filesystem::path capture = TemporaryScratchPath("first-run-creation-", ".png");
    ASSERT_EQ(std::system(("import -window root '" + capture.string() + "'").c_str()), 0);
    wxImage screen(capture.string(), wxBITMAP_TYPE_PNG);
    std::filesystem::remove(capture);
    ASSERT_TRUE(screen.IsOk());
    const wxRect area = window->GetScreenRect().Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
    ASSERT_FALSE(area.IsEmpty());
    const wxImage part = screen.GetSubImage(area);
    // The background of the window and its dark text: more than one colour.
    const long background =
        CountPixelsNear(part, wxColour(part.GetRed(1, 1), part.GetGreen(1, 1), part.GetBlue(1, 1)), 8);
    EXPECT_LT(background, static_cast<long>(part.GetWidth()) * part.GetHeight() * 98 / 100);
    shown.reset();
    EXPECT_EQ(ShownWindowWith(text), nullptr);
    PumpEvents();
}
