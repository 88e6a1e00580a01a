/*
 * Answers what the constant tables leave to code: whether an overstep is close to its limit,
 * whether the reports take it, and which score group it falls in. These answers depend on the
 * arguments and the compile-time sets alone, so the functions can be called in any order. The text
 * tables and the locale are objects built at run time and constant afterwards.
 */
#include "calclib/params/SharedConstants.h"

#include "baselib/platform/PlatformLocale.h"

namespace
{

constexpr double RICH_SHORT_MAX_LENGTH = 20.0; // m

bool SpeedIn(const zel::interval<std::int32_t>& speeds, VSpeed speed)
{
    return speed.IsSet() && speeds.contains(speed.GetValue());
}

const zel::interval<double>& FamilyColumn(const VNearLimitRow& row, VNearLimitFamily family, double length)
{
    switch (family)
    {
    case VNearLimitFamily::Pit:
        return row.pit;
    case VNearLimitFamily::Distortion:
        return row.distortion;
    case VNearLimitFamily::Level:
        return row.level;
    case VNearLimitFamily::Rich:
        break;
    }
    // Only the rich family gets here; exactly 20 m still counts as short.
    return length <= RICH_SHORT_MAX_LENGTH ? row.rich_short : row.rich_long;
}

std::locale MakeNoGroupingLocale()
{
    // The locale owns the facet and deletes it with its last copy.
    return std::locale(platform::UserLocale(), new no_th_sep);
}

} // namespace

bool IsNearLimit(VNearLimitFamily family, int degree, double value, double length, const VSpeeds& speeds)
{
    if (degree != 2)
        return false;
    const VSpeed passenger = speeds.GetSpeed(PassengerCategory);
    const VSpeed freight = speeds.GetSpeed(FreightCategory);
    for (const VNearLimitRow& row : NEAR_LIMIT_TABLE)
    {
        // The first row that either speed hits decides alone. Passenger 130 with freight 80 takes
        // the 121 to 140 row, although 80 lies in the next one, so a pit of 15 is close and one of
        // 20 is not.
        if (SpeedIn(row.passenger_speeds, passenger) || SpeedIn(row.freight_speeds, freight))
            return FamilyColumn(row, family, length).contains(value);
    }
    return false;
}

// The instruction can turn the answer: type 4 is taken only under Cdi436, type 19 only under
// another one.
bool IsReportedOverstep(VOverstepTypeCode type, int degree, bool excluded, VInstruction instruction)
{
    if (excluded || degree == 1)
        return false;
    return instruction == VInstruction::Cdi436 ? REPORTED_TYPES_436.contains(type) : REPORTED_TYPES.contains(type);
}

int ScoreGroupOfType(VOverstepTypeCode type)
{
    if (EXTRA_SCORE_TYPES.contains(type))
        return 2;
    if (MAIN_SCORE_TYPES.contains(type) || CURVE_SCORE_TYPES.contains(type))
        return 1;
    return 0;
}

const std::map<int, std::wstring> WAY_MARKER_KIND_NAMES{
    {0, L""}, {1, L"Км"}, {2, L"НК"}, {3, L"КК"}, {4, L"Стр"}, {5, L"RFID"}, {6, L"ГНСС"}, {7, L"ГНСС"}, {8, L"ГНСС"},
};

const std::vector<std::wstring> CURVE_STATUS_TEXTS{
    L"Не оценивалась",
    L"Соответствует паспорту",
    L"Требует выправочных работ",
    L"Не соответствует установленной скорости",
    L"Неизвестный статус модели",
};

const std::wstring& CurveStatusText(int status)
{
    if (status < 0 || static_cast<std::size_t>(status) >= CURVE_STATUS_TEXTS.size())
        return CURVE_STATUS_TEXTS[0];
    return CURVE_STATUS_TEXTS[static_cast<std::size_t>(status)];
}

const std::vector<std::wstring> CURVE_REASON_TEXTS{
    L"Избыточное возвышение",
    L"Не обеспечиваются требования по Анп",
    L"Недостаточное возвышение",
    L"Несовпадение отводов",
    L"Особые условия",
    L"Сложная кривая",
    L"Другое",
};

const std::locale NO_GROUPING_LOCALE = MakeNoGroupingLocale();
