#pragma once

// The decoding-mode options (instruction, evaluation switches, sheets, data sources, measurement channels), kept in
// the option file ".detectoptions" and, for each ride, in the ride file's OPTIONS block.

#include "baselib/singleton/VSingleton.h"
#include "calclib/options/VOptionSet.h"

class VDetectOptions : public VOptionSet, public VSingleton<VDetectOptions>
{
public:
    static constexpr const char* SingletonClassName = "VDetectOptions";
    // The name of the set's option file in the settings folder.
    static constexpr const wchar_t* OptionFileName = L".detectoptions";

    // The defaults of the table only; no file.
    VDetectOptions();
    // The defaults, then the values the file names; the file becomes the set's own.
    explicit VDetectOptions(const std::wstring& file);
    VDetectOptions(const VDetectOptions&) = default;
    VDetectOptions& operator=(const VDetectOptions&) = default;
    // Writes the set to its file when it has one and the file differs; a failure goes to the log.
    ~VDetectOptions();

    void SetDefaults();

    bool IsInstruction436() const;
    bool IsInstructionCP617() const;

    // Measurement channels: true when the channel's switch is "Да".
    bool UseButtStrapLeft() const;
    bool UseButtStrapRight() const;
    bool UseCurv() const;
    bool UseLevel() const;
    bool UseMagZazorLeft() const;
    bool UseMagZazorRight() const;
    bool UsePitLeft() const;
    bool UsePitRight() const;
    bool UseRichLeft() const;
    bool UseRichRight() const;
    bool UseTempLeft() const;
    bool UseTempRight() const;
    bool UseZazorLeft() const;
    bool UseZazorRight() const;

    // Channels chosen by a source option together with their switches.
    bool UseWidth() const;
    bool UseWearLeft() const;
    bool UseWearRight() const;

    // The passport curves of the zero lines.
    bool UsePassport() const;
    bool IsPassportAuto() const;
    bool IsPassportVelta() const;
    bool IsPassportEkasui() const;
    bool IsPassportDI() const;

    // Coordinate correction: on for any value but "Нет".
    bool UseGpsCoordinateCorrection() const;
    bool UseRfidCoordinateCorrection() const;
    // The source of geographic coordinates of the coordinate correction: "GPS" or "БИНС".
    bool CoordinateSourceIs(const wchar_t* source) const { return ValueIs(L"COORDINATES_CORRECTION_SOURCE", source); }

    // The thresholds of the express evaluation on board (EXPRESS_..._THRESHOLD): gauge narrowing and widening, side
    // wear and rail gap, mm. A value that is not a number raises "Некорректное значение %1% параметра %2%".
    float GetExpressNarrowThreshold() const;
    float GetExpressWearThreshold() const;
    float GetExpressWidenThreshold() const;
    float GetExpressZazorThreshold() const;

    // Scales of the ride graph sheets by SCALE.
    double GetSheetScaleX() const;
    double GetSheetScaleFineY() const;
    double GetSheetScaleCoarseY() const;

private:
    bool IsYes(const wchar_t* key) const { return GetVar(key).IsYes(); }
    bool ValueIs(const wchar_t* key, const wchar_t* value) const { return GetVar(key).ValueIs(value); }
    bool UseWear(const wchar_t* workingFaceSwitch, const wchar_t* pprSwitch) const;
    // The scale for "основной", "дополнительный 1" and "дополнительный 2".
    double SheetScale(double main, double extra1, double extra2) const;
};
