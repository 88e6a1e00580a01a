/*
 * Recognises a refused attach by isc_wrong_ods and replaces it with an exception that tells the
 * user how to move the database over. NumbersOf collects the numbers after that code, Version
 * prints them in pairs, and ThrowIfUnsupportedStructure puts them into the message if there are
 * enough.
 */
#include "dblib/dblib/UnsupportedStructure.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatusText.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace
{
// The numbers that follow the error code in the vector (isc_wrong_ods: the structure found, major and minor, then
// the one supported); none when the vector does not name the code.
std::optional<std::vector<long>> NumbersOf(const ISC_STATUS* status, ISC_STATUS code)
{
    // No value means the code is absent, an empty list that it is there without numbers; the
    // caller still refuses the file in the second case.
    std::optional<std::vector<long>> numbers;
    bool inside = false;
    for (std::size_t i = 0; i + 1 < ISC_STATUS_LENGTH && status[i] != isc_arg_end;)
    {
        if (status[i] == isc_arg_gds)
        {
            // The next error code ends the list, so that numbers of a later error do not mix with
            // these.
            if (inside)
                break;
            inside = status[i + 1] == code;
            if (inside)
                numbers.emplace();
        }
        else if (inside && status[i] == isc_arg_number)
            numbers->push_back(static_cast<long>(status[i + 1]));
        // A counted string takes its length and its address.
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    return numbers;
}

// Needs first + 1 to be a valid index. For 11, 2, 13, 0 it gives "11.2" from 0 and "13.0" from 2.
std::wstring Version(const std::vector<long>& numbers, std::size_t first)
{
    return std::to_wstring(numbers[first]) + L"." + std::to_wstring(numbers[first + 1]);
}
} // namespace

void ThrowIfUnsupportedStructure(const ISC_STATUS* status, const std::string& file)
{
    const std::optional<std::vector<long>> numbers = NumbersOf(status, isc_wrong_ods);
    if (!numbers)
        return;
    // With fewer than four numbers the versions are left out of the sentence, as Version would
    // read past the end of the list.
    const std::wstring versions = numbers->size() >= 4
                                      ? L" (структура файла " + Version(*numbers, 0) +
                                            L", а этот Firebird работает со структурой " + Version(*numbers, 2) + L")"
                                      : L"";
    const std::wstring name = StringToWString(file);
    throw VIBException(L"Файл базы данных " + name + L" создан другой версией Firebird.",
                       L"Этот Firebird не открывает файлы такой структуры" + versions +
                           L". Сделайте резервную копию базы данных программой gbak той версии Firebird, которой она "
                           L"создана (gbak -b), восстановите её программой gbak этой версии (gbak -c) в новый файл, "
                           L"укажите этот файл в описании базы данных и запустите программу снова. Файл " +
                           name + L" оставлен на месте.\n" + StringToWString(StatusVectorToText(status)),
                       status, __FILE__, __LINE__);
}
