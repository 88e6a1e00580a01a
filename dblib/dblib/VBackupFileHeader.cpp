/*
 * Reads the start of a file and describes its backup attributes as lines of text.
 * DescribeBackupFile loads the bytes and passes them to DescribeBackupHeader, which draws
 * attributes from a VBackupHeaderReader until the end tag and looks each up in a table of
 * captions. The reader keeps its position between calls, so one reader serves one pass. A
 * malformed header ends in an exception, and the text gathered so far is lost.
 */
#include "dblib/dblib/VBackupFileHeader.h"

#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <boost/format.hpp>

#include <fstream>
#include <iterator>

namespace
{
const wchar_t* const BadHeader = L"Неверный заголовок резервной копии.";

// number tells how the value is printed: decoded by BackupAttributeNumber, or copied byte for byte
// as text.
struct VAttributeLine
{
    VBackupAttributeTag tag;
    const char* caption;
    bool number;
};

// A tag with no row here is skipped without a word. The lines come out in the order of the header,
// not of this table.
constexpr VAttributeLine AttributeLines[] = {
    {BACKUP_DATE, "Дата резервного копирования: ", false},
    {BACKUP_FORMAT, "Версия бэкапа: ", true},
    {BACKUP_OS, "Версия ОС: ", false},
    {BACKUP_COMPRESSION, "Сжатие: ", true},
    {BACKUP_TRANSPORTABLE, "Переносимость: ", true},
    {BACKUP_BLOCK_SIZE, "Размер блока: ", true},
    {BACKUP_DATABASE_FILE, "Файл БД: ", false},
    {BACKUP_VOLUME, "Backup volume: ", true},
};
} // namespace

VBackupHeaderReader::VBackupHeaderReader(std::string bytes) : bytes(std::move(bytes)) {}

bool VBackupHeaderReader::IsBackup() const
{
    return !bytes.empty() && bytes[0] == 0;
}

std::optional<VBackupAttribute> VBackupHeaderReader::Next()
{
    if (!IsBackup())
        throw VSIMPLE_EXCEPTION(BadHeader, L"Файл не является резервной копией.");
    // Reached when the bytes run out before an end tag, be it a cut file or a header longer than
    // what was loaded.
    if (position >= bytes.size())
        throw VSIMPLE_EXCEPTION(BadHeader,
                                boost::str(boost::wformat(L"Заголовок обрывается на байте %1%.") % bytes.size()));
    VBackupAttribute attribute;
    attribute.tag = static_cast<unsigned char>(bytes[position]);
    // The position stays on the end tag, so further calls give no value again.
    if (attribute.tag == BACKUP_END)
        return std::nullopt;
    if (position + 1 >= bytes.size())
        throw VSIMPLE_EXCEPTION(BadHeader, boost::str(boost::wformat(L"Атрибут %1% без длины на байте %2%.") %
                                                      int(attribute.tag) % position));
    const std::size_t length = static_cast<unsigned char>(bytes[position + 1]);
    const std::size_t start = position + 2;
    // The check above keeps start within the size, so the subtraction cannot wrap. At position 10
    // with length 4 the value takes bytes 12 to 15 and the next tag is at 16.
    if (length > bytes.size() - start)
        throw VSIMPLE_EXCEPTION(BadHeader,
                                boost::str(boost::wformat(L"Атрибут %1% длиной %2% на байте %3% выходит за конец "
                                                          L"заголовка (%4%).") %
                                           int(attribute.tag) % length % position % ByteCountText(bytes.size())));
    attribute.value = bytes.substr(start, length);
    position = start + length;
    return attribute;
}

std::string ReadBackupHeaderBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw VSIMPLE_EXCEPTION(L"Не удалось открыть файл.", StringToWString(path));
    std::string bytes(BACKUP_HEADER_LIMIT, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the limit sets the end and fail flags but not bad, so it is no error;
    // gcount then cuts the buffer to what was read.
    if (file.bad())
        throw VSIMPLE_EXCEPTION(L"Не удалось прочитать файл.", StringToWString(path));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

std::uint32_t BackupAttributeNumber(const VBackupAttribute& attribute)
{
    // Four bytes are the most that fit the result, and keep the shift below at 24 or less.
    if (attribute.value.empty() || attribute.value.size() > 4)
        throw VSIMPLE_EXCEPTION(BadHeader, boost::str(boost::wformat(L"Числовой атрибут %1% длиной %2%.") %
                                                      int(attribute.tag) % ByteCountText(attribute.value.size())));
    std::uint32_t number = 0;
    // The lowest byte comes first: 00 04 gives 4 << 8 = 1024. The cast to unsigned char stops
    // bytes from 0x80 up from spreading their sign over the higher bits.
    for (std::size_t i = 0; i < attribute.value.size(); ++i)
        number |= std::uint32_t(static_cast<unsigned char>(attribute.value[i])) << (8 * i);
    return number;
}

std::string DescribeBackupHeader(const std::string& bytes)
{
    // Told apart here because IsBackup is false for no bytes too, and an empty file would be
    // described as a database.
    if (bytes.empty())
        throw VSIMPLE_EXCEPTION(BadHeader, L"Файл пуст.");
    VBackupHeaderReader reader(bytes);
    if (!reader.IsBackup())
        return "DB files are not supported.";
    std::string text;
    while (const auto attribute = reader.Next())
    {
        for (const VAttributeLine& line : AttributeLines)
        {
            if (line.tag != attribute->tag)
                continue;
            text += line.caption;
            text += line.number ? std::to_string(BackupAttributeNumber(*attribute)) : attribute->value;
            text += "\n";
        }
    }
    return text;
}

std::string DescribeBackupFile(const std::string& path)
{
    return DescribeBackupHeader(ReadBackupHeaderBytes(path));
}
