/*
 * Hashes four names together with one of five shared words and writes the digest as dashed
 * upper-case pairs. The words are parsed from a settings line on first use and then kept in one
 * process-wide value under a mutex, so later edits of the file go unnoticed. Words set by the
 * caller replace that value at once.
 */
#include "baselib/digest/PacketPassword.h"

#include <cctype>
#include <mutex>
#include <optional>
#include <random>

#include "baselib/digest/Sha256.h"
#include "baselib/settings/VDebugSetting.h"
#include "baselib/strlib/VException.h"

namespace
{
constexpr const char* PacketPasswordWordsKey = "PACKET_PASSWORD_WORDS";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::mutex wordsMutex;
// The process's words once read or set.
std::optional<std::optional<VPacketPasswordWords>> processWords;

// The outer optional tells whether the words were looked up, the inner one whether there are any.
// A lookup that found none is kept too, so the file is not read again.
std::optional<VPacketPasswordWords> ProcessWords()
{
    const std::lock_guard<std::mutex> lock(wordsMutex);
    if (!processWords)
        processWords = ReadPacketPasswordWords(DebugSettingsPath(VDebugFile::Debug));
    return *processWords;
}
} // namespace

std::optional<VPacketPasswordWords> ReadPacketPasswordWords(const std::string& settingsPath)
{
    const std::optional<std::string> line = FindDebugSettingLine(settingsPath, PacketPasswordWordsKey);
    if (!line)
        return std::nullopt;
    VPacketPasswordWords words;
    std::size_t count = 0;
    std::size_t begin = line->find('=') + 1;
    for (;;)
    {
        std::size_t end = line->find(';', begin);
        std::size_t last = end == std::string::npos ? line->size() : end;
        while (begin < last && IsBlank((*line)[begin]))
            ++begin;
        while (last > begin && IsBlank((*line)[last - 1]))
            --last;
        // A sixth word stops here before it could be written past the array, and an empty one, as
        // in "one;two;;four;five", voids the whole list.
        if (count == words.size() || last == begin)
            return std::nullopt;
        words[count++] = line->substr(begin, last - begin);
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    return count == words.size() ? std::optional(words) : std::nullopt;
}

bool HasPacketPasswordWords()
{
    return ProcessWords().has_value();
}

VPacketPasswordWords PacketPasswordWords()
{
    const std::optional<VPacketPasswordWords> words = ProcessWords();
    if (!words)
        LOCATION_ERROR(NoPacketPasswordWordsText);
    return *words;
}

void SetPacketPasswordWords(const std::optional<VPacketPasswordWords>& words)
{
    const std::lock_guard<std::mutex> lock(wordsMutex);
    // An empty argument still fills the outer optional, so ProcessWords then reports no words
    // instead of reading the file.
    processWords = words;
}

std::string BuildPasswordFromNames(const std::string& a, const std::string& b, const std::string& c,
                                   const std::string& d, const VPacketPasswordWords& words)
{
    // The word is drawn from the system's random source: a time seed would let anyone who knows the
    // packet's date narrow the choice down to one word.
    std::random_device random;
    // Both bounds are inclusive: indices 0 to 4.
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    const std::string& word = words[pick(random)];

    // The parts are joined without separators, so a receiver must join them in this same order.
    std::string digest = Sha256Hex(a + b + c + d + word);
    std::string password;
    password.reserve(95);
    for (std::size_t i = 0; i < digest.size(); i += 2)
    {
        if (i > 0)
            password += '-';
        password += static_cast<char>(std::toupper(static_cast<unsigned char>(digest[i])));
        password += static_cast<char>(std::toupper(static_cast<unsigned char>(digest[i + 1])));
    }
    return password;
}
