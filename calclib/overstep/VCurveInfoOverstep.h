#pragma once

// Oversteps that carry information rather than a norm exceedance: the measured radius, level and wear of a curve,
// the summary of the oversteps of one curve, corrupt pickets and switched-off measuring channels.

#include <cstdint>
#include <vector>

#include "calclib/overstep/VAnpFrameRun.h"

inline constexpr std::uint32_t CURVE_INFO_TYPE = 95;
inline constexpr std::uint32_t SUMMARY_CURVE_TYPE = 94;

class VCurveInfoOverstep : public VFrameRunOverstep
{
public:
    // The run holds at least one record.
    VCurveInfoOverstep(const VAnpFrameRun& run, const VOverstepSituation& situation);
    // At the middle of the common part of the two runs' spans (of the first run's span when they do not meet);
    // the level from the second run.
    VCurveInfoOverstep(const VAnpFrameRun& run, const VAnpFrameRun& secondRun, const VOverstepSituation& situation);

    int GetGroup() const override;
    std::wstring GetPositionText() const override;
    std::wstring GetTypeText() const override;
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;
    std::wstring GetNoteText() const override;

    double GetRadius() const { return radius; }
    double GetLevel() const { return level; }
    double GetWear() const { return wear; }

private:
    void SetCurveValues(const VAnpFrameRun& run, const VAnpFrameRun& levelRun, const VOverstepSituation& situation);

    double radius = 0;
    double level = 0;
    double wear = 0;
};

// The oversteps found on one curve, shared with their owners, and their score.
class VSummaryCurveOverstep : public VBasicOverstep
{
public:
    // members holds at least one overstep.
    VSummaryCurveOverstep(const std::vector<VBasicOverstepPtr>& members, const VOverstepSituation& situation);

    int GetGroup() const override;
    int GetPenalty() const override;
    std::wstring GetDegreeText() const override;
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;
    const std::vector<VBasicOverstepPtr>& GetMembers() const { return members; }

private:
    std::vector<VBasicOverstepPtr> members;
};

// A picket whose measurements of one channel are corrupt; the group is the template argument.
template <int Group> class VPkCorruptOverstep : public VBasicOverstep
{
public:
    VPkCorruptOverstep(double from, double to, double corruptValue, std::uint32_t typeCode,
                       const VOverstepSituation& situation);

    int GetGroup() const override { return Group; }
    // "ПК%d" of the picket that holds the coordinate.
    std::wstring GetPositionText() const override;
    std::wstring GetValueText() const override { return std::wstring(); }
    std::wstring GetLengthText() const override { return std::wstring(); }

private:
    std::int32_t picket = 0;
};

extern template class VPkCorruptOverstep<3>;

// A stretch where a measuring channel is switched off, at one frame.
class VFallbackOverstep : public VBasicOverstep
{
public:
    VFallbackOverstep(double coordinate, std::uint32_t typeCode, int group, const VOverstepSituation& situation);

    int GetGroup() const override;
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;
    // Only when SHOW_FALLBACK_OVERSTEPS is on.
    bool IsShown() const override;
    const std::wstring& GetText() const { return text; }

private:
    std::wstring text;
    int group = 0;
};
