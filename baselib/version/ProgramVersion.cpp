#include "baselib/version/ProgramVersion.h"

#include <boost/format.hpp>

#include "baselib/strlib/Strings.h"

// The build constants come from the build (baselib/version/CMakeLists.txt).
#if !defined(TG_VERSION) || !defined(TG_REVISION) || !defined(TG_SUFFIX) || !defined(TG_BUILD_DATE) ||                 \
    !defined(TG_BRANCH)
#error "the build constants of the program version are not defined"
#endif

std::string GetProgramVersionNarrow()
{
    return boost::str(boost::format("%1%.%2%%3%") % TG_VERSION % TG_REVISION % TG_SUFFIX);
}

std::wstring GetProgramVersion()
{
    return StringToWString(GetProgramVersionNarrow());
}

std::wstring GetProgramVersionAndDate()
{
    return StringToWString(boost::str(boost::format("%1%[%2%]") % TG_VERSION % TG_BUILD_DATE));
}

std::wstring GetProgramBranch()
{
    return StringToWString(TG_BRANCH);
}
