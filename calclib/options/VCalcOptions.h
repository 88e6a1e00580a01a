#pragma once

// The calculation and processing options, kept in the option file ".calcoptions".

#include "baselib/singleton/VSingleton.h"
#include "calclib/options/VOptionSet.h"

// Which side of the curve turning-angle threshold a caller asks for.
enum class VCurveAngleBound
{
    Lower, // 10 minutes of arc below MIN_CURVE_ANGLE
    Upper, // 10 minutes of arc above it
};

class VCalcOptions : public VOptionSet, public VSingleton<VCalcOptions>
{
public:
    static constexpr const char* SingletonClassName = "VCalcOptions";
    // The name of the set's option file in the settings folder.
    static constexpr const wchar_t* OptionFileName = L".calcoptions";

    // The defaults of the table only; no file.
    VCalcOptions();
    // The defaults, then the values the file names; the file becomes the set's own.
    explicit VCalcOptions(const std::wstring& file);
    VCalcOptions(const VCalcOptions&) = default;
    VCalcOptions& operator=(const VCalcOptions&) = default;
    // Writes the set to its file when it has one and the file differs; a failure goes to the log.
    ~VCalcOptions();

    void SetDefaults();

    // Largest admissible difference of the gauge width with and without load, mm.
    double GetMaxDiffWidth() const;
    // The curve turning-angle threshold, minutes of arc.
    double GetCurveAngleLimit(VCurveAngleBound bound) const;
};
