/*
 * Checks how exceptions compose their texts and how handlers tell errors from a stop by the user.
 * The first tests build exceptions and compare message, details and source place, then take the
 * place out of finished texts again. The last test raises several kinds of exception and calls the
 * CurrentError helpers from inside a catch (...) block, where they read the exception in flight:
 * errors yield a text, while other exceptions must travel on to the next handler unchanged.
 */
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/VException.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

TEST(VException, TextsKeepTheirSeparators)
{
    const VSimpleException withPlace(L"Ошибка", L"", L"C:\\src\\\\dblib\\VIBDatabase.cpp", 42);
    EXPECT_EQ(withPlace.GetLocation(), L"VIBDatabase.cpp:42");
    // Message, details and location are joined by single spaces even when a part is empty. Empty
    // details therefore leave a space at the end here and two in a row in the full text; a missing
    // location leaves one at the end.
    EXPECT_EQ(withPlace.GetText(), L"Ошибка ");
    EXPECT_EQ(withPlace.GetFullText(), L"Ошибка  VIBDatabase.cpp:42");

    const VSimpleException noPlace(L"Ошибка", L"Не удалось создать файл curvestable.csv (ФПО)");
    EXPECT_EQ(noPlace.GetLocation(), L"");
    EXPECT_EQ(noPlace.GetFullText(), L"Ошибка Не удалось создать файл curvestable.csv (ФПО) ");
}

TEST(VException, LocationOfOddPaths)
{
    struct Case
    {
        std::wstring path;
        std::wstring location;
    };
    // The location is what follows the last separator, then the line. A path that is empty or ends
    // in a separator still gives ":7", unlike an exception made without a place, whose location is
    // empty.
    for (const Case& c : {Case{L"file.cpp", L"file.cpp:7"}, Case{L"", L":7"}, Case{L"a/b/", L":7"},
                          Case{L"a//b.cpp", L"b.cpp:7"}})
    {
        SCOPED_TRACE(WStringToUtf8(c.path));
        EXPECT_EQ(VSimpleException(L"m", L"d", c.path, 7).GetLocation(), c.location);
    }
    EXPECT_EQ(SourceFileName(std::string("/x/y\\z.h")), "z.h");
}

namespace
{
// Hands "d" to the base but answers "other". The details member is built after the base
// constructor has run, so a text composed there could not contain it; the accessor has to be
// called when the text is asked for. It returns a reference, valid as long as the exception
// object.
class VOverridingException : public VSimpleException
{
public:
    VOverridingException() : VSimpleException(L"m", L"d") {}
    const std::wstring& GetDetails() const override { return details; }

private:
    std::wstring details = L"other";
};
}

TEST(VException, ComposedTextsUseTheOverriddenAccessors)
{
    const VOverridingException e;
    EXPECT_EQ(e.GetText(), L"m other");
}

TEST(VException, HandlersOfVExceptionCatchSubclassesButNotUserStops)
{
    try
    {
        throw VOverridingException();
    }
    catch (const VException& e)
    {
        EXPECT_EQ(e.what(), L"m");
    }
    bool userStop = false;
    try
    {
        // The inner handlers stand for ordinary error handling. A user stop must match neither
        // VException nor std::exception and so reach the outer handler, which sets the flag tested
        // at the end.
        try
        {
            throw VUserException(L"Построение графика прервано пользователем");
        }
        catch (const VException&)
        {
            FAIL() << "a user stop is not an error";
        }
        catch (const std::exception&)
        {
            FAIL() << "a user stop is not a standard exception";
        }
    }
    catch (const VUserException& e)
    {
        userStop = e.what() == L"Построение графика прервано пользователем";
    }
    EXPECT_TRUE(userStop);
}

TEST(VException, LocationErrorTexts)
{
    EXPECT_EQ(LocationErrorText(VLocationError::NullPointer, "src/a/VFile.cpp", 12), "Null pointer VFile.cpp:12");
    EXPECT_EQ(LocationErrorText(VLocationError::StatementTooLong, "x.cpp", 3), "Statement too long x.cpp:3");
    // The numeric text keeps the whole path, where LocationErrorText cuts it to the file name.
    EXPECT_EQ(NumericErrorText("src/geo/Circle.cpp", 5), "Exception raised at src/geo/Circle.cpp:5");
    // With the C locale set, the Cyrillic letters below can come out as UTF-8 only if the
    // conversion does not follow the locale.
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(LocationErrorText(L"ok ой", "d/x.cpp", 9), "ok ой x.cpp:9");
    try
    {
        OUT_OF_BOUNDS_ERROR;
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Out of bounds VExceptionTest.cpp:", 0), 0u) << e.what();
    }
}

