/*
 * Replaces the ride in the overstep tests. Tests assign public fields, and the code under test
 * reads them back through the virtual calls of VOverstepSituation or from the overstep itself.
 * Plain fields give the same answer at every coordinate, while interval fields are compared with
 * the place or range asked about. Two mutable fields record what was asked. The instruction is a
 * shared option, so its guard has to outlive the calls that depend on it.
 */
#pragma once

// Fixtures of the overstep tests: a track situation with fixed answers (the ride's situation needs a whole ride
// and its a-priori data; these tests need only its answers at a place), an overstep whose fields a test sets,
// and a guard that sets the instruction in force for one test.

#include <cstdint>
#include <string>

#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepSituation.h"

struct VFixedSituation : VOverstepSituation
{
    VWayCoord wayCoord{12, 345};
    VSpeeds speeds{VSpeed(120), VSpeed(80)};
    VSpeeds tempSpeeds;
    VSpeeds aprioriSpeeds;
    VSpeeds planElementSpeeds;
    std::wstring carNumber = L"ВМ-1";
    std::wstring pchName = L"ПЧ Лиски";
    std::wstring pchText = L"12 ПЧ Лиски";
    std::wstring pchNum = L"12";
    std::wstring directionCode = L"10101";
    std::wstring wayName = L"1";
    bool artificialStructure = false;
    double planRadius = 50000;
    double levelZeroLine = 0;
    VLineEquation planZeroLinePiece = HorizontalLine(0);
    VLineEquation levelZeroLinePiece = HorizontalLine(0);
    std::int32_t curveSide = 0;
    std::wstring pchCode = L"12";
    int rideTimeMonth = 0;
    int rideDateMonth = 0;
    // An interval with left above right is empty. Meets and HasRideMarkNear test for this first,
    // so a default interval is found nowhere.
    zel::interval<double> wobLeft{1, 0};
    zel::interval<double> wobRight{1, 0};
    zel::interval<double> rideMarks{1, 0};
    zel::interval<double> richSwitches{1, 0};
    std::int32_t richSwitchSignedSide = 0;
    double richSwitchPoint = -1e9;
    double widenNorm = 1520;
    double narrowNorm = 1520;
    double curveWear = 0;
    bool concreteSleepers = false;
    zel::interval<double> insulatedJoints{1, 0}; // empty: none
    zel::interval<double> switches{1, 0};
    zel::interval<double> expansionJoints{1, 0};
    zel::interval<double> stockRailPoints{1, 0};
    zel::interval<double> frogPoints{1, 0};
    std::int32_t frogSignedSide = 0;
    std::int32_t wayClass = 0;
    std::int32_t tempReason = 0;
    bool emptyTrain = false;
    std::int32_t direction = 1;
    std::int32_t orientation = -1;
    bool subgrade = false;
    std::uint64_t kmDivision = 7;
    // GetSpeeds, GetPicketSpeeds and GetSpeedsInRange read three separate fields that start out
    // alike at 120/80; a test that changes one leaves the other two as they were.
    VSpeeds picketSpeeds{VSpeed(120), VSpeed(80)};
    std::int32_t railType = 0;
    double planZeroLineRadius = 50000;
    double zeroLineB = 0;
    zel::interval<double> switchZones{1, 0};
    VSpeeds rangeSpeeds{VSpeed(120), VSpeed(80)};
    // The range last given to GetSpeedsInRange, empty until the first call; mutable because the
    // lookups are const.
    mutable zel::interval<double> lastRange{1, 0};

    // Every lookup records the coordinate it was asked about.
    mutable double lastCoord = -1;

    // Overlap with the span widened at both ends, touching included: an object at 100 meets a span
    // ending at 94 with widen 6, but not with widen 5.
    static bool Meets(const zel::interval<double>& objects, const zel::interval<double>& span, double widen)
    {
        // Without the first condition the empty interval {1, 0} would meet a span such as [0, 5],
        // as 1 <= 5 and 0 <= 0.
        return objects.left <= objects.right && objects.left <= span.right + widen &&
               span.left - widen <= objects.right;
    }

