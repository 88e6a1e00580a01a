#pragma once

// The longitudinal profile of a ride (PROFILE): the track height in cm at every point, integrated from the
// measured gradient or the gyroscope pitch and corrected to absolute heights by GPS altitudes, by the
// passport's GNSS marks or by its reference height marks.

#include <string>

#include "calclib/params/VParameter.h"

class VAprinfo;

class VProfile : public VParameter
{
public:
    // Which correction was applied last; empty before the integration.
    std::wstring GetText() const override { return correctionText; }

    // The raw profile: from the pitch (rad) when USE_TANGAGE is "Да" and the pitch is loaded, else from the
    // gradient (per mille). Both sensors sit on the car, so either profile is multiplied by the direction
    // factor (movement direction times car orientation): the sign of a height never depends on the source.
    // False, with "Необходимый параметр не загружен", when the coordinates or both sources are missing.
    bool Integrate(const VParameter& gradient, const VParameter& pitch, const VAbsCoordData& coords,
                   double directionFactor);
    // GPS, then GNSS marks, then reference marks, each as its option allows and its data are there.
    void Correct(const VAprinfo& aprinfo, const VAbsCoordData& coords, const VTemplateParameter<double>& gpsAltitude);
    // The whole profile of a ride: the integration, the corrections and, with PROFILE_TYPE "по нижней
    // нити" and the level loaded, the lowering to the lower rail by half the cross level. A loaded profile
    // succeeds at once.
    bool Build(const VParameter& gradient, const VAbsCoordData& coords, const VAprinfo& aprinfo,
               const VTemplateParameter<double>& gpsAltitude, const VParameter& pitch, const VParameter& level,
               double directionFactor);

    std::wstring correctionText;
};
