/*
 * Turns a refused embedded attach or create into an exception whose Russian text names the file or
 * folder at fault and what to do about it. ThrowEmbeddedRefusal is the dispatcher: it resolves the
 * database name to its file, then tests the status vector for one cause after another, and the
 * first match throws. The order of those tests is part of the result, since one vector can hold
 * several codes. Causes the user mends without the engine's text become simple exceptions; the
 * others go through ThrowRefusal, which keeps the engine's text and codes.
 */
#include "dblib/dblib/EmbeddedRefusal.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/EmbeddedEngineFile.h"
#include "dblib/dblib/EmbeddedLockFolder.h"
#include "dblib/dblib/StatusArguments.h"
#include "dblib/dblib/UnsupportedStructure.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatusText.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The vector names the operating system's error EACCES or EROFS: the user may not write there.
bool StatusHoldsNoWriteRight(const ISC_STATUS* status)
{
    return StatusHoldsArgument(status, isc_arg_unix, EACCES) || StatusHoldsArgument(status, isc_arg_unix, EROFS);
}

// The name of the user of the id, or the id when the computer knows no name for it.
std::wstring UserName(uid_t id)
{
    // getpwuid gives null for an id without an entry, and otherwise a record in static storage
    // that the next call may overwrite. The name is therefore turned into a string of its own
    // before returning, which lets ThrowEngineFileRefusal ask for the owner and the current user
    // in turn.
    const passwd* account = ::getpwuid(id);
    return StringToWString(account != nullptr ? account->pw_name : std::to_string(id));
}

// Compares the folders as the file system knows them, not as text, so a link or another spelling
// of the lock folder still matches. Only the direct parent counts, not folders further up. A path
// that can't be examined gives false through the error code instead of an exception that would
// replace the refusal being built.
bool InFolder(const std::string& file, const std::string& folder)
{
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(file).parent_path(), folder, error);
}

// Equal text is accepted first because equivalent reports an error, and so false, for files that
// don't exist: a missing database still has to match its own name. Beyond that, two names reached
// through links count as one file.
bool SameFile(const std::string& one, const std::string& other)
{
    std::error_code error;
    return one == other || std::filesystem::equivalent(one, other, error);
}

[[noreturn]] void ThrowLockFolderRefusal(const std::string& folder)
{
    const std::wstring what = L"Встроенному движку базы данных нужна папка блокировок, в которую пользователь может "
                              L"писать. ";
    // EmbeddedLockFolder gives either the folder of the environment or the home's own, so a
    // difference from the own one means FIREBIRD_LOCK chose it, and the remedy can speak of the
    // variable. For the own folder the remedy names the parent as well, since the folder can't be
    // made where the parent refuses writing.
    if (std::filesystem::path(folder) != OwnEmbeddedLockFolder())
        throw VSIMPLE_EXCEPTION(L"Нет доступа к папке " + StringToWString(folder) + L".",
                                what + L"Её назначает переменная окружения FIREBIRD_LOCK: дайте пользователю право "
                                       L"записи в эту папку или уберите переменную и запустите программу снова.");
    throw VSIMPLE_EXCEPTION(L"Нет доступа к папке " + StringToWString(folder) + L".",
                            what + L"Дайте пользователю право записи в неё или в папку " +
                                platform::ToWide(std::filesystem::path(folder).parent_path()) +
                                L" и запустите программу снова.");
}

// The refusal with its own message and what to do before the engine's text, its codes kept.
[[noreturn]] void ThrowRefusal(const std::wstring& message, const std::wstring& remedy, const ISC_STATUS* status)
{
    // The place recorded is this helper's, the same for each refusal thrown through it, so the
    // message is what tells them apart.
    throw VIBException(message, remedy + L"\n" + StringToWString(StatusVectorToText(status)), status, __FILE__,
                       __LINE__);
}

// A file of the engine's own that the user may not open: in the lock folder, one that a program started as another
// user (through sudo with the user's home) made there; the database file itself is not at fault.
[[noreturn]] void ThrowEngineFileRefusal(const std::string& failed, const std::string& locks,
                                         const std::wstring& database, const ISC_STATUS* status)
{
    struct stat file = {};
    const std::wstring owner = ::stat(failed.c_str(), &file) == 0 ? UserName(file.st_uid) : L"другому пользователю";
    const std::wstring user = UserName(::geteuid());
    const std::wstring name = StringToWString(failed);
    // The remedy depends on the place: a leftover in the lock folder is to be deleted, while a
    // file elsewhere is one the engine needs, so it stays and changes its owner.
    if (InFolder(failed, locks))
        ThrowRefusal(L"Нет права изменять файл " + name + L" в папке блокировок.",
                     L"Этот файл встроенного движка базы данных принадлежит пользователю " + owner +
                         L": его оставила программа, запущенная от имени другого пользователя (например, через sudo), "
                         L"и пользователь " +
                         user +
                         L" не может его открыть. Закройте программы, запущенные так, удалите файл (sudo rm с именем "
                         L"файла) и запустите программу снова. Файл базы данных " +
                         database + L" не затронут.",
                     status);
    ThrowRefusal(L"Нет права изменять файл " + name + L".",
                 L"Этот файл нужен встроенному движку базы данных для работы с базой данных " + database +
                     L", а принадлежит пользователю " + owner + L". Дайте пользователю " + user +
                     L" право чтения и записи файла (sudo chown " + user +
                     L" с именем файла) и запустите программу снова.",
                 status);
}
} // namespace

