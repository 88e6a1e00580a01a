/*
 * Works out what the records derive from their stored fields, such as a switch's extent, a zero
 * line's type or a curve's angle, and turns integer kinds into display texts. For a switch, the
 * cross mark selects a row of the length table and DeriveGeometry builds the range from it; the
 * constructor and CompleteAfterTagRead both end there, so the range follows the point o and the
 * mark. The curve methods walk neighbouring labels, and GetAngle relies on the coordinate order
 * that CheckLabels tests.
 */
#include "calclib/aprinfo/records/VAprinfoRecords.h"

#include "calclib/aprinfo/records/VAprinfoCurves.h"
#include "calclib/aprinfo/records/VAprinfoKmRecord.h"

#include <array>
#include <cmath>

namespace
{

struct VSwitchMarkLengths
{
    const wchar_t* mark;
    double rear;
    double pointsToFrog;
    double front;
};

// Lengths in metres by cross mark; searched in this order, the first exact match wins.
const std::array<VSwitchMarkLengths, 15>& SwitchMarkTable()
{
    static const std::array<VSwitchMarkLengths, 15> table{{
        {L"1/5", 1.385, 13.741, 0.704},
        {L"1/6", 1.38, 15.426, 0.737},
        {L"1/7", 1.735, 18.98, 1.712},
        {L"1/9", 2.2, 25.185, 2.359},
        {L"1/11", 2.55, 28.048, 2.765},
        {L"1/11п", 8.83, 28.048, 2.765},
        {L"1/18", 4.428, 49.264, 3.836},
        {L"1/18п", 8.72, 49.258, 3.836},
        {L"проект 2870", 8.57, 49.258, 3.832},
        {L"1/22", 5.06, 60.446, 5.034},
        {L"1/22п", 7.8, 69.91, 2.165},
        {L"Дв.перекр.", 10, 27, 10},
        {L"Гл.пер.2/6", 10, 0, 10},
        {L"Гл.пер.2/9", 10, 0, 10},
        {L"Гл.пер.2/11", 10, 0, 10},
    }};
    return table;
}

} // namespace

double GetSwitchMarkLength(const std::wstring& crossMark, VSwitchPart part)
{
    VSwitchMarkLengths lengths{L"", 2.5, 25, 2.5};
    for (const VSwitchMarkLengths& row : SwitchMarkTable())
    {
        // The whole text has to match, so "1/11" and "1/11п" select different rows and a stray
        // space leads to the default lengths.
        if (crossMark == row.mark)
        {
            lengths = row;
            break;
        }
    }
    switch (part)
    {
    case VSwitchPart::Front:
        return lengths.front;
    case VSwitchPart::PointsToFrog:
        return lengths.pointsToFrog;
    case VSwitchPart::Rear:
        return lengths.rear;
    default:
        // For "1/9" the whole is 2.359 + 25.185 + 2.2 = 29.744.
        return lengths.front + lengths.pointsToFrog + lengths.rear;
    }
}

VAprinfoSwitchRecord::VAprinfoSwitchRecord(std::int32_t dir, std::int32_t side, double o, const std::wstring& num,
                                           const std::wstring& cross_mark, std::uint32_t uid)
    : dir(dir), side(side), o(o), x(o), num(num), cross_mark(cross_mark), uid(uid)
{
    isThere = 1;
    DeriveGeometry();
}

// x has to be settled first, because its side of o decides which way front and rear extend. With
// dir 1, o 1000 and mark "1/9", x is 1025.185, front 997.641 and rear 1027.385; with dir -1 the
// layout is mirrored. The smaller of front and rear becomes base, so base never exceeds end.
void VAprinfoSwitchRecord::DeriveGeometry()
{
    const double pointsToFrog = GetSwitchMarkLength(cross_mark, VSwitchPart::PointsToFrog);
    if (dir == 1)
        x = o + pointsToFrog;
    else if (dir == -1)
        x = o - pointsToFrog;
    front = o + GetSwitchMarkLength(cross_mark, VSwitchPart::Front) * (o - x >= 0 ? 1 : -1);
    rear = x + GetSwitchMarkLength(cross_mark, VSwitchPart::Rear) * (x - o >= 0 ? 1 : -1);
    if (rear < front)
    {
        base = rear;
        end = front;
    }
    else if (front < rear)
    {
        base = front;
        end = rear;
    }
    else
    {
        base = end = front;
    }
}

std::wstring VAprinfoDistRecord::GetFullName() const
{
    std::wstring text;
    text.reserve(distType.size() + 1 + pchCode.size());
    AssignFullName(text);
    return text;
}

void VAprinfoDistRecord::AssignFullName(std::wstring& text) const
{
    // assign overwrites the old text but can reuse its capacity, so repeated calls with one string
    // need not allocate.
    text.assign(distType).append(1, L'-').append(pchCode);
}

std::wstring VAprinfoDivisionRecord::GetPchFullName() const
{
    return distType + L"-" + pchCode;
}

