#pragma once

// The range records of the a-priori data: speeds, track distances and divisions, indexed values
// (categories, norms, sleepers, rails), switches, stations, zero lines, norms, traffic, line classes,
// repairs, track-machine runs, check sections and control areas.

#include "baselib/time/VDateTime.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/aprinfo/records/VAprinfoObjectBasis.h"

class VAprinfoSpeedRecord : public VAprinfoBasicRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD08;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicRecord::Fields(a, s);
        a.Field(L"spd", s.spd);
    }

    VSpeeds spd;
};

class VAprinfoTempSpeedRecord : public VAprinfoSpeedRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD17;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoSpeedRecord::Fields(a, s);
        a.Field(L"reason_id", s.reason_id);
        a.Text(L"reason_full", s.reason_full, VFieldForm::BothUnchecked);
        a.Text(L"reason_short", s.reason_short, VFieldForm::BothUnchecked);
        a.Field(L"time_start", s.time_start, VFieldForm::TagsOnly);
        a.Field(L"time_end", s.time_end, VFieldForm::TagsOnly);
    }

    std::int32_t reason_id = 0;
    std::wstring reason_full = L"Не определён";
    std::wstring reason_short = L"НО";
    VDateTime time_start;
    VDateTime time_end;
};

// Track distance (ПЧ) with its node and road.
class VAprinfoDistRecord : public VAprinfoBasicRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD09;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicRecord::Fields(a, s);
        a.Text(L"pchCode", s.pchCode);
        a.Text(L"pchName", s.pchName);
        a.Field(L"nodCode", s.nodCode);
        a.Text(L"nodName", s.nodName);
        a.Field(L"roadCode", s.roadCode);
        a.Text(L"roadName", s.roadName);
        a.Text(L"ekasuiVer", s.ekasuiVer, VFieldForm::TagsOnly);
        a.Text(L"distType", s.distType, VFieldForm::TagsOnly, L"ПЧ");
    }

    // distType, "-" and pchCode, for example "ПЧ-12".
    std::wstring GetFullName() const;
    // GetFullName into the text's own storage, which a caller at every frame keeps.
    void AssignFullName(std::wstring& text) const;

    std::wstring pchCode;
    std::int32_t nodCode = 0;
    std::int32_t roadCode = 0;
    std::wstring pchName;
    std::wstring nodName;
    std::wstring roadName;
    std::wstring ekasuiVer;
    std::wstring distType = L"ПЧ";
};

// Administrative division: the distance and its sub-units ПЧУ, ПД and ПДБ with the names of their heads.
class VAprinfoDivisionRecord : public VAprinfoObjectRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD0A;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectRecord::Fields(a, s);
        a.Text(L"pchCode", s.pchCode);
        a.Text(L"pchName", s.pchName);
        a.Text(L"pchFio", s.pchFio);
        a.Text(L"pchuCode", s.pchuCode);
        a.Text(L"pchuFio", s.pchuFio);
        a.Text(L"pdCode", s.pdCode);
        a.Text(L"pdFio", s.pdFio);
        a.Text(L"pdbCode", s.pdbCode);
        a.Text(L"pdbFio", s.pdbFio);
        a.Text(L"distType", s.distType, VFieldForm::TagsOnly, L"ПЧ");
    }

    std::wstring GetPchFullName() const;
    // The present codes ("ПЧ-12", "ПЧУ-1", "ПД-3", "ПДБ-7") joined by the separator.
    std::wstring GetText(const std::wstring& separator) const;
    bool HasNoCodes() const;

    std::wstring distType = L"ПЧ";
    std::wstring pchCode;
    std::wstring pchName;
    std::wstring pchFio;
    std::wstring pchuCode;
    std::wstring pchuFio;
    std::wstring pdCode;
    std::wstring pdFio;
    std::wstring pdbCode;
    std::wstring pdbFio;
};

// One integer value over the range.
class VAprinfoIndexRecord : public VAprinfoBasicRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD03;
    VAPRINFO_RECORD_SLOTS
    bool IsThere() const override { return value == 1; }

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicRecord::Fields(a, s);
        a.Field(L"value", s.value);
    }

    std::int32_t value = 0;
};