void ThrowFileHeldByAnotherProgram(const std::string& file)
{
    throw VSIMPLE_EXCEPTION(L"База данных открыта другой программой.",
                            L"Файл " + StringToWString(file) +
                                L" сейчас открыт программой, с которой эта программа не может делить его: программой "
                                L"другого пользователя или запущенной через sudo, isql-fb или программой прежней "
                                L"версии. Закройте её и запустите программу снова.");
}

void ThrowNoDatabaseFile(const std::string& name, const std::string& file, mode_t mode)
{
    // The mode's type is exactly one of these, so the order of the tests doesn't matter. A regular
    // file would fall through to the last text, so the caller has to rule it out first.
    const std::wstring what = S_ISDIR(mode)                    ? L"папка"
                              : S_ISFIFO(mode)                 ? L"именованный канал"
                              : S_ISSOCK(mode)                 ? L"сокет"
                              : S_ISCHR(mode) || S_ISBLK(mode) ? L"устройство"
                                                               : L"не обычный файл";
    // The alias is mentioned only when the name given is not the file itself. A relative path or a
    // link to the same file adds nothing, while a short name that resolved to another path
    // explains where that path came from.
    const std::wstring alias = SameFile(name, file)
                                   ? L""
                                   : L" Этот путь дал псевдоним " + StringToWString(name) +
                                         L" из файла databases.conf папки встроенного движка базы данных.";
    throw VSIMPLE_EXCEPTION(L"Файл базы данных " + StringToWString(file) + L" — не файл базы данных.",
                            L"По этому пути " + what + L", а не файл базы данных." + alias +
                                L" Укажите в описании базы данных путь к файлу базы данных и запустите программу "
                                L"снова.");
}

void ThrowEmbeddedRefusal(const std::wstring& message, const ISC_STATUS* status, const std::string& name)
{
    const std::string database = EmbeddedEngineFile(name);
    // Tested before the lock folder is asked for, because EmbeddedLockFolder may claim a folder,
    // clear unused ones and set FIREBIRD_LOCK, none of which this answer needs.
    if (StatusHolds(status, isc_already_opened))
        ThrowFileHeldByAnotherProgram(database);
    const std::string locks = EmbeddedLockFolder();
    // An engine that may not make or enter its lock folder says so in its own words, or only names an operating
    // system call that failed.
    if (StatusHolds(status, isc_lock_dir_access) ||
        (StatusHolds(status, isc_sys_request) && ::access(locks.c_str(), W_OK | X_OK) != 0))
        ThrowLockFolderRefusal(locks);
    const std::wstring file = StringToWString(database);
    const std::string failed = FailedFile(status);
    // An open error for lack of rights is tested twice. Here it must name a file other than the
    // database, such as one in the lock folder. When it names the database, or no file at all, it
    // passes on to the last test below, which blames the database file.
    if (StatusHolds(status, isc_io_open_err) && StatusHoldsNoWriteRight(status) && !failed.empty() &&
        !SameFile(failed, database))
        ThrowEngineFileRefusal(failed, locks, file, status);
    if (StatusHolds(status, isc_shutdown) || StatusHolds(status, isc_shutinprog))
        ThrowRefusal(L"База данных " + file + L" остановлена (shutdown).",
                     L"Переведите её в рабочий режим (gfix -online " + file + L") и запустите программу снова.",
                     status);
    ThrowIfUnsupportedStructure(status, database);
    if (StatusHolds(status, isc_charset_not_found))
    {
        const char* engine = std::getenv("FIREBIRD");
        // The folder only goes into the text; TG_FIREBIRD_ROOT stands in when the variable is
        // unset.
        const std::wstring folder = StringToWString(engine != nullptr ? engine : TG_FIREBIRD_ROOT);
        ThrowRefusal(L"Встроенному движку базы данных недоступны наборы символов.",
                     L"Модуль наборов символов в папке " + folder +
                         L"/intl повреждён или не найден. Переустановите пакет firebird3.0-server-core "
                         L"(sudo apt-get install --reinstall firebird3.0-server-core) и запустите программу снова. "
                         L"Файл базы данных оставлен на месте.",
                     status);
    }
    if (StatusHolds(status, isc_io_create_err) && StatusHoldsNoWriteRight(status))
    {
        // The engine's text would name the file being made, which is no concern of the user's.
        const std::wstring folder = platform::ToWide(std::filesystem::path(database).parent_path());
        throw VSIMPLE_EXCEPTION(L"Нет права записи в папку " + folder + L".",
                                L"Базу данных негде создать: дайте пользователю право записи в папку " + folder +
                                    L" и запустите программу снова.");
    }
    // The missing right shows either as the engine's own code, with no system error needed, or as
    // a failed open with EACCES or EROFS.
    if (StatusHolds(status, isc_no_priv) || (StatusHolds(status, isc_io_open_err) && StatusHoldsNoWriteRight(status)))
    {
        const std::wstring user = UserName(::geteuid());
        ThrowRefusal(L"Нет права изменять файл базы данных " + file + L".",
                     L"Файл только для чтения или принадлежит другому пользователю. Дайте пользователю " + user +
                         L" право чтения и записи файла (своему файлу: chmod u+rw, чужому: sudo chown " + user +
                         L" с именем файла) и запустите программу снова. Файл оставлен на месте.",
                     status);
    }
    // The function is declared [[noreturn]], so this last step has to throw for every status that
    // matched nothing above.
    ATTACH_STATUS_EXCEPTION(message, status);
}
