#pragma once

// One overstep: a place where a measured track parameter exceeds a norm of the railway instructions, with its
// position, span, value, degree, speeds, restriction, comments and the situation texts of the place. The record
// and the polymorphic interface of every overstep family; oversteps are held by boost::shared_ptr and, once built,
// changed only through the degree, restriction, comment, prefix and exclusion operations.

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "baselib/types/VRange.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/signal/VPoint.h"
#include "calclib/signal/VWave.h"

class VOverstepSituation;
class VTagTree;

// A GNSS position; time in seconds since 1970 with a fraction (0 where not filled).
struct VOverstepPosition
{
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double time = 0;

    friend bool operator==(const VOverstepPosition&, const VOverstepPosition&) = default;
};

// Groups that kilometre scoring and the lists sort by.
inline constexpr int OVERSTEP_GROUP_NONE = 0;
inline constexpr int OVERSTEP_GROUP_MAIN = 1;
inline constexpr int OVERSTEP_GROUP_EXTRA = 2;
inline constexpr int OVERSTEP_GROUP_SERVICE = 3;
inline constexpr int OVERSTEP_GROUP_CONTROL_CANTING = 4;
inline constexpr int OVERSTEP_GROUP_EXPRESS_GAUGE = 5;
inline constexpr int OVERSTEP_GROUP_EXPRESS_OTHER = 6;
inline constexpr int OVERSTEP_GROUP_CONTROL_SECTION = 8;

class VBasicOverstep
{
public:
    VBasicOverstep() = default;
    VBasicOverstep(const VBasicOverstep&) = default;
    VBasicOverstep& operator=(const VBasicOverstep&) = default;

    virtual ~VBasicOverstep();
    // Fills the situation fields from the lookups at GetCoord; called once by each family constructor after
    // coord, start and end are set.
    virtual void AttachSituation(const VOverstepSituation& situation);

    // Coordinates rounded half up to the metre.
    virtual double GetStart() const;
    virtual double GetEnd() const;
    virtual zel::interval<double> GetRange() const;
    virtual std::uint32_t GetDpp() const;
    virtual std::uint32_t GetStartDpp() const;
    virtual std::uint32_t GetEndDpp() const;
    virtual std::uint32_t GetPprKadrCode() const;
    virtual std::uint32_t GetPprFileCode() const;
    virtual double GetLatitude() const;
    virtual double GetLongitude() const;
    virtual double GetAltitude() const;
    virtual double GetTime() const;
    virtual double GetStartLatitude() const;
    virtual double GetStartLongitude() const;
    virtual double GetStartAltitude() const;
    virtual double GetEndLatitude() const;
    virtual double GetEndLongitude() const;
    virtual double GetEndAltitude() const;
    virtual std::int32_t GetSide() const;
    virtual double GetMaxValue() const;
    virtual double GetMinValue() const;
    virtual double GetAverageValue() const;
    virtual double GetCoord() const;
    virtual double GetExactCoord() const;
    virtual const VWayCoord& GetWayCoord() const;
    virtual double GetValue() const;
    virtual double GetLength() const;
    virtual double GetNorma() const;
    virtual void SetDegree(std::size_t value);
    virtual std::size_t GetDegree() const;
    // 0 excluded, 4 restricting or severe, 3 otherwise.
    virtual int GetSeverityClass() const;
    virtual bool IsCloseToUpper() const;
    virtual bool IsCloseToUnsafe() const;

    // "%d км %0.0f м (%0.2f) %s %s %s %s %s %s %s" of the way coordinate, the coordinate and the column texts.
    virtual std::wstring GetDescription() const;
    // Tabs become blanks: comments are stored joined by tabs and must read back as they were added.
    virtual void AddComment(const std::wstring& text);
    virtual std::wstring GetCommentText() const;
    virtual void AddPrefix(const std::wstring& text);
    virtual std::wstring GetPrefixText() const;
    virtual std::wstring JoinComments(const std::wstring& separator) const;
    virtual std::wstring GetCommentTabText() const;
    // asPattern: a comment as a whole matches the text read as an ECMAScript regular expression. An invalid
    // pattern throws std::invalid_argument.
    virtual bool HasComment(const std::wstring& text, bool asPattern) const;
    virtual std::wstring FindComment(const std::wstring& pattern) const;

