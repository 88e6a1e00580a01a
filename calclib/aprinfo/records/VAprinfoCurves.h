#pragma once

// Point labels (long-rail labels, curve and profile marks, crossings, RFID tags, GNSS marks), long-rail
// sections, and the curves of plan and level with their radius elements.

#include "calclib/aprinfo/records/VAprinfoObjectBasis.h"

class VAprinfoWobLabel : public VAprinfoBasicLabel
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECFC02;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicLabel::Fields(a, s);
        a.Field(L"fixTemp", s.fixTemp);
        a.Field(L"minTemp", s.minTemp);
        a.Field(L"maxTemp", s.maxTemp);
        a.Field(L"startShift", s.startShift);
    }

    std::int32_t fixTemp = 0;
    std::int32_t minTemp = 0;
    std::int32_t maxTemp = 0;
    std::int32_t startShift = 0;
};

// Long-rail section with its labels.
class VAprinfoWobRecord : public VAprinfoObjectRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD0B;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectRecord::Fields(a, s);
        a.Text(L"num", s.num);
        a.Field(L"labels", s.labels);
    }

    std::wstring num;
    std::vector<VAprinfoWobLabel> labels;
};

// Curve mark: value is the curvature, 50000 divided by the radius in metres.
class VAprinfoCrvLabel : public VAprinfoBasicLabel
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECFC03;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicLabel::Fields(a, s);
        a.Field(L"value", s.value);
    }

    float value = 0;
};

// Profile mark; the form of the curve mark under its own class id.
class VAprinfoProfLabel : public VAprinfoCrvLabel
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECFC04;
    VAPRINFO_RECORD_SLOTS
};

// Level crossing.
class VAprinfoCrossing : public VAprinfoBasicLabel
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECFC05;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicLabel::Fields(a, s);
        a.Text(L"name", s.name);
        a.Field(L"side", s.side);
        a.Field(L"len", s.len);
    }

    std::wstring name;
    std::int32_t side = 0;
    double len = 0;
};

class VAprinfoRFID : public VAprinfoBasicLabel
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECFC06;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicLabel::Fields(a, s);
        a.Text(L"name", s.name);
    }

    std::wstring name;
};

// GNSS mark: degrees, degrees, metres.
class VAprinfoGNSSLabel : public VAprinfoBasicLabel
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECFC07;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBasicLabel::Fields(a, s);
        a.Field(L"latitude", s.latitude);
        a.Field(L"longitude", s.longitude);
        a.Field(L"altitude", s.altitude);
    }

    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
};

// Radius element of a plan curve; it has no range of its own.
class VAprinfoPlanRadius : public VAprinfoObjectBasis
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECE701;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectBasis::Fields(a, s);
        a.Field(L"radius", s.radius);
        a.Field(L"width", s.width);
        a.Field(L"wear", s.wear);
        a.Field(L"latStart", s.latStart);
        a.Field(L"latEnd", s.latEnd);
        a.Field(L"longStart", s.longStart);
        a.Field(L"longEnd", s.longEnd);
    }

    double radius = 0;
    double width = 1520.0; // gauge in mm
    double wear = 0;
    double latStart = 0;
    double latEnd = 0;
    double longStart = 0;
    double longEnd = 0;
};

class VAprinfoLevelRadius : public VAprinfoObjectBasis
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECE702;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectBasis::Fields(a, s);
        a.Field(L"level", s.level);
    }

    double level = 0;
};

class VAprinfoBaseCurve : public VAprinfoObjectRecord
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD0E;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoObjectRecord::Fields(a, s);
        a.Field(L"id", s.id);
        a.Field(L"label", s.label);
    }

    // Empty when the marks come in pairs and in order; else the message for the user.
    std::wstring CheckLabels() const;

    std::int64_t id = -1;
    std::vector<VAprinfoCrvLabel> label;
};

class VAprinfoPlanCurve : public VAprinfoBaseCurve
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD0F;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBaseCurve::Fields(a, s);
        a.Field(L"orientation", s.orientation);
        a.Field(L"latStart", s.latStart);
        a.Field(L"latEnd", s.latEnd);
        a.Field(L"longStart", s.longStart);
        a.Field(L"longEnd", s.longEnd);
        a.Field(L"angle", s.angle);
        a.Field(L"radius", s.radius);
    }

    // Turning angle in degrees: the stored angle when it is given, else the integral of the marks.
    double GetAngle() const;
    void Clear();
    // The side of the curve: the sign of the orientation, -1, 0 or 1; a stored orientation may be any number.
    std::int32_t GetSide() const { return (orientation > 0) - (orientation < 0); }

    std::int32_t orientation = 0;
    double latStart = 0;
    double latEnd = 0;
    double longStart = 0;
    double longEnd = 0;
    double angle = 0; // degrees; 0 when not given
    std::vector<VAprinfoPlanRadius> radius;
};

class VAprinfoLevelCurve : public VAprinfoBaseCurve
{
public:
    static constexpr std::uint32_t CLASS_ID = 0xABECBD10;
    VAPRINFO_RECORD_SLOTS

    template <class A, class S> static void Fields(A& a, S& s)
    {
        VAprinfoBaseCurve::Fields(a, s);
        a.Field(L"radius", s.radius);
    }

    // Keeps the id.
    void Clear();

    std::vector<VAprinfoLevelRadius> radius;
};
