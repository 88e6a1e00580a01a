/*
 * Holds the parts of list reading and writing that do not depend on the record class, so that the
 * template in the header needs neither the tag tree nor the log. The list's count and default flag
 * are stored under its prefix, beside the records. The two log functions report why a binary read
 * returned false.
 */
#include "calclib/aprinfo/records/VAprinfoParameter.h"

#include "baselib/tagtree/VTagTree.h"
#include "calclib/aprinfo/records/VAprinfoLog.h"
#include "calclib/aprinfo/records/VAprinfoTagArchives.h"

#include <sstream>

namespace aprinfo_list
{

namespace
{

// Lower case, without prefix or padding: 255 becomes "ff".
std::wstring Hex(std::uint32_t value)
{
    std::wostringstream text;
    text << std::hex << value;
    return text.str();
}

} // namespace

void WriteListHeader(VTagTree& tree, const std::wstring& prefix, std::uint64_t count, bool isDefault)
{
    tree.SetInt(prefix + L".recCount", static_cast<std::int64_t>(count));
    tree.SetBool(prefix + L".isDefault", isDefault);
}

// The count is only what the tree claims; ReadTags of the list cuts it to its budget before
// creating records.
std::uint64_t ReadListCount(const VTagTree& tree, const std::wstring& prefix)
{
    return aprinfo_io::TagListCount(tree, prefix + L".recCount");
}

std::uint64_t TagKeyCount(const VTagTree& tree)
{
    return tree.GetSize();
}

bool ReadListDefault(const VTagTree& tree, const std::wstring& prefix)
{
    return tree.GetBool(prefix + L".isDefault", false);
}

// The position is where the failed record began, not where reading stopped.
void LogRecordFailure(std::uint64_t index, std::uint32_t sectionType, std::uint64_t position)
{
    LogAprinfo(VAprinfoLogLevel::Error, L"Не удалось чтение записи номер " + std::to_wstring(index) +
                                            L" блока данных типа " + Hex(sectionType) + L" на позиции " +
                                            std::to_wstring(position));
}

void LogSizeMismatch(std::uint32_t sectionType, std::uint64_t consumed, std::uint32_t expected)
{
    LogAprinfo(VAprinfoLogLevel::Error, L"Сбой при чтении параметра с кодом " + Hex(sectionType) + L": размер данных " +
                                            std::to_wstring(consumed) + L" против ожидаемых " +
                                            std::to_wstring(expected));
}

} // namespace aprinfo_list
