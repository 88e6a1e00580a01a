#pragma once

// The image server of joint-bar pictures, named by the text developer option RA_IMAGE_SERVER of ".kespdebug": the
// program names it in its log when a ride starts and logs each joint-bar picture it would ask for; no request is
// sent to any server.

#include <cstdint>
#include <string>

class RA_IMAGE_SERVER
{
public:
    // The process-wide value, read from ".kespdebug" of the configuration folder once, on first use.
    static const RA_IMAGE_SERVER& Instance();
    // The first blank-separated word after "=" of the option's line in the file; empty without the file or the line.
    explicit RA_IMAGE_SERVER(const std::string& path);

    const std::wstring& GetValue() const { return value; }

private:
    std::wstring value;
};

// The value of RA_IMAGE_SERVER; when it is not empty, the program log gets "Адрес сервера изображений: <value>" at
// info level.
std::wstring LogImageServerAddress();
// With an address and a coordinate other than 0: "Запрос изображения накладки: системная координата <coordinate>;
// сторона <лев.|прав.|неопр.>" at debug level, for the side -1, 1 or any other.
void LogJointImageRequest(const std::wstring& address, std::uint32_t systemCoord, std::int32_t side);
