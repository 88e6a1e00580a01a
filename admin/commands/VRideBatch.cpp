/*
 * Keeps a run over many rides going and remembers what failed. Run turns an exception into a call
 * of Fail, which logs the line and stores it; the summary, the report and the closing line are all
 * derived from that stored list.
 */
#include "admin/commands/VRideBatch.h"

#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"

VRideBatch::VRideBatch(std::wstring head, std::wstring tail) : head(std::move(head)), tail(std::move(tail)) {}

bool VRideBatch::Run(const VFileName& ride, const std::function<void()>& work)
{
    // Compared afterwards instead of using a flag, because the work may call Fail itself: 2 before
    // and 3 after gives false.
    const std::size_t before = failures.size();
    try
    {
        work();
    }
    catch (...)
    {
        Fail(ride, head + ride.GetFullName() + tail + L": " + CurrentErrorText(VErrorText::FullText));
    }
    return failures.size() == before;
}

void VRideBatch::Fail(const VFileName& ride, const std::wstring& line)
{
    VLogStream(LogLevelError) << line;
    // Entries are not merged: work that calls Fail and then throws leaves two, and the summary
    // counts both.
    failures.push_back({ride.GetName(), line});
}

std::wstring VRideBatch::Summary() const
{
    if (failures.empty())
        return std::wstring();
    std::wstring names;
    for (const VFailure& failure : failures)
        names += (names.empty() ? L"" : L", ") + failure.name;
    return L"Не удалось обработать файлов: " + std::to_wstring(failures.size()) + L" (" + names + L")";
}

std::wstring VRideBatch::Report() const
{
    std::wstring text = Summary();
    for (const VFailure& failure : failures)
        text += L"\n" + failure.line;
    return text;
}

void VRideBatch::LogClosing(const std::wstring& line) const
{
    if (failures.empty())
        VLogStream(LogLevelInfo) << line;
    else
        VLogStream(LogLevelWarn) << line << L". " << Summary();
}
