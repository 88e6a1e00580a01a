#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stockitem.h>
#include <wx/translation.h>

#include "uilib/common/ProgramLocale.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
// While it lives, the session's locale variables are the given ones; the process locale and the toolkit's
// translations are put back afterwards.
class VSessionLocale
{
public:
    explicit VSessionLocale(const char* lang) : processLocale(std::setlocale(LC_ALL, nullptr))
    {
        for (const char* name : Names)
        {
            const char* value = std::getenv(name);
            saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("LANG", lang, 1);
    }
    ~VSessionLocale()
    {
        for (std::size_t i = 0; i < std::size(Names); ++i)
            if (saved[i])
                ::setenv(Names[i], saved[i]->c_str(), 1);
            else
                ::unsetenv(Names[i]);
        wxTranslations::Set(nullptr);
        std::setlocale(LC_ALL, processLocale.c_str());
    }

private:
    static constexpr const char* Names[] = {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"};
    std::string processLocale;
    std::vector<std::optional<std::string>> saved;
};
} // namespace

TEST(ProgramLocale, InARussianSessionTheToolkitsButtonsAndDialogsSpeakRussian)
{
    const VSessionLocale session("ru_RU.UTF-8");
    UseProgramLocale();
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL, wxSTOCK_NOFLAGS), wxString::FromUTF8("Отмена"));
    EXPECT_EQ(wxGetTranslation("Yes"), wxString::FromUTF8("Да"));
    wxFrame frame(nullptr, wxID_ANY, "locale");
    const wxButton* no = new wxButton(&frame, wxID_NO);
    EXPECT_EQ(no->GetLabelText(), wxString::FromUTF8("Нет"));
    // Numbers keep the decimal point; the messages follow the session.
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), ".");
    EXPECT_EQ(std::string(std::setlocale(LC_MESSAGES, nullptr)), "ru_RU.UTF-8");
}
