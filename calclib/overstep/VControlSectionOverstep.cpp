/*
 * Condenses the valid points of a check section into one rounded mean or deviation and judges it
 * against the section's nominal value. The constructor picks the statistic from the type code,
 * scales it, looks up the nominal and writes the verdict into the comment. IsWithinNorm works the
 * verdict out anew from the stored value, norm and code whenever it is asked, and the status text
 * and severity class both rest on it. Value, length, speeds and note texts are empty, so the
 * reader sees the verdict through the type text.
 */
#include "calclib/overstep/VControlSectionOverstep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"

namespace
{
bool IsIn(std::int32_t code, std::initializer_list<std::int32_t> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool IsCantingValueType(std::int32_t code)
{
    return code >= 10051 && code <= 10054;
}

bool IsYesOption(const wchar_t* key)
{
    return VDetectOptions::Instance().GetVar(key).ValueIs(L"Да");
}

// The per-cent test: within when the deviation from the norm, in per cent of the norm, is at most the limit;
// a norm of 0 takes no percentage.
bool WithinPercent(double value, double norm, double limit)
{
    const std::optional<double> percent = PercentDifference(norm, value);
    return !percent || *percent <= limit;
}
} // namespace

// Each triple is section type, mean code, deviation code. Section types and type codes are
// separate numberings that overlap: 29 is a mean code in the first row and a section type in the
// sixth.
std::vector<VControlSectionKind> MakeControlSectionKinds()
{
    return {{31, 29, 44},         {31, 10036, 10037}, {31, 10016, 10019}, {31, 10017, 10020}, {31, 10018, 10021},
            {29, 30, 45},         {68, 10051, 10053}, {69, 10052, 10054}, {72, 10047, 10049}, {73, 10048, 10050},
            {46, 10055, 10070},   {47, 10056, 10071}, {70, 10057, 10072}, {71, 10058, 10073}, {228, 10066, 10068},
            {229, 10067, 10069}, {137, 10074, 10075}};
}

bool IsControlSectionMeanType(std::int32_t typeCode)
{
    return IsIn(typeCode, {29, 30, 10016, 10017, 10018, 10036, 10043, 10044, 10047, 10048, 10051, 10052, 10055,
                           10056, 10057, 10058, 10066, 10067, 10074});
}

// Section types that share nominal values share an index, for example 46 and 70 both give 4,
// though they have type codes of their own. A section type added to MakeControlSectionKinds needs
// a case here too, or constructing its overstep throws.
std::int32_t ControlSectionKindIndex(std::int32_t sectionType)
{
    switch (sectionType)
    {
    case 29:
        return 0;
    case 31:
    case 32:
    case 33:
    case 65:
    case 239:
        return 1;
    case 68:
        return 2;
    case 69:
        return 3;
    case 46:
    case 70:
        return 4;
    case 47:
    case 71:
        return 5;
    case 72:
        return 6;
    case 73:
        return 7;
    case 228:
        return 8;
    case 229:
        return 9;
    case 137:
        return 10;
    default:
        throw VSimpleException(L"имя типа контрольной секции", std::to_wstring(sectionType));
    }
}

VControlSectionOverstep::VControlSectionOverstep(const VPointSequence& points, const VOverstepSituation& situation,
                                                 std::int32_t typeCode, std::int32_t sectionType)
{
    // Comes first because maxValue, minValue and coord are read below without being set here. The
    // points must not be empty, since front() and back() are taken further down.
    PlaceOnPoints(points, situation);
    kind = static_cast<std::uint32_t>(typeCode);
    maxValue = RoundToDigits(maxValue, 1);
    minValue = RoundToDigits(minValue, 1);
    const bool mean = IsControlSectionMeanType(typeCode);
    hasValidPoints = std::any_of(points.begin(), points.end(), [](const VPoint& p) { return p.corrupt == 0; });
    // With corrupt points alone neither function is called and the statistic stays 0;
    // hasValidPoints then keeps that 0 from being judged as a measurement.
    const double statistic =
        !hasValidPoints ? 0.0 : mean ? PointDequeMeanValid(points) : PointDequeRmsValid(points);
    // Codes 10051 to 10054 are divided by 100, so 512 becomes 5.12. Codes 10055 to 10058 are
    // rounded before 72.5 is added, so 1.24 becomes 1.2 and then 73.7; their deviation codes 10070
    // to 10073 get no offset.
    if (IsCantingValueType(typeCode))
        value = RoundToDigits(statistic / 100, 2);
    else if (typeCode >= 10055 && typeCode <= 10058)
        value = RoundToDigits(statistic, 1) + 72.5;
    else
        value = RoundToDigits(statistic, 1);
    const std::int32_t kindIndex = ControlSectionKindIndex(sectionType);
    const double nominal = situation.GetCheckSectionNominal(RoundHalfUp(coord), kindIndex, !mean);
    // Rounded to as many decimals as the value above, so that both sides of the comparison have
    // the same precision.
    norma = static_cast<float>(RoundToDigits(nominal, IsCantingValueType(typeCode) ? 2 : 1));
    length = std::max(1.0, RoundHalfUp(std::fabs(points.back().coord - points.front().coord)));
    degree = 0;
    speeds = restrictionSpeeds = VSpeeds();
    AttachSituation(situation);
    // The verdict reads kind, value, norma and hasValidPoints, so all four must be set by now.
    AddComment(GetNormStatusText());
    if (IsYesOption(L"SHOW_CONTROL_SECTION_VALUES"))
        AddComment((OverstepFormat(L"(%1%/%2%)") % value % norma).str());
}

bool VControlSectionOverstep::IsWithinNorm() const
{
    // Without this exit the placeholder value 0 would fail against a nominal far from 0.
    if (!hasValidPoints)
        return true;
    const double v = value;
    const double n = norma;
    const std::int32_t code = GetTypeCode();
    if (IsIn(code, {29, 10016, 10017, 10018, 10036}))
        return std::fabs(v - n) <= 1;
    // The tolerance grows with the nominal: for 50 it is 50 * 0.04 + 2 = 4, so 46 to 54 pass.
    if (code == 30)
        return std::fabs(v - n) <= std::fabs(n) * 0.04 + 2;
    if (IsIn(code, {44, 10019, 10020, 10021, 10037, 10049, 10050, 10061, 10062, 10068, 10069, 10053, 10054}))
        return WithinPercent(v, n, 15);
    if (code == 45)
        return WithinPercent(v, n, 25);
    // For 10051 and 10052 the value has already been divided by 100, so a tolerance of 1 here
    // equals 100 in the raw statistic.
    if (IsIn(code, {10043, 10044, 10047, 10048, 10051, 10052}) || (code >= 10055 && code <= 10060))
        return std::fabs(v - n) <= 1;
    if (code == 10066 || code == 10067)
        return std::fabs(v - n) <= 20;
    if (code == 10074)
        return std::fabs(v - n) <= 10;
    // Codes without a rule above, such as 10070 to 10073 and 10075, count as within the norm.
    return true;
}

std::wstring VControlSectionOverstep::GetNormStatusText() const
{
    return IsWithinNorm() ? L"в норме!" : L"не в норме!";
}

// The degree is 0 for every check section, so the class is derived from the verdict instead.
int VControlSectionOverstep::GetSeverityClass() const
{
    return IsWithinNorm() ? 3 : 4;
}

int VControlSectionOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_CONTROL_SECTION;
}

std::wstring VControlSectionOverstep::GetTypeText() const
{
    return (OverstepFormat(L"%1% %2%") % VBasicOverstep::GetTypeText() % GetCommentText()).str();
}

std::wstring VControlSectionOverstep::GetValueText() const
{
    return std::wstring();
}

std::wstring VControlSectionOverstep::GetLengthText() const
{
    return std::wstring();
}

std::wstring VControlSectionOverstep::GetRestrictionSpeedsText() const
{
    return std::wstring();
}

std::wstring VControlSectionOverstep::GetNoteText() const
{
    return std::wstring();
}

// Means 29 and 30 are shown unconditionally, deviations 44 and 45 when the option is on; the
// remaining codes stay hidden.
bool VControlSectionOverstep::IsShown() const
{
    const std::int32_t code = GetTypeCode();
    if (code == 29 || code == 30)
        return true;
    return (code == 44 || code == 45) && IsYesOption(L"SHOW_CONTROL_SECTION_SKO");
}

bool VControlSectionOverstep::IsShownInReport() const
{
    return false;
}
