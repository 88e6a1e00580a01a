#include "calclib/options/OptionSecrets.h"

#include "baselib/digest/Base64.h"
#include "baselib/digest/HmacSha256.h"
#include "baselib/digest/Sha256.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const wchar_t* const SealedPrefix = L"{protected}";
constexpr size_t KeySize = 32;
constexpr size_t NonceSize = 16;

std::string ApplyKeystream(const std::string& cipherKey, const std::string& nonce, const std::string& input)
{
    std::string output = input;
    for (std::uint64_t block = 0; block * 32 < output.size(); ++block)
    {
        std::string counter(8, '\0');
        for (size_t i = 0; i < 8; ++i)
            counter[i] = static_cast<char>((block >> (8 * i)) & 0xFF);
        const std::string stream = Sha256Digest(cipherKey + nonce + counter);
        for (size_t i = 0; i < 32 && block * 32 + i < output.size(); ++i)
            output[block * 32 + i] = static_cast<char>(output[block * 32 + i] ^ stream[i]);
    }
    return output;
}

std::mutex keyMutex;
std::string keyFolder;
std::string userKey;

// What reading the key file came to.
enum class VKeyFileState
{
    Read,
    Absent,
    Refused
};

std::wstring OctalMode(mode_t mode)
{
    std::wstring text;
    for (int shift = 9; shift >= 0; shift -= 3)
        text += static_cast<wchar_t>(L'0' + ((mode >> shift) & 7));
    return text;
}

// A key file of the user's own that others may read or write (a copy from a backup, another computer or an archive
// keeps the modes of its tools) is made private and used, with a warning: refused, it would take every password
// sealed with it. On a file system that keeps the modes as they are (read-only) it is used as it is.
void MakeKeyFilePrivate(int descriptor, mode_t mode, const std::wstring& name)
{
    const mode_t privateMode = mode & 0700;
    if (::fchmod(descriptor, privateMode) == 0)
    {
        WriteLog(LogLevelWarn, L"Файл ключа " + name + L" был доступен другим пользователям (права " +
                                   OctalMode(mode & 07777) + L"): права изменены на " + OctalMode(privateMode));
        return;
    }
    // The reason is taken before the message is built: its allocations may change errno.
    const int failure = errno;
    WriteLog(LogLevelWarn, L"Файл ключа " + name + L" доступен другим пользователям (права " +
                               OctalMode(mode & 07777) + L"), а изменить права не удалось: " +
                               StringToWString(std::strerror(failure)));
}

// Why the open key file does not hold a key (empty when it does: the key is then in key). Only a regular file of
// this user, of exactly the key's size, holds one; it is left readable by the user alone.
std::wstring ReadOpenKeyFile(int descriptor, const std::wstring& name, std::string& key)
{
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return L"файл ключа " + name + L" не личный файл пользователя (нужны его владелец и права 0600)";
    std::array<char, KeySize + 1> buffer{};
    size_t total = 0;
    while (total < buffer.size())
    {
        const ssize_t got = ::read(descriptor, buffer.data() + total, buffer.size() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            const int failure = errno;
            return L"не удалось прочитать файл ключа " + name + L": " + StringToWString(std::strerror(failure));
        }
        if (got == 0)
            break;
        total += static_cast<size_t>(got);
    }
    if (total != KeySize)
        return L"файл ключа " + name + L" повреждён: в нём " + (total > KeySize ? L"больше " : L"") +
               std::to_wstring(std::min(total, KeySize)) + L" байт, а ключ — " + std::to_wstring(KeySize) + L" байта";
    if ((status.st_mode & 077) != 0)
        MakeKeyFilePrivate(descriptor, status.st_mode, name);
    key.assign(buffer.data(), KeySize);
    return std::wstring();
}

// Reads the key file. A link at the key's place is refused, not followed: what it leads to is not the user's to
// trust.
VKeyFileState ReadKeyFile(const std::string& path, std::string& key, std::wstring& why)
{
    const std::wstring name = StringToWString(path);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0 && errno == ENOENT)
        return VKeyFileState::Absent;
    if (const int failure = errno; descriptor < 0)
        why = failure == ELOOP ? L"на месте файла ключа " + name + L" стоит ссылка"
                               : L"не удалось открыть файл ключа " + name + L": " +
                                     StringToWString(std::strerror(failure));
    else
    {
        why = ReadOpenKeyFile(descriptor, name, key);
        ::close(descriptor);
    }
    return why.empty() ? VKeyFileState::Read : VKeyFileState::Refused;
}

// Writes a new key to a file private from its creation and puts it in place, never over a key there nor through a
// link (VFileReplacement), so that of two programs making the key at once one wins and both use its key. The empty
// text, or why no key was placed.
std::wstring MakeKeyFile(const std::string& path)
{
    std::string key(KeySize, '\0');
    if (::getrandom(key.data(), key.size(), 0) != static_cast<ssize_t>(key.size()))
    {
        const int failure = errno;
        return L"не удалось получить случайные байты ключа: " + StringToWString(std::strerror(failure));
    }
    VFileReplacement making(std::filesystem::path(path),
                            VReplacementRules{.followLink = false, .neverOver = true, .newFileMode = 0600});
    if (making.Failed())
        return making.Refusal();
    for (size_t written = 0; written < key.size();)
    {
        const ssize_t put = ::write(making.Descriptor(), key.data() + written, key.size() - written);
        if (put > 0)
            written += static_cast<size_t>(put);
        else if (put == 0 || errno == ENOSPC)
            return L"недостаточно места на диске для файла ключа " + StringToWString(path);
        else if (const int failure = errno; failure != EINTR)
            return L"не удалось записать файл ключа " + StringToWString(path) + L": " +
                   StringToWString(std::strerror(failure));
    }
    return making.Place() || making.Code() == EEXIST ? std::wstring() : making.Refusal();
}

