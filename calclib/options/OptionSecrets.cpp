#include "calclib/options/OptionSecrets.h"

#include "baselib/digest/Base64.h"
#include "baselib/digest/HmacSha256.h"
#include "baselib/digest/Sha256.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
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

bool ReadKeyFile(const std::string& path, std::string& key)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    std::array<char, KeySize + 1> buffer{};
    ssize_t total = 0;
    for (ssize_t got; (got = ::read(descriptor, buffer.data() + total, buffer.size() - total)) > 0;)
        total += got;
    ::close(descriptor);
    if (total != static_cast<ssize_t>(KeySize))
        return false;
    key.assign(buffer.data(), KeySize);
    return true;
}

// Writes a new key to a file private from its creation and puts it in place, never over a key there (VFileReplacement),
// so that of two programs making the key at once one wins and both use its key. The empty text, or why no key was
// placed.
std::wstring MakeKeyFile(const std::string& path)
{
    std::string key(KeySize, '\0');
    if (::getrandom(key.data(), key.size(), 0) != static_cast<ssize_t>(key.size()))
        return L"Не удалось получить случайные байты ключа: " + StringToWString(std::strerror(errno));
    VFileReplacement making(std::filesystem::path(path), VReplacementRules{.neverOver = true, .newFileMode = 0600});
    if (making.Failed())
        return making.Refusal();
    if (::write(making.Descriptor(), key.data(), key.size()) != static_cast<ssize_t>(key.size()))
        return L"Не удалось записать файл " + StringToWString(making.Beside().string()) + L": " +
               StringToWString(std::strerror(errno));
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
    if (ReadKeyFile(path, userKey) || !create)
        return userKey;
    const std::wstring refusal = MakeKeyFile(path);
    if (refusal.empty() && ReadKeyFile(path, userKey))
        return userKey;
    if (why)
        *why = !refusal.empty() ? refusal : L"Не удалось прочитать файл ключа " + StringToWString(path);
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

std::optional<std::wstring> OpenOptionSecret(const std::wstring& optionKey, const std::wstring& stored)
{
    if (!IsSealedOptionSecret(stored))
        return std::nullopt;
    std::string sealed;
    try
    {
        sealed = Base64Decode(WStringToUtf8(stored.substr(std::wstring(SealedPrefix).size())));
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
    const std::string key = UserKey(false);
    if (key.empty() || sealed.size() < NonceSize)
        return std::nullopt;
    const std::string nonce = sealed.substr(0, NonceSize);
    const std::string plain = ApplyKeystream(DeriveKey(key, "cipher"), nonce, sealed.substr(NonceSize));
    if (!DigestsEqual(SyntheticNonce(key, optionKey, plain), nonce))
        return std::nullopt;
    return Utf8ToWString(plain);
}
