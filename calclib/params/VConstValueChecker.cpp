#include "calclib/params/VConstValueChecker.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"

template <class T> void VConstChecker<T>::Take(const T& next, bool nextCorrupt)
{
    prevValue = value;
    value = next;
    inCorrupt = nextCorrupt;
    corrupt = nextCorrupt;
    // A NaN never equals anything, so it always restarts the count.
    repeatCount = prevValue == value ? repeatCount + 1 : 0;
}

template <class T> void VConstChecker<T>::MarkIfStuck(std::int32_t limit)
{
    // The limit is widened with its sign: a negative limit is larger than any count.
    const auto widened = static_cast<std::uint64_t>(static_cast<std::int64_t>(limit));
    if (repeatCount <= widened)
        return;
    corrupt = true;
    if (repeatCount == widened + 1)
    {
        VLogStream(LogLevelWarn) << L"Параметр " << GetParameterDisplayName(paramCode)
                                 << L" помечен как сбойный: константа";
    }
}

template <class T> void VConstChecker<T>::Check(const T& next, bool nextCorrupt)
{
    Take(next, nextCorrupt);
    if (paramCode == 0)
        return;
    // Read from .kespdebug once per process, on the first check of a coded slot.
    MarkIfStuck(CONST_PARAM_ERROR::Instance().GetValue());
}

template <class T> void VConstChecker<T>::Check(const T& next, bool nextCorrupt, std::int32_t limit)
{
    Take(next, nextCorrupt);
    if (paramCode != 0)
        MarkIfStuck(limit);
}

template struct VConstChecker<float>;
template struct VConstChecker<std::int32_t>;
template struct VConstChecker<double>;
