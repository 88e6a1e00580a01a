#pragma once

// Corrects the coordinate of the records by the way markers stored on them: each marker goes to the process-wide
// way-marker correction, which binds it to its passport marker; once the correction holds deviations every record
// that passes gets the corrected coordinate. Until then the records of the start of the ride wait so that they are
// corrected too, but only while a reference marker lies within HoldDistance of the newest record, never more than
// that path behind it, and only until the ride has left the reach of the first reference marker it met: a ride
// whose frames bring no marker there brings none further on either, and from then on every record leaves at its own
// put, as on a ride or a stretch without reference markers. A held record that falls HoldDistance behind leaves
// uncorrected, as do the held records when the frames pause (a car that stands shows where it is).
//
// The correction is reset for the ride when the corrector is built and cleared when it goes, with a summary of the
// deviations in the program log.

#include <vector>

#include "kesp/chain/VHoldingStage.h"

class VCoordCorrector : public VHoldingStage
{
public:
    // How far a reference marker may lie from the newest record for records to wait for it, and the most path
    // the held records span, m.
    static constexpr double HoldDistance = 300.0;

    // Resets the correction with the a-priori data of the track situation and MIN_MARKER_COUNT, MAX_MARKER_COUNT.
    VCoordCorrector();
    ~VCoordCorrector() override;

    void Put(const VKespParameterPtr& record) override;
    // Releases every held record, corrected when the correction holds deviations.
    void Flush() override;
    void Drain() override { Flush(); }

private:
    void Release(VKespParameterPtr record, bool correct);
    // Whether a reference marker lies within HoldDistance of the coordinate.
    bool MarkerWithinReach(double coord) const;

    // The coordinates of the reference markers, ascending.
    std::vector<double> markerCoords;
    // Records waited for a marker within reach; the ride has left the reach of the first marker without a deviation.
    bool waited = false;
    bool startPassed = false;
};