    // The comma operator stores the coordinate first and then yields the field.
    VWayCoord GetWayCoord(double c) const override { return lastCoord = c, wayCoord; }
    VSpeeds GetSpeeds(double c) const override { return lastCoord = c, speeds; }
    VSpeeds GetTempSpeeds(double) const override { return tempSpeeds; }
    VSpeeds GetAprioriSpeeds(double) const override { return aprioriSpeeds; }
    VSpeeds GetPlanElementSpeeds(double) const override { return planElementSpeeds; }
    std::wstring GetCarNumber() const override { return carNumber; }
    std::wstring GetPchName(double) const override { return pchName; }
    std::wstring GetPchText(double) const override { return pchText; }
    std::wstring GetPchNum(double) const override { return pchNum; }
    std::wstring GetDirectionCode() const override { return directionCode; }
    std::wstring GetWayName() const override { return wayName; }
    bool IsOnArtificialStructure(double) const override { return artificialStructure; }
    double GetPlanRadius(double) const override { return planRadius; }
    double GetLevelZeroLine(double) const override { return levelZeroLine; }
    VLineEquation GetPlanZeroLinePoint(double) const override { return planZeroLinePiece; }
    VLineEquation GetZeroLineBPoint(double) const override { return levelZeroLinePiece; }
    std::int32_t GetCurveSide(double) const override { return curveSide; }
    std::wstring GetPchCode(double) const override { return pchCode; }
    int GetRideTimeMonth() const override { return rideTimeMonth; }
    int GetRideDateMonth() const override { return rideDateMonth; }
    bool GetWobFlag(double c, std::int32_t s) const override
    {
        // The place is a span of zero length, so both ends of a stretch count. Side -1 reads
        // wobLeft, 1 reads wobRight, and another side gets false.
        const zel::interval<double> at(c, c, true, true);
        return (s == -1 && Meets(wobLeft, at, 0)) || (s == 1 && Meets(wobRight, at, 0));
    }
    bool HasRideMarkNear(double c) const override
    {
        // The bounds are strict here, unlike in Meets: a mark at 100 is near for 80.1 but not for
        // 80.
        return rideMarks.left <= rideMarks.right && rideMarks.left - 20 < c && c < rideMarks.right + 20;
    }
    bool HasSwitchOnSide(const zel::interval<double>& range, std::int32_t s) const override
    {
        // With s = 1 a switch of signed side 1 counts and one of -1 does not; a signed side of 0
        // never counts here.
        return Meets(richSwitches, range, 0) && richSwitchSignedSide != 0 && richSwitchSignedSide != -s;
    }
    bool HasSwitchOffSide(const zel::interval<double>& range, std::int32_t s) const override
    {
        // The exact complement of HasSwitchOnSide once the range meets a switch: one of the two is
        // then true and the other false.
        return Meets(richSwitches, range, 0) && (richSwitchSignedSide == 0 || richSwitchSignedSide == -s);
    }
    bool HasOppositeSwitchPointIn(const zel::interval<double>& range, std::int32_t s) const override
    {
        // The test for s != 0 is needed because the default signed side 0 equals -0 and would
        // match a call without a side.
        return richSwitchSignedSide == -s && s != 0 && range.left <= richSwitchPoint && richSwitchPoint <= range.right;
    }
    double GetWidenNorm(double) const override { return widenNorm; }
    double GetNarrowNorm(double) const override { return narrowNorm; }
    double GetCurveWearAllowance(double) const override { return curveWear; }
    bool HasConcreteSleeperGauge(double) const override { return concreteSleepers; }
    bool HasInsulatedJointNear(const zel::interval<double>& span) const override
    {
        // The margin is 6 here and 10 for expansion joints; the lookups for switches, stock rails
        // and frogs have none.
        return Meets(insulatedJoints, span, 6);
    }
    bool HasSwitchOn(const zel::interval<double>& span) const override { return Meets(switches, span, 0); }
    bool HasExpansionJointNear(const zel::interval<double>& span) const override
    {
        return Meets(expansionJoints, span, 10);
    }
    bool IsInStockRailZone(const zel::interval<double>& range) const override
    {
        return Meets(stockRailPoints, range, 0);
    }
    bool IsInFrogZone(const zel::interval<double>& range, std::int32_t side) const override
    {
        // Side 0 accepts a frog of either side; otherwise the signs have to be opposite, as
        // frogSignedSide 1 for side -1.
        return Meets(frogPoints, range, 0) && (side == 0 || frogSignedSide == -side);
    }
    std::int32_t GetWayClass(double) const override { return wayClass; }
    std::int32_t GetTestRunKind(double) const override
    {
        // Reasons 9 to 12 give kinds 1 to 4, others 0. The same field answers
        // GetTempRestrictionReason, so one assignment changes both.
        return tempReason >= 9 && tempReason <= 12 ? tempReason - 8 : 0;
    }
    std::int32_t GetTempRestrictionReason(double) const override { return tempReason; }
    bool IsEmptyTrainRule(double) const override { return emptyTrain; }
    std::int32_t GetMovementDirection() const override { return direction; }
    std::int32_t GetCarOrientation() const override { return orientation; }
    bool GetSubgradeDeformation(double) const override { return subgrade; }
    std::uint64_t GetKmAndDivisionIndex(double) const override { return kmDivision; }
    VSpeeds GetPicketSpeeds(double) const override { return picketSpeeds; }
    std::int32_t GetRailTypeCode(double) const override { return railType; }
    double GetPlanZeroLineRadius(double) const override { return planZeroLineRadius; }
    double GetZeroLineB(double) const override { return zeroLineB; }
    bool TouchesSwitchZone(const zel::interval<double>& range) const override { return Meets(switchZones, range, 0); }
    VSpeeds GetSpeedsInRange(const zel::interval<double>& range) const override
    {
        lastRange = range;
        return rangeSpeeds;
    }
};

