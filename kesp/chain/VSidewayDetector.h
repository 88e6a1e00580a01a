#pragma once

// Marks the frame records that lie on a side way: a stretch where the car leaves its way over a switch onto a
// parallel track. Within some 100 m of records the course turns by more than 5° one way and then by more than 5°
// back, the curvature passes both +60 and -60, and the operator made a switch mark. Every record leaves the detector
// about 100 m after it came in; a record once marked stays marked.

#include <cstdint>
#include <deque>

#include "kesp/chain/VHoldingStage.h"

class VSidewayDetector : public VHoldingStage
{
public:
    // The span of records (m of the bound coordinate) judged together and held back.
    static constexpr double WindowLength = 100.0;

    VSidewayDetector() : VHoldingStage(L"VSidewayDetector") {}
    // Lists the switch marks of the section in the program log (error level), then reports records never given out.
    ~VSidewayDetector() override;

    void Put(const VKespParameterPtr& record) override;
    // Releases the held records as the last Put left them.
    void Flush() override { ReleaseHeld(); }

private:
    // A switch mark of the operator: 0 "o_left", 1 "x_left", 2 "o_right", 3 "x_right"; at the record's bound
    // coordinate with its curvature (0 when the curvature channel is not used).
    struct VSwitchMark
    {
        std::int32_t kind = 0;
        double coord = 0;
        double curv = 0;
    };

    void NoteSwitchMarks(const VKespParameter& record);
    void MarkWindow();

    std::deque<VSwitchMark> marks;
};