TEST(VException, WithoutLocationLeavesOutTheSourcePlacesOnly)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* shown;
    };
    // A place is a source name with a colon and a line number, and it goes together with its
    // folders and the space before it. It is taken out at the end of every line of a text, not
    // just the last.
    for (const Case& c : {
             Case{L"Нет связи Db.cpp:12", L"Нет связи"},
             Case{L"Null pointer VFile.cpp:12", L"Null pointer"},
             Case{L"Exception raised at src/geo/Circle.cpp:5", L"Exception raised at"},
             Case{L"Не удалось выполнить команду по умолчанию. xdg-open \"/tmp/Мои документы/отчёт.html\" "
                  L"DocumentFunctions.cpp:178",
                  L"Не удалось выполнить команду по умолчанию. xdg-open \"/tmp/Мои документы/отчёт.html\""},
             Case{L"Ошибка записи: Сбой VRide.cpp:40\nПовтор VFile.h:3", L"Ошибка записи: Сбой\nПовтор"},
             // Times, other files and names without a line are the message's own.
             Case{L"Поездка 12:30 в файле data.xml:2 (main.cpp)", L"Поездка 12:30 в файле data.xml:2 (main.cpp)"},
             Case{L"Файл C:\\rides\\a.cpp:x", L"Файл C:\\rides\\a.cpp:x"},
         })
    {
        SCOPED_TRACE(WStringToString(c.text));
        EXPECT_EQ(WithoutLocation(c.text), c.shown);
    }
    try
    {
        // The message itself holds "1.html", which must survive while the place added by the macro
        // goes.
        LOCATION_ERROR(L"Файл отчёт 1.html не существует.");
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ(WithoutLocation(CharsToWString(e.what())), L"Файл отчёт 1.html не существует.") << e.what();
    }
}

namespace
{
// An empty texts marks a case that is no error; the test picks its expected results by that, and
// passes is then compared instead.
struct VCurrentCase
{
    const char* name;
    std::function<void()> raise;
    // Texts of the forms Message, Text and FullText; none for an exception that is no error.
    std::vector<std::wstring> texts;
    // For one that is no error: how it reaches the handler further out.
    std::wstring passes;
};

// What a catch (...) handler returns from the helper for the exception that the case raises.
std::wstring Handled(const VCurrentCase& c, const std::function<std::wstring()>& handler)
{
    try
    {
        c.raise();
    }
    catch (...)
    {
        // Called inside the catch block because the exception is in flight only until the block
        // ends. What the handler rethrows leaves this function.
        return handler();
    }
    // Equal to none of the expected texts, so a case that fails to throw shows up.
    return L"nothing raised";
}

// How an exception that passed the handler arrives further out.
std::wstring Passed(const VCurrentCase& c, const std::function<std::wstring()>& handler)
{
    try
    {
        // The returned text is dropped; what matters here is whether the handler returned or let
        // the exception out.
        Handled(c, handler);
    }
    catch (int value)
    {
        return L"int " + std::to_wstring(value);
    }
    catch (const VUserException& stop)
    {
        return stop.what();
    }
    catch (...)
    {
        return L"other";
    }
    return L"handled";
}
} // namespace

TEST(CurrentError, HandlersGetTheTextOfTheExceptionInFlight)
{
    // A standard exception carries a single text, so its three forms are equal; a VException adds
    // the details and then the place.
    const std::vector<VCurrentCase> cases{
        {"VException",
         [] { throw VSimpleException(L"Ошибка", L"нет файла", L"src/VRide.cpp", 7); },
         {L"Ошибка", L"Ошибка нет файла", L"Ошибка нет файла VRide.cpp:7"},
         L""},
        {"subclass", [] { throw VOverridingException(); }, {L"m", L"m other", L"m other "}, L""},
        {"std::exception with UTF-8 text",
         [] { throw std::runtime_error("Нет связи с сервером"); },
         {L"Нет связи с сервером", L"Нет связи с сервером", L"Нет связи с сервером"},
         L""},
        {"std::bad_alloc",
         [] { throw std::bad_alloc(); },
         {L"std::bad_alloc", L"std::bad_alloc", L"std::bad_alloc"},
         L""},
        {"unknown type", [] { throw 42; }, {}, L"int 42"},
        {"user stop",
         [] { throw VUserException(L"Построение ведомости прервано пользователем"); },
         {},
         L"Построение ведомости прервано пользователем"},
    };
    // Under the C locale, too, the narrow text of a standard exception is UTF-8.
    std::setlocale(LC_CTYPE, "C");
    // In the order of the texts in each case, since one index serves both.
    const VErrorText forms[] = {VErrorText::Message, VErrorText::Text, VErrorText::FullText};
    for (const VCurrentCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (std::size_t k = 0; k < 3; ++k)
        {
            const VErrorText form = forms[k];
            const bool error = !c.texts.empty();
            // CurrentExceptionText answers for whatever is in flight, with a fallback text for
            // what is no error. CurrentErrorText rethrows that instead: for the user stop the
            // first gives the fallback, while the second sends the stop on to Passed.
            EXPECT_EQ(Handled(c, [form] { return CurrentExceptionText(form); }),
                      error ? c.texts[k] : std::wstring(L"Неизвестное исключение"));
            EXPECT_EQ(Handled(c, [form] { return CurrentExceptionText(form, L"неизвестная ошибка"); }),
                      error ? c.texts[k] : std::wstring(L"неизвестная ошибка"));
            // An error is handled; anything else passes on unchanged.
            EXPECT_EQ(Passed(c, [form] { return CurrentErrorText(form); }), error ? L"handled" : c.passes);
            // Without this condition the rethrown exception would leave Handled and end the test.
            if (error)
            {
                EXPECT_EQ(Handled(c, [form] { return CurrentErrorText(form); }), c.texts[k]);
            }
        }
        EXPECT_EQ(Passed(c,
                         []
                         {
                             // Returns normally for an error; the empty text after it merely
                             // satisfies the handler's type.
                             RethrowUnlessError();
                             return std::wstring();
                         }),
                  c.texts.empty() ? c.passes : L"handled");
    }
}
