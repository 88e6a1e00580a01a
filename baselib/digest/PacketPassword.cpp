#include "baselib/digest/PacketPassword.h"

#include <cctype>
#include <random>

#include "baselib/digest/Sha256.h"

const VPacketPasswordWords& DefaultPacketPasswordWords()
{
    static const VPacketPasswordWords words{"TrackGeometry", "RailDiagnostics", "SdmiPacket", "EkasuiExport",
                                            "MeasuringCar"};
    return words;
}

std::string BuildPasswordFromNames(const std::string& a, const std::string& b, const std::string& c,
                                   const std::string& d, const VPacketPasswordWords& words)
{
    // The word is drawn from the system's random source: a time seed would let anyone who knows the
    // packet's date narrow the choice down to one word.
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    const std::string& word = words[pick(random)];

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
