#pragma once

// The header of a Firebird backup file (.fbk, .gbk): the backup record at the start of the file, a byte 0 and then
// attributes, each a tag byte, a length byte and that many bytes, up to the tag 0. A database file begins with a
// byte other than 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The attributes that the header description names.
enum VBackupAttributeTag : unsigned char
{
    BACKUP_END = 0,
    BACKUP_DATE = 1,
    BACKUP_FORMAT = 2,
    BACKUP_OS = 3,
    BACKUP_COMPRESSION = 4,
    BACKUP_TRANSPORTABLE = 5,
    BACKUP_BLOCK_SIZE = 6,
    BACKUP_DATABASE_FILE = 7,
    BACKUP_VOLUME = 8,
};

struct VBackupAttribute
{
    unsigned char tag = BACKUP_END;
    std::string value;
};

// No header is longer: the reader looks no further into a file.
inline constexpr std::size_t BACKUP_HEADER_LIMIT = 64 * 1024;

// Reads the attributes of a header one at a time from the first bytes of a file. An attribute that runs past the
// bytes (a truncated file, a forged length, a header longer than BACKUP_HEADER_LIMIT) is a VSimpleException.
class VBackupHeaderReader
{
public:
    explicit VBackupHeaderReader(std::string bytes);

    // The bytes begin as a backup file does; false for a database file and an empty file.
    bool IsBackup() const;
    // The next attribute, or none at the end tag.
    std::optional<VBackupAttribute> Next();

private:
    std::string bytes;
    std::size_t position = 1;
};

// The first bytes of a file, at most BACKUP_HEADER_LIMIT; a file that cannot be read is a VSimpleException.
std::string ReadBackupHeaderBytes(const std::string& path);

// A number attribute: its one to four bytes as an unsigned little-endian integer; other lengths are a
// VSimpleException.
std::uint32_t BackupAttributeNumber(const VBackupAttribute& attribute);

// The header's attributes as lines of text ("Дата резервного копирования: ..." and so on, each ending with "\n",
// unknown tags skipped), or "DB files are not supported." for a database file. Errors as the reader's.
std::string DescribeBackupHeader(const std::string& bytes);
// The same for a file (narrow path).
std::string DescribeBackupFile(const std::string& path);