std::wstring VAprinfoDivisionRecord::GetText(const std::wstring& separator) const
{
    std::wstring text;
    // The separator goes in only once some text exists, so skipped codes leave no leading or
    // doubled separators.
    const auto append = [&](const std::wstring& part)
    {
        if (!text.empty())
            text += separator;
        text += part;
    };
    if (!pchCode.empty())
        append(distType + L"-" + pchCode);
    if (!pchuCode.empty())
        append(L"ПЧУ-" + pchuCode);
    if (!pdCode.empty())
        append(L"ПД-" + pdCode);
    if (!pdbCode.empty())
        append(L"ПДБ-" + pdbCode);
    return text;
}

bool VAprinfoDivisionRecord::HasNoCodes() const
{
    return pchCode.empty() && pchuCode.empty() && pdCode.empty() && pdbCode.empty();
}

std::wstring VAprinfoChamJointRecord::GetText() const
{
    return ChamJointKindText(value);
}

std::wstring VAprinfoTestrunRecord::GetMachineText() const
{
    return MachineKindText(machine);
}

// The limits are strict: for Plan, a value of exactly 5 already counts as large. Plan values 3 and
// 40 give type 2, 40 and 40.05 give 3, and 40 and -40 give 4.
void VAprinfoZLRecord::SetTypeFromValues(VZeroLineKind kind)
{
    const double limit = kind == VZeroLineKind::Plan ? 5.0 : 10.0;
    const bool baseBelow = std::fabs(value_base) < limit;
    const bool endBelow = std::fabs(value_end) < limit;
    if (baseBelow && endBelow)
        zlType = 1;
    else if (baseBelow != endBelow)
        zlType = 2;
    else
        zlType = (std::fabs(value_base - value_end) < 0.1 && value_base * value_end > 0) ? 3 : 4;
}

// The result is only the share of the difference, without value_base or value_end added. For a
// range 100 to 200 with values 10 and 30, x = 125 gives 5 from Base and 15 from End. The range
// must have a nonzero length, since it is the divisor.
double VAprinfoZLRecord::GetRamp(double x, VRampFrom from) const
{
    const double distance = from == VRampFrom::Base ? x - base : end - x;
    return (value_end - value_base) * distance / (end - base);
}

// An empty result means the labels passed. Parity is tested before order, equal neighbouring
// coordinates are accepted, and a curve without labels passes.
std::wstring VAprinfoBaseCurve::CheckLabels() const
{
    if (label.size() % 2 != 0)
        return L"Нечетное число меток на кривой";
    for (std::size_t i = 1; i < label.size(); ++i)
    {
        if (label[i - 1].coord > label[i].coord)
            return L"Неверный порядок меток на кривой";
    }
    return {};
}

double VAprinfoPlanCurve::GetAngle() const
{
    // A nonzero stored angle takes precedence over the labels; zero means it has to be computed.
    if (std::fabs(angle) > 0)
        return angle;
    double integral = 0;
    for (std::size_t i = 1; i < label.size(); ++i)
    {
        const float sum = label[i - 1].value + label[i].value;
        // Trapezoid between two neighbouring labels. Two marks of 50 (radius 1000) 100 apart add
        // 5000, which makes 0.1 radian or about 5.73 degrees.
        integral += sum * 0.5 * (label[i].coord - label[i - 1].coord);
    }
    // The marks hold 50000 / radius, so the integral over 50000 is the angle in radians.
    return integral / 50000.0 * 57.29577951308232;
}

void VAprinfoPlanCurve::Clear()
{
    base = end = 0;
    isThere = 0;
    orientation = 0;
    latStart = latEnd = longStart = longEnd = 0;
    // Without this reset GetAngle would go on returning the old angle for new labels.
    angle = 0;
    id = -1;
    label.clear();
    radius.clear();
}

void VAprinfoLevelCurve::Clear()
{
    base = end = 0;
    isThere = 0;
    label.clear();
    radius.clear();
}

std::wstring MachineKindText(std::int32_t machine)
{
    switch (machine)
    {
    case 1:
        return L"ВПО";
    case 2:
        return L"ВПО или ВПР";
    case 3:
        return L"ВПО + ВПР";
    case 4:
        return L"ВПО + ВПР + ДСП";
    default:
        return {};
    }
}

std::wstring SpalaKindText(std::int32_t kind)
{
    switch (kind)
    {
    case 0:
        return L"ЖБШ";
    case 1:
        return L"ЖБШ до 96";
    case 2:
        return L"Дерево";
    case 3:
        return L"ЖБШ до 2005 (К)";
    default:
        return L"неопр.";
    }
}

std::int32_t SpalaKindToCrosstieTypeId(std::int32_t kind)
{
    switch (kind)
    {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 17;
    // Kind 0 ends here together with unknown kinds, although SpalaKindText gives them different
    // texts.
    default:
        return 2;
    }
}

std::wstring ChamJointKindText(std::int32_t kind)
{
    switch (kind)
    {
    case 1:
        return L"Уравн.стык";
    case 2:
        return L"Уравн.прибор";
    case 3:
        return L"Не указано";
    default:
        return {};
    }
}

// Compares the distances to the whole minutes on either side. 1.51 degrees is 90.6 minutes, nearer
// to 91, so the result is 91/60. floor rounds towards minus infinity, so a tie at -90.5 minutes
// gives -91.
double RoundToMinute(double degrees)
{
    const double minutes = degrees * 60.0;
    const double lower = std::floor(minutes);
    const double upper = lower + 1;
    return (minutes - lower <= upper - minutes ? lower : upper) / 60.0;
}
