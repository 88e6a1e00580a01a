/*
 * Turns whatever is thrown while a ride file is opened or its fields are read into the text of its
 * row, so the exception goes no further. ReadingDamage catches it, and Damage logs it on request
 * and words the text. IsCutShort serves the other case, a data set that did open.
 */
#include "uilib/lists/RideDamage.h"

#include <exception>
#include <memory>

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"

namespace
{
// The first letter small: the reason follows a colon.
std::wstring SmallFirstLetter(std::wstring text)
{
    if (text.empty())
        return text;
    wchar_t& first = text.front();
    // Latin A-Z and Cyrillic U+0410 to U+042F both lie 0x20 below their small letters: U+0414
    // becomes U+0434. U+0401 stands outside that range and needs its own case.
    if ((first >= L'A' && first <= L'Z') || (first >= L'\u0410' && first <= L'\u042F'))
        first = static_cast<wchar_t>(first + 0x20);
    else if (first == L'\u0401')
        first = L'\u0451';
    return text;
}

std::wstring Damage(const std::wstring& reason, const std::wstring& fullText, bool logErrors)
{
    if (logErrors)
        WriteLog(LogLevelError, fullText);
    return L"Файл поврежден: " + SmallFirstLetter(reason);
}
} // namespace

std::wstring ReadingDamage(const std::wstring& path, const std::function<void(VDataSet&)>& readFields,
                           bool logErrors)
{
    try
    {
        // On the heap: a data set is large.
        const auto data = std::make_unique<VDataSet>();
        // A list shows no more of the a-priori data than the ride's bounds.
        data->Open(path, VFileOpenMode::Read, VAprinfoPart::Kilometres);
        readFields(*data);
        return std::wstring();
    }
    catch (...)
    {
        // Both texts describe the exception being handled, so they are taken inside the handler.
        return Damage(CurrentExceptionText(VErrorText::Message), CurrentExceptionText(VErrorText::FullText), logErrors);
    }
}

bool IsCutShort(const VDataSet& data)
{
    for (std::size_t i = 0; i < data.GetBlockCount(); ++i)
        if (const VBlockEntry* entry = data.GetEntry(i); entry != nullptr && !data.IsWhole(*entry))
            return true;
    return false;
}
