#include "baselib/log/VLogStream.h"

#include <iomanip>

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"

VLogStream::VLogStream(int level) : level(level)
{
    *this << std::fixed << std::setprecision(2);
}

VLogStream::~VLogStream()
{
    try
    {
        VProgramLog::Instance().Write(VLogRecord(str(), level));
    }
    catch (...)
    {
        // A log that cannot take the message must not end the program from a destructor.
    }
}

VLogStream& VLogStream::WriteString(const std::string& text)
{
    *this << StringToWString(text);
    return *this;
}
