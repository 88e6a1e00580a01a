/*
 * Settles how much of each key file goes into the ride file when some files stopped early. Kept
 * takes a file's element count, measures it against frames and n, and answers how many elements
 * FillArray may copy, noting losses in shortened and lost on the way. Marks asks CorruptBitOf
 * whether missing frames can be flagged at all, which decides whether an empty file still gives a
 * parameter.
 */
#include "kesp/chain/VSectionWrite.h"

#include <algorithm>
#include <system_error>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"

namespace ride_file
{
namespace fs = std::filesystem;

std::wstring ParameterName(std::int32_t code)
{
    return code == WAY_PASSED ? L"Пройденный путь" : GetParameterDisplayName(code);
}

std::wstring PathText(const fs::path& path)
{
    return StringToWString(path.string());
}

bool IsEmptyFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error) && fs::file_size(path, error) == 0 && !error;
}

void LogParameterWrite(const std::wstring& key)
{
    VLogStream(LogLevelDebug) << L"Записывается параметр: " << key;
}

bool VSectionWrite::Marks(std::int32_t code) const
{
    const std::optional<VCorruptBit> bit = CorruptBitOf(code);
    return bit && (bit->ext ? extMarks : mainMarks);
}

std::optional<std::uint64_t> VSectionWrite::Kept(const std::wstring& key, std::int32_t code, std::uint64_t count)
{
    // With frames 1000 and n 990, a count of 1000 returns 990 with nothing noted. A count of 995
    // is entered in shortened but still returns 990, the ride losing nothing. A count of 400
    // returns 400 and also enters lost.
    if (count >= frames)
        return n;
    const std::wstring file = PathText(Path(key));
    const bool left = count == 0 && !Marks(code);
    shortened.push_back({ParameterName(code), count, frames, count == 0 ? file : std::wstring()});
    // The frames after the end of the ride are dropped with every parameter (WriteFile says so once).
    const wchar_t* outcome = left         ? L": параметр не записан"
                             : count == 0 ? L": все кадры отмечены как сбойные"
                             : count < n  ? L": остальные кадры отмечены как сбойные"
                                          : L"";
    if (count == 0)
        VLogStream(LogLevelError) << L"Файл " << file << L" пуст при ожидаемых кадрах " << frames << outcome;
    else
        VLogStream(LogLevelError) << L"Файл " << file << L" содержит записей " << count << L" при ожидаемых " << frames
                                  << outcome;
    if (left)
        return std::nullopt;
    if (count < n)
        lost.push_back({code, count});
    return std::min(count, n);
}
} // namespace ride_file