// Sleeper kind in value (SpalaKindText) and the database's crosstie type id, which the binary form lacks.
class VAprinfoSpalaRecord : public VAprinfoIndexRecord
{
public:
    VAPRINFO_RECORD_SLOTS
    bool IsThere() const override { return true; }

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoIndexRecord::Fields(a, s);
        a.Field(L"value_original", s.value_original, VFieldForm::TagsOnly);
    }

    std::int32_t value_original = 0;
};

// Equalising joint or device; the kind is value.
class VAprinfoChamJointRecord : public VAprinfoIndexRecord
{
public:
    VAPRINFO_RECORD_SLOTS

    std::wstring GetText() const;
};

class VAprinfoIndexDescrRecord : public VAprinfoIndexRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD04;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoIndexRecord::Fields(a, s);
        a.Text(L"descr", s.descr);
    }

    std::wstring descr;
};

// Rail section.
class VAprinfoRailRecord : public VAprinfoIndexDescrRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD06;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoIndexDescrRecord::Fields(a, s);
        a.Field(L"head", s.head);
    }

    std::int32_t head = 0;
};

class VAprinfoObjectDescrRecord : public VAprinfoObjectRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD05;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectRecord::Fields(a, s);
        a.Text(L"descr", s.descr);
    }

    std::wstring descr;
};

// Which length of a switch GetSwitchMarkLength gives.
enum class VSwitchPart
{
    Front = 1,        // before the point o, away from x
    PointsToFrog = 2, // from o to x
    Rear = 3,         // beyond x
    Whole = 0         // the sum of the three
};

// Length in metres of a part of a switch of the cross mark; marks outside the table get 2.5, 25 and 2.5.
double GetSwitchMarkLength(const std::wstring& crossMark, VSwitchPart part);

class VAprinfoSwitchRecord : public VAprinfoObjectRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD20;
    // Written by older versions, without the uid.
    static constexpr std::uint32_t OLD_CLASS_ID = 0xABECBD0D;
    static constexpr std::uint32_t NO_UID = 0xFFFFFFFF;
    VAPRINFO_RECORD_SLOTS
    bool IsValid() const override { return classId == CLASS_ID || classId == OLD_CLASS_ID; }

    VAprinfoSwitchRecord() = default;
    // Present switch at the point o; x, front, rear and the range follow from dir and the cross mark.
    VAprinfoSwitchRecord(std::int32_t dir, std::int32_t side, double o, const std::wstring& num,
                         const std::wstring& cross_mark, std::uint32_t uid);

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectRecord::Fields(a, s);
        a.Field(L"dir", s.dir);
        a.Field(L"side", s.side);
        a.Field(L"o", s.o);
        a.Field(L"x", s.x);
        a.Text(L"num", s.num);
        a.Text(L"cross_mark", s.cross_mark);
        if constexpr (A::ReadsBinary)
        {
            if (s.classId == OLD_CLASS_ID)
            {
                s.uid = NO_UID;
                return;
            }
        }
        a.Field(L"uid", s.uid);
    }

    // The tag form's range is not trusted: it follows from the switch point and the mark.
    void CompleteAfterTagRead() { DeriveGeometry(); }

    std::int32_t dir = 0;
    std::int32_t side = 0;
    double o = 0; // the point the switch is given at
    double x = 0; // the other reference point
    std::wstring num;
    std::wstring cross_mark;
    std::uint32_t uid = 0;
    double front = 0; // in memory only
    double rear = 0;  // in memory only

private:
    // x from o when dir is 1 or -1 (else x stays), then front, rear, base and end.
    void DeriveGeometry();
};

// Station or separation point.
class VAprinfoPntRecord : public VAprinfoObjectRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD0C;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectRecord::Fields(a, s);
        a.Text(L"name", s.name);
        a.Text(L"nameReverse", s.nameReverse);
        a.Field(L"axis", s.axis);
        a.Field(L"code", s.code);
    }

    std::wstring name;
    std::wstring nameReverse;
    double axis = 0; // absolute coordinate of the station's axis
    std::int32_t code = 0;
};

