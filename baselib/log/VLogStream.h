#pragma once

// A wide string stream with a level that writes itself to the program log as one message when it ends:
//   VLogStream(LogLevelInfo) << L"Открыт файл " << name;
// Floating-point values come out in fixed notation with two decimals unless the writer changes that.

#include <sstream>
#include <string>

class VLogStream : public std::wostringstream
{
public:
    explicit VLogStream(int level);
    ~VLogStream() override;
    VLogStream(const VLogStream&) = delete;
    VLogStream& operator=(const VLogStream&) = delete;

    // A narrow text in the local code page.
    VLogStream& WriteString(const std::string& text);

private:
    int level;
};