    // Distances over the exact ends, in metres.
    virtual bool Overlaps(const VBasicOverstep& other) const;
    virtual bool IsWithin(const VBasicOverstep& other, double distance) const;
    virtual bool IsNear(const VBasicOverstep& other) const;
    virtual double GetCoordDistance(const VBasicOverstep& other) const;
    virtual double GetMinDistance(const VBasicOverstep& other) const;
    virtual double GetMaxDistance(const VBasicOverstep& other) const;

    virtual bool IsType(int code) const;
    // The low 16 bits of the kind.
    virtual int GetTypeCode() const;
    // The whole kind with the mark bits 24 to 26.
    virtual std::uint32_t GetKind() const;
    virtual int GetGroup() const;

    virtual const VSpeeds& GetSpeeds() const;
    virtual const VSpeeds& GetTempSpeeds() const;
    virtual const VSpeeds& GetRestrictionSpeeds() const;
    // The speeds the track situation gives at the overstep when it was attached; empty before.
    const VSpeeds& GetAprinfoSpeeds() const { return aprinfoSpeeds; }
    virtual void SetRestrictionSpeeds(const VSpeeds& value);
    // Some category whose restriction lies below the permitted speed, or is there where no speed is permitted.
    bool RestrictsSpeed() const { return VSpeeds::AnyLower(GetRestrictionSpeeds(), GetSpeeds()); }
    virtual bool IsRestrictedFor(VSpeedCategory category) const;
    // Some category's restriction lies below its set speed; the exclusion is not looked at.
    virtual bool HasRestriction() const;
    virtual bool IsRestrictionBelowTemp() const;
    // A passenger or a freight temporary speed.
    virtual bool HasTempSpeeds() const;
    virtual int GetAmount() const;
    virtual int GetPenalty() const;

    virtual void Exclude(const std::wstring& reason);
    virtual bool IsExcluded() const;
    virtual void Include();
    virtual const std::wstring& GetExclusionReason() const;
    virtual void MarkCloseToUnsafe(bool exclude);
    // True when the score is implausible for the degree or the restriction; points for an unscored degree are
    // reset to 0.
    virtual bool CheckPenaltyScore(int& score) const;
    // The check of CheckPenaltyScore under ЦДИ-436/р with a log line naming the lookup; false under any other
    // instruction.
    virtual bool VerifyPenalty(int& score, int norm, int radius, int wear) const;

    virtual std::int32_t GetWayClass() const;
    virtual double GetBpdRadius() const;
    virtual double GetBpdLevel() const;
    virtual bool IsOnSwitch() const;
    virtual std::uint64_t GetKmDivisionIndex() const;

    // The columns of the overstep lists and reports.
    virtual std::wstring GetPositionText() const;
    virtual std::wstring GetTypeText() const;
    virtual std::wstring GetKindText() const;
    virtual std::wstring GetDegreeText() const;
    virtual std::wstring GetValueText() const;
    virtual std::wstring GetLengthText() const;
    virtual std::wstring GetAmountText() const;
    virtual std::wstring GetPenaltyText() const;
    virtual std::wstring GetSpeedText(VSpeedCategory category) const;
    virtual std::wstring GetSpeedsText() const;
    virtual std::wstring GetRestrictionText(VSpeedCategory category) const;
    virtual std::wstring GetRestrictionSpeedsText() const;
    virtual std::wstring GetNoteText() const;
    virtual std::wstring GetPrefix() const;
    virtual std::wstring GetTimeText() const;
    virtual std::wstring GetPchName() const;
    virtual std::wstring GetPchText() const;
    virtual std::wstring GetDirectionCode() const;
    virtual std::wstring GetEmptyText() const;
    virtual std::wstring GetWayClassText() const;
    virtual std::wstring GetCarNumber() const;
    virtual std::wstring GetWayName() const;
    virtual std::wstring GetPchNum() const;
    virtual std::wstring GetKmText() const;
    virtual std::wstring GetMeterText() const;
    virtual std::wstring GetBpdRadiusText() const;
    virtual std::wstring GetBpdLevelText() const;
    virtual std::wstring GetOnSwitchText() const;
    virtual bool IsShown() const;
    virtual bool IsShownInReport() const;

