#pragma once

// Shared helpers of the situation tests: the detection options in force and a passport made in memory.

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"

#include <string>

// Sets one detection option for a test and restores its default afterwards; the options count as installed.
class VScopedDetectOption
{
public:
    VScopedDetectOption(const wchar_t* key, const wchar_t* value) : key(key)
    {
        VDetectOptions::SetInitialized();
        VDetectOptions::Instance().GetVar(key).SetValue(value);
    }
    ~VScopedDetectOption() { VDetectOptions::Instance().GetVar(key).ResetToDefault(); }
    VScopedDetectOption(const VScopedDetectOption&) = delete;
    VScopedDetectOption& operator=(const VScopedDetectOption&) = delete;

private:
    std::wstring key;
};

inline void InstallDefaultDetectOptions()
{
    VDetectOptions::SetInitialized();
}

// The standard synthetic passport: km 100 to 109 (km 104 1100 m long), a right curve of R 800 at 2000 m and a
// left one of R 600 at 6300 m, speeds 120/80 then 100/70 from 5000 m, a switch at 8200 m.
inline VAprinfo StandardPassport()
{
    VAprinfo aprinfo;
    testkit::VSyntheticRide().FillAprinfo(aprinfo);
    return aprinfo;
}

// A passport of one way without records beyond the kilometres, [0, 10000) as km 1 to 10.
inline VAprinfo BarePassport()
{
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(1, std::vector<double>(10, 1000.0));
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    return aprinfo;
}

inline VAprinfoSwitchRecord MakeSwitch(double o, std::int32_t dir, std::int32_t side, const std::wstring& mark,
                                       const std::wstring& num = L"1")
{
    return VAprinfoSwitchRecord(dir, side, o, num, mark, 1);
}
