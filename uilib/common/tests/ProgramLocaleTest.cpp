#include <gtest/gtest.h>

#include <dlfcn.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <libintl.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stockitem.h>
#include <wx/translation.h>

#include "uilib/common/LabelledButton.h"
#include "uilib/common/ProgramLocale.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
// While it lives, the session's locale variables are the given ones; the process locale and the toolkit's
// translations are put back afterwards.
class VSessionLocale
{
public:
    VSessionLocale(const char* lang, const char* language) : processLocale(std::setlocale(LC_ALL, nullptr))
    {
        for (const char* name : Names)
        {
            const char* value = std::getenv(name);
            saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("LANG", lang, 1);
        if (language != nullptr)
            ::setenv("LANGUAGE", language, 1);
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

// Whatever the session's language, the toolkit speaks Russian: its own catalogue (stock labels and buttons) and
// GTK's, which its message and file dialogs take; dates keep the session's locale and numbers the decimal point.
TEST(ProgramLocale, TheToolkitSpeaksRussianInASessionOfAnyLanguage)
{
    struct Case
    {
        const char* lang;
        const char* language;
    };
    for (const Case& c : {Case{"C.UTF-8", nullptr}, Case{"ru_RU.UTF-8", nullptr}, Case{"C.UTF-8", "en"},
                          Case{"en_US.UTF-8", "en_US:en"}})
    {
        SCOPED_TRACE(std::string(c.lang) + " " + (c.language ? c.language : ""));
        const VSessionLocale session(c.lang, c.language);
        // The session's own locale where the system has it, else the classic one.
        const std::string sessionTime = std::setlocale(LC_TIME, c.lang) != nullptr ? c.lang : "C";
        UseProgramLocale();
        EXPECT_EQ(wxGetStockLabel(wxID_CANCEL, wxSTOCK_NOFLAGS), wxString::FromUTF8("Отмена"));
        EXPECT_EQ(wxGetTranslation("Yes"), wxString::FromUTF8("Да"));
        wxFrame frame(nullptr, wxID_ANY, "locale");
        const wxButton* no = new wxButton(&frame, wxID_NO);
        EXPECT_EQ(no->GetLabelText(), wxString::FromUTF8("Нет"));
        EXPECT_EQ(std::string(::dgettext("gtk30", "_Yes")), "_Да");
        EXPECT_EQ(std::string(std::localeconv()->decimal_point), ".");
        EXPECT_EQ(std::string(std::setlocale(LC_MESSAGES, nullptr)), "ru_RU.UTF-8");
        EXPECT_EQ(std::string(std::setlocale(LC_TIME, nullptr)), sessionTime);
    }
}

namespace
{
// The text of the first GTK label inside the widget, as the button draws it; looked up in the GTK library the
// toolkit has loaded.
std::string ShownText(void* widget)
{
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void* instance, unsigned long type);
    struct List
    {
        void* data;
        List* next;
        List* prev;
    };
    using Children = List* (*)(void* container);
    using FreeList = void (*)(List* list);
    using Text = const char* (*)(void* label);
    const auto find = [](const char* name) { return ::dlsym(RTLD_DEFAULT, name); };
    const auto isA = reinterpret_cast<IsA>(find("g_type_check_instance_is_a"));
    const auto type = [&](const char* name) { return reinterpret_cast<TypeOf>(find(name))(); };
    if (isA(widget, type("gtk_label_get_type")))
        return reinterpret_cast<Text>(find("gtk_label_get_text"))(widget);
    if (!isA(widget, type("gtk_container_get_type")))
        return std::string();
    List* const children = reinterpret_cast<Children>(find("gtk_container_get_children"))(widget);
    std::string text;
    for (List* child = children; child != nullptr && text.empty(); child = child->next)
        text = ShownText(child->data);
    reinterpret_cast<FreeList>(find("g_list_free"))(children);
    return text;
}
} // namespace

// GTK draws a stock identifier's button with its own stock text ("Отменить") when the given text is the toolkit's
// label of the identifier ("Отмена"); a labelled button shows the text it is given.
TEST(ProgramLocale, AButtonOfAStockIdentifierShowsTheTextItIsGiven)
{
    const VSessionLocale session("ru_RU.UTF-8", nullptr);
    UseProgramLocale();
    wxFrame frame(nullptr, wxID_ANY, "locale");
    const struct
    {
        wxWindowID id;
        const char* text;
    } cases[] = {{wxID_CANCEL, "Отмена"}, {wxID_NO, "Нет"}, {wxID_YES, "Да"}, {wxID_OK, "ОК"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const wxString text = wxString::FromUTF8(c.text);
        wxButton* labelled = NewLabelledButton(&frame, c.id, text);
        EXPECT_EQ(labelled->GetId(), c.id);
        EXPECT_EQ(labelled->GetLabelText(), text);
        EXPECT_EQ(ShownText(labelled->GetHandle()), c.text);
    }
    // What the labelled button mends.
    EXPECT_EQ(ShownText((new wxButton(&frame, wxID_CANCEL, wxString::FromUTF8("Отмена")))->GetHandle()),
              "Отменить");
}