// The user key, read or made on first use. Empty when there is none and none can be made, with the reason in why.
std::string UserKey(bool create, std::wstring* why = nullptr)
{
    std::lock_guard<std::mutex> lock(keyMutex);
    if (!userKey.empty())
        return userKey;
    if (keyFolder.empty())
        keyFolder = WStringToString(VDirectory::Instance().GetConfigDir().GetFullName());
    const std::string path = keyFolder + "/.optionkey";
    std::wstring reason;
    VKeyFileState state = ReadKeyFile(path, userKey, reason);
    if (state == VKeyFileState::Absent && create)
    {
        reason = MakeKeyFile(path);
        if (reason.empty())
            state = ReadKeyFile(path, userKey, reason);
    }
    if (state != VKeyFileState::Read)
        userKey.clear();
    if (why)
        *why = state == VKeyFileState::Absent && reason.empty() ? L"нет файла ключа " + StringToWString(path) : reason;
    return userKey;
}

std::string DeriveKey(const std::string& key, const char* purpose)
{
    return HmacSha256(key, purpose);
}

std::string SyntheticNonce(const std::string& key, const std::wstring& optionKey, const std::string& plain)
{
    return HmacSha256(DeriveKey(key, "mac"), WStringToUtf8(optionKey) + '\0' + plain).substr(0, NonceSize);
}
} // namespace

void SetOptionKeyFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(keyMutex);
    keyFolder = folder;
    userKey.clear();
}

std::wstring SealOptionSecret(const std::wstring& optionKey, const std::wstring& value)
{
    std::wstring why;
    const std::string key = UserKey(true, &why);
    if (key.empty())
        LOCATION_ERROR(L"Не удалось создать ключ защиты паролей: " + why);
    const std::string plain = WStringToUtf8(value);
    const std::string nonce = SyntheticNonce(key, optionKey, plain);
    return SealedPrefix + Utf8ToWString(Base64Encode(nonce + ApplyKeystream(DeriveKey(key, "cipher"), nonce, plain)));
}

bool IsSealedOptionSecret(const std::wstring& stored)
{
    return stored.starts_with(SealedPrefix);
}

std::optional<std::wstring> OpenOptionSecret(const std::wstring& optionKey, const std::wstring& stored,
                                             std::wstring* why)
{
    const auto refuse = [why](const std::wstring& reason)
    {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!IsSealedOptionSecret(stored))
        return refuse(L"текст не запечатан");
    std::string sealed;
    try
    {
        sealed = Base64Decode(WStringToUtf8(stored.substr(std::wstring(SealedPrefix).size())));
    }
    catch (const std::exception&)
    {
        return refuse(L"запечатанный текст повреждён");
    }
    std::wstring keyRefusal;
    const std::string key = UserKey(false, &keyRefusal);
    if (key.empty())
        return refuse(keyRefusal);
    if (sealed.size() < NonceSize)
        return refuse(L"запечатанный текст повреждён");
    const std::string nonce = sealed.substr(0, NonceSize);
    const std::string plain = ApplyKeystream(DeriveKey(key, "cipher"), nonce, sealed.substr(NonceSize));
    if (!DigestsEqual(SyntheticNonce(key, optionKey, plain), nonce))
        return refuse(L"он запечатан другим ключом (другого пользователя или компьютера) или изменён");
    return Utf8ToWString(plain);
}

std::optional<std::wstring> OpenStoredPassword(const std::wstring& optionKey, const std::wstring& stored,
                                               std::wstring* why)
{
    return IsSealedOptionSecret(stored) ? OpenOptionSecret(optionKey, stored, why)
                                        : std::optional<std::wstring>(stored);
}

namespace
{
// Letters and digits of the bytes that bytes gives, block after block, until there are length of them.
std::string LettersOf(const std::function<std::string(std::uint32_t block)>& bytes, size_t length)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr unsigned Letters = sizeof(Alphabet) - 1;
    std::string text;
    for (std::uint32_t block = 0; text.size() < length; ++block)
        // Bytes from 248 on would favour the first letters: they are left out.
        for (const char c : bytes(block))
            if (static_cast<unsigned char>(c) < 256 / Letters * Letters && text.size() < length)
                text += Alphabet[static_cast<unsigned char>(c) % Letters];
    return text;
}
} // namespace

std::string UserKeyText(const std::string& purpose, size_t length)
{
    std::wstring why;
    const std::string key = UserKey(true, &why);
    if (key.empty())
        LOCATION_ERROR(L"Не удалось получить ключ пользователя: " + why);
    const std::string derived = DeriveKey(key, purpose.c_str());
    return LettersOf([&derived](std::uint32_t block) { return HmacSha256(derived, std::to_string(block)); }, length);
}

std::string RandomPassword(size_t length)
{
    return LettersOf(
        [](std::uint32_t)
        {
            std::string bytes(64, '\0');
            if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            {
                const int failure = errno;
                LOCATION_ERROR(L"Не удалось получить случайные байты пароля: " + StringToWString(std::strerror(failure)));
            }
            return bytes;
        },
        length);
}
