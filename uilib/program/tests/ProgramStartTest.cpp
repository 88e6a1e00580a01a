// What the application does with an exception that leaves an event handler: by its kind, a line of the program log,
// the error box, or on to the end of the main loop.

#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/program/ProgramStart.h"

namespace
{
std::wstring LastLogLine()
{
    const std::size_t count = GetProgramLog().GetVisibleCount();
    return count == 0 ? std::wstring() : GetProgramLog().GetVisibleRecord(count - 1).GetText();
}
} // namespace

TEST(AdminMainLoopException, EachKindIsLoggedOrShownAndAnUnknownOneGoesOn)
{
    EnsureWxStarted();
    struct Case
    {
        const char* name;
        std::function<void()> raise;
        // The text of the one error box; none when empty.
        std::wstring box;
        std::wstring logged;
    };
    const Case cases[] = {
        {"user stop", [] { throw VUserException(L"Операция прервана"); }, L"", L"Операция прервана"},
        {"program error", [] { throw VSimpleException(L"Нет файла", L"ride.c4f"); }, L"Нет файла", L""},
        {"standard", [] { throw std::runtime_error("disk full"); }, L"disk full", L""},
        {"wide text", [] { throw L"Текст ошибки"; }, L"Текст ошибки", L""},
        {"wide string", [] { throw std::wstring(L"Строка ошибки"); }, L"Строка ошибки", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VModalDialogRecorder boxes;
        try
        {
            c.raise();
        }
        catch (...)
        {
            EXPECT_NO_THROW(HandleMainLoopException());
        }
        if (c.box.empty())
        {
            EXPECT_TRUE(boxes.GetDialogs().empty());
            EXPECT_EQ(LastLogLine(), c.logged);
        }
        else
        {
            ASSERT_EQ(boxes.GetDialogs().size(), 1u);
            EXPECT_EQ(boxes.GetDialogs()[0].title, L"Ошибка");
            EXPECT_NE(boxes.GetDialogs()[0].message.ToStdWstring().find(c.box), std::wstring::npos)
                << boxes.GetDialogs()[0].message;
        }
    }
    try
    {
        throw 7;
    }
    catch (...)
    {
        EXPECT_THROW(HandleMainLoopException(), int);
    }
}
