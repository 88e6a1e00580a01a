#include <gtest/gtest.h>

#include <dlfcn.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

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

namespace
{
// The text of the first GTK label inside the widget, as the button draws it; looked up in the GTK library the
// toolkit has loaded.
std::string ShownText(void* widget)
{
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void* instance, unsigned long type);
    using Child = void* (*)(void* widget);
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
    const VSessionLocale session("ru_RU.UTF-8");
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
