#pragma once

// The track situation as the kilometre header line of the sheets reads it.

#include "calclib/overstep/VKESPKmData.h"

class VSituation;

class VSituationKmHeader : public VKmHeaderSituation
{
public:
    explicit VSituationKmHeader(const VSituation& situation) : situation(situation) {}

    bool IsKmOnlyMode() const override;
    std::wstring GetDirectionName() const override;
    std::wstring GetDirectionCode() const override;
    std::wstring GetWayName() const override;
    std::int32_t GetWayClass(double coord) const override;
    std::wstring GetAdminSectionString(double coord) const override;
    // The repair type of the applied repair project, and its start date.
    std::wstring GetRepairProjectName() const override;
    VDateTime GetRepairProjectDate() const override;

private:
    const VSituation& situation;
};
