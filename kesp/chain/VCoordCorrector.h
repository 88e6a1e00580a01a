#pragma once

// Corrects the coordinate of the records by the way markers stored on them: each marker goes to the process-wide
// way-marker correction, which binds it to its passport marker; once the correction holds deviations every record
// that passes gets the corrected coordinate. Until then records wait so that the start of the ride is corrected too,
// but at most MaxHeldRecords of them: a ride without markers, or with too few for a deviation, still streams to the
// detectors and the writers, the oldest records leaving uncorrected.
//
// The correction is reset for the ride when the corrector is built and cleared when it goes, with a summary of the
// deviations in the program log.

#include <cstddef>

#include "kesp/chain/VHoldingStage.h"

class VCoordCorrector : public VHoldingStage
{
public:
    // About two kilometres of frames at a frame every 0.25 m.
    static constexpr std::size_t MaxHeldRecords = 8192;

    // Resets the correction with the a-priori data of the track situation and MIN_MARKER_COUNT, MAX_MARKER_COUNT.
    VCoordCorrector();
    ~VCoordCorrector() override;

    void Put(const VKespParameterPtr& record) override;
    // Releases every held record, corrected when the correction holds deviations.
    void Flush() override;

private:
    void Release(VKespParameterPtr record, bool correct);
};