// An overstep whose fields the tests set directly; the families set them in their constructors.
class VTestOverstep : public VBasicOverstep
{
public:
    VTestOverstep() = default;
    VTestOverstep(const VPointSequence& points, const VOverstepSituation& situation)
    {
        PlaceOnPoints(points, situation);
        AttachSituation(situation);
    }

    using VBasicOverstep::aprinfoSpeeds;
    using VBasicOverstep::bpdLevel;
    using VBasicOverstep::bpdRadius;
    using VBasicOverstep::closeToUpper;
    using VBasicOverstep::coord;
    using VBasicOverstep::degree;
    using VBasicOverstep::dpp;
    using VBasicOverstep::end;
    using VBasicOverstep::endDpp;
    using VBasicOverstep::kind;
    using VBasicOverstep::length;
    using VBasicOverstep::norma;
    using VBasicOverstep::onSwitch;
    using VBasicOverstep::position;
    using VBasicOverstep::restrictionSpeeds;
    using VBasicOverstep::side;
    using VBasicOverstep::speeds;
    using VBasicOverstep::start;
    using VBasicOverstep::startDpp;
    using VBasicOverstep::tempSpeeds;
    using VBasicOverstep::value;
    using VBasicOverstep::wayCoord;

    // Penalty for the severity and check tests; 0 as in the base unless set.
    int penalty = 0;
    // The field belongs to this class, so the base code sees a test's penalty only through this
    // virtual call.
    int GetPenalty() const override { return penalty; }
};

// A span [from, to] at coordinate (from + to) / 2 with a value, a length and speeds.
inline boost::shared_ptr<VTestOverstep> MakeTestOverstep(double from, double to, double value = 0, double length = 0)
{
    // The ends are stored as given, so from may lie above to: 20 and 14 keep their order and give
    // the coordinate 17. The length is not derived from them and stays 0 unless passed.
    auto overstep = boost::shared_ptr<VTestOverstep>(new VTestOverstep());
    overstep->start = from;
    overstep->end = to;
    overstep->coord = (from + to) / 2;
    overstep->value = value;
    overstep->length = length;
    return overstep;
}

// FNV-1a over UTF-16 code units, written out here as the correction records of other installations compute it.
inline std::uint64_t Fnv1a64(const std::u16string& units)
{
    // Each 16-bit unit is mixed in whole, not byte by byte, and the multiplication relies on
    // unsigned wraparound modulo 2^64. Taking a u16string keeps the result independent of the
    // width of wchar_t.
    std::uint64_t hash = 14695981039346656037ull;
    for (char16_t unit : units)
        hash = (hash ^ unit) * 1099511628211ull;
    return hash;
}

// Sets INSTRUCTION for the life of the guard and puts the default back after.
class VInstructionGuard
{
public:
    explicit VInstructionGuard(const wchar_t* instruction)
    {
        // The norm lookups ask for the options through the checked access.
        VDetectOptions::SetInitialized();
        VDetectOptions::Instance().GetVar(L"INSTRUCTION").SetValue(instruction);
    }
    // The default comes back, not the value found before, so guards must follow one another and
    // not nest: the end of an inner one would drop the instruction of the outer one.
    ~VInstructionGuard() { VDetectOptions::Instance().GetVar(L"INSTRUCTION").ResetToDefault(); }
    // A copy would reset the option at its own end while the first guard was still in use.
    VInstructionGuard(const VInstructionGuard&) = delete;
    VInstructionGuard& operator=(const VInstructionGuard&) = delete;
};