    // The non-virtual readers of the situation flags that only some families use.
    bool IsOnArtificialStructure() const { return onArtificialStructure; }
    bool IsNearExpansionJoint() const { return nearExpansionJoint; }
    bool IsNearInsulatedJoint() const { return nearInsulatedJoint; }
    bool IsEmptyTrainRule() const { return emptyTrainFlag; }
    bool HasSubgradeDeformation() const { return subgradeDeformation; }
    std::int32_t GetCarOrientation() const { return carOrientation; }
    std::int32_t GetMovementDirection() const { return movementDirection; }
    std::int32_t GetTestRunKind() const { return testRunKind; }
    std::int32_t GetTempRestrictionReason() const { return tempRestrictionReason; }
    const std::vector<std::wstring>& GetComments() const { return comments; }
    const std::vector<std::wstring>& GetPrefixes() const { return prefixParts; }

    // The 64-bit FNV-1a hash of GetDescription over its UTF-16 code units, by which manual corrections are
    // matched to oversteps.
    std::uint64_t GetDescriptionHash() const;

    // The keys of the persisted form under MakeIndexedKey (prefix, index, key); the keys that only the
    // correction record holds (instruction, edit and correction fields, hash) are the correction record's.
    void WriteTags(VTagTree& tree, const std::wstring& prefix, std::uint64_t index) const;
    // Reads the keys WriteTags writes; a missing key reads as 0, false, empty. Situation texts and flags other
    // than onSwitch, maxValue, minValue and the PPR codes stay as they are.
    void ReadTags(const VTagTree& tree, const std::wstring& prefix, std::uint64_t index);

protected:
    // The same under the keys that key(field name) gives.
    using VTagKeyOf = std::function<std::wstring(const wchar_t*)>;
    void WriteTagsAt(VTagTree& tree, const VTagKeyOf& key) const;
    void ReadTagsAt(const VTagTree& tree, const VTagKeyOf& key);

    // Steps 2 to 9 of the standard construction from a candidate's points (at least one): span, own point,
    // odometer counts, positions, way coordinate, extremes, degree 0, speeds and restriction. The caller sets
    // value, length and kind, then calls AttachSituation.
    void PlaceOnPoints(const VPointSequence& points, const VOverstepSituation& situation);
    // The same from two given end points; the own point is the one nearer the middle, the first on a tie.
    void PlaceOnEnds(const VPoint& first, const VPoint& last, const VOverstepSituation& situation);
    // The position of the pit, rich and distortion oversteps: the span between the wave's extremums, the own
    // point the wave's point nearest the middle when its points cover the wave (else the middle with no point
    // data), and the way coordinate there. Speeds, values and kind are the family's.
    void PlaceOnWave(const VWave& wave, const VOverstepSituation& situation);

    double start = 0;
    double end = 0;
    double coord = 0;
    VWayCoord wayCoord;
    std::uint32_t dpp = 0;
    std::uint32_t startDpp = 0;
    std::uint32_t endDpp = 0;
    std::uint32_t pprKadrCode = 0;
    std::uint32_t pprFileCode = 0;
    VOverstepPosition startPosition;
    VOverstepPosition endPosition;
    VOverstepPosition position;
    double maxValue = 0;
    double minValue = 0;
    double value = 0;
    double length = 0;
    std::int32_t side = 0;
    std::uint32_t kind = 0;
    std::size_t degree = 0;
    bool closeToUpper = false;
    bool closeToUnsafe = false;
    VSpeeds speeds;
    VSpeeds tempSpeeds;
    VSpeeds restrictionSpeeds;
    VSpeeds aprinfoSpeeds;
    std::vector<std::wstring> comments;
    std::vector<std::wstring> prefixParts;
    bool excluded = false;
    std::wstring exclusionReason;
    std::wstring carNumber;
    std::wstring pchName;
    std::wstring pchText;
    std::wstring directionCode;
    std::wstring wayName;
    std::wstring pchNum;
    bool onArtificialStructure = false;
    std::int32_t wayClass = 0;
    double norma = 0;
    double bpdRadius = 0;
    double bpdLevel = 0;
    bool emptyTrainFlag = false;
    bool onSwitch = false;
    bool nearExpansionJoint = false;
    bool nearInsulatedJoint = false;
    bool stockRailZone = false;
    bool frogZone = false;
    bool subgradeDeformation = false;
    std::int32_t carOrientation = 0;
    std::int32_t movementDirection = 0;
    std::int32_t testRunKind = 0;
    std::int32_t tempRestrictionReason = 0;
    std::uint64_t kmDivisionIndex = 0;
};

using VBasicOverstepPtr = boost::shared_ptr<VBasicOverstep>;