// Zero-line section with its values at base and at end.
class VAprinfoZLRecord : public VAprinfoBasicRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD11;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicRecord::Fields(a, s);
        a.Field(L"zlType", s.zlType);
        a.Field(L"value_base", s.value_base);
        a.Field(L"value_end", s.value_end);
    }

    enum class VZeroLineKind
    {
        Plan, // threshold 5
        Level // threshold 10
    };
    // 1 both values small, 2 one of them, 3 both large and alike, 4 otherwise.
    void SetTypeFromValues(VZeroLineKind kind);
    enum class VRampFrom
    {
        Base,
        End
    };
    // The linear ramp of the value difference at x, measured from base or from end; x is not clamped.
    double GetRamp(double x, VRampFrom from) const;

    std::int32_t zlType = 0;
    double value_base = 0;
    double value_end = 0;
};

// Norm section: radius, gauge and wear at both ends.
class VAprinfoWidthRecord : public VAprinfoBasicRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD12;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicRecord::Fields(a, s);
        a.Field(L"zlType", s.zlType);
        a.Field(L"Radius", s.Radius);
        a.Field(L"width_begin", s.width_begin);
        a.Field(L"width_end", s.width_end);
        a.Field(L"wear_begin", s.wear_begin);
        a.Field(L"wear_end", s.wear_end);
    }

    std::int32_t zlType = 0;
    float Radius = 0;
    float width_begin = 0;
    float width_end = 0;
    float wear_begin = 0;
    float wear_end = 0;
};

class VAprinfoTrafficRecord : public VAprinfoBasicRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD16;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicRecord::Fields(a, s);
        a.Field(L"traffic", s.traffic);
    }

    double traffic = 0;
};

class VAprinfoLineClassRecord : public VAprinfoBasicRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD21;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicRecord::Fields(a, s);
        a.Field(L"value_line_class", s.value_line_class);
        a.Text(L"descr_line_class", s.descr_line_class);
        a.Field(L"value_line_spec", s.value_line_spec);
        a.Text(L"descr_line_spec", s.descr_line_spec);
        a.Text(L"descr_line_spec_short", s.descr_line_spec_short);
    }

    std::int32_t value_line_class = 0;
    std::int32_t value_line_spec = 0;
    std::wstring descr_line_class;
    std::wstring descr_line_spec;
    std::wstring descr_line_spec_short;
};

class VAprinfoRepairRecord : public VAprinfoObjectRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD14;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectRecord::Fields(a, s);
        a.Field(L"start_date", s.start_date);
        a.Field(L"end_date", s.end_date);
        a.Field(L"type_id", s.type_id);
        a.Text(L"type_descr", s.type_descr);
    }

    VDateTime start_date;
    VDateTime end_date;
    std::int32_t type_id = 0;
    std::wstring type_descr;
};

// Track-machine run with the speeds set for it.
class VAprinfoTestrunRecord : public VAprinfoObjectRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD15;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectRecord::Fields(a, s);
        a.Field(L"machine", s.machine);
        a.Field(L"date_start", s.date_start);
        a.Field(L"date_end", s.date_end);
        a.Field(L"spd", s.spd);
    }

    std::wstring GetMachineText() const;

    std::int32_t machine = 0;
    VDateTime date_start;
    VDateTime date_end;
    VSpeeds spd;
};

// Check section: mean and standard deviation of gauge and of cross level.
class VAprinfoCheckSectionRecord : public VAprinfoObjectRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD13;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectRecord::Fields(a, s);
        a.Field(L"mo_width", s.mo_width);
        a.Field(L"sko_width", s.sko_width);
        a.Field(L"mo_level", s.mo_level);
        a.Field(L"sko_level", s.sko_level);
    }

    float mo_width = 0;
    float sko_width = 0;
    float mo_level = 0;
    float sko_level = 0;
};

// Control area: mean and standard deviation of one quantity.
class VAprinfoControlAreaRecord : public VAprinfoObjectRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD22;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectRecord::Fields(a, s);
        a.Field(L"mo", s.mo);
        a.Field(L"sko", s.sko);
    }

    float mo = 0;
    float sko = 0;
};

// Texts of the enumerations the records carry.
std::wstring MachineKindText(std::int32_t machine);
std::wstring SpalaKindText(std::int32_t kind);
std::int32_t SpalaKindToCrosstieTypeId(std::int32_t kind);
std::wstring ChamJointKindText(std::int32_t kind);
// The multiple of 1/60 degree nearest to the value; of two equally near, the lower.
double RoundToMinute(double degrees);
