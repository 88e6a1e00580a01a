#pragma once

// Check sections (контрольные участки): the mean and the standard deviation of a parameter over a section of
// the a-priori data, compared with the section's nominal values. No degree, speeds or restriction.

#include <cstdint>
#include <list>
#include <vector>

#include "calclib/overstep/VBasicOverstep.h"

// One mean and one deviation that the ride data set evaluates over the check sections of one a-priori type.
struct VControlSectionKind
{
    VControlSectionKind(std::int32_t sectionType, std::int32_t meanTypeCode, std::int32_t deviationTypeCode)
        : sectionType(sectionType), meanTypeCode(meanTypeCode), deviationTypeCode(deviationTypeCode)
    {
    }

    std::int32_t sectionType;
    std::int32_t meanTypeCode;
    std::int32_t deviationTypeCode;
    std::list<VBasicOverstepPtr> oversteps;
};

// The kinds in evaluation order, with empty overstep lists.
std::vector<VControlSectionKind> MakeControlSectionKinds();
// The type code names a mean; every other check-section code names a standard deviation.
bool IsControlSectionMeanType(std::int32_t typeCode);
// The index of the nominal values of an a-priori check-section type; VSimpleException "имя типа контрольной
// секции" for a type that has none.
std::int32_t ControlSectionKindIndex(std::int32_t sectionType);

class VControlSectionOverstep : public VBasicOverstep
{
public:
    // points: the section's measured points; the corrupt ones do not count. typeCode names the statistic,
    // sectionType is the a-priori section type.
    VControlSectionOverstep(const VPointSequence& points, const VOverstepSituation& situation, std::int32_t typeCode,
                            std::int32_t sectionType);

    // A section without valid points, or a percentage test against a nominal value of 0, gives no verdict and
    // counts as within the norm.
    bool IsWithinNorm() const;
    // "в норме!" or "не в норме!".
    std::wstring GetNormStatusText() const;

    int GetSeverityClass() const override;
    int GetGroup() const override;
    std::wstring GetTypeText() const override;
    std::wstring GetValueText() const override;
    std::wstring GetLengthText() const override;
    std::wstring GetRestrictionSpeedsText() const override;
    std::wstring GetNoteText() const override;
    bool IsShown() const override;
    bool IsShownInReport() const override;

private:
    bool hasValidPoints = false;
};
