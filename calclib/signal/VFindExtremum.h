#pragma once

// Turns points into extremums: a point is a maximum (minimum) when it lies above (below) every point
// within the half-window on both sides, strictly on at least one side, and no point of that window is
// corrupt. Points are examined once each, as the buffer fills beyond its length.

#include <cstddef>
#include <cstdint>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/signal/VWave.h"

class VFindExtremum final : public VQueuedDataProcessor<VPoint, VExtremumPtr>
{
public:
    // Both in metres.
    VFindExtremum(double halfWindow, double bufferLength);
    ~VFindExtremum() override;

    void Put(const VPoint& point) override;
    // End of data: examines the rest of the buffer and empties it.
    void Clear() override;

private:
    double Span() const;
    void PushBack(const VPoint& point);
    void PopFront();
    // PointDequeCoordOrder of the buffer.
    std::int32_t BufferOrder() const;
    void ExamineOne();
    std::int32_t Classify(std::size_t candidate) const;

    double halfWindow;
    double bufferLength;
    // The extremums take spans of it instead of copies.
    VPointStore buffer;
    // Coordinates examined so far, once anyExamined is set; a point inside is never examined again.
    bool anyExamined = false;
    double lower = 0.0;
    double upper = 0.0;
    // Leading buffer points known to lie in the examined range: the search for a candidate starts after them.
    std::size_t examinedPrefix = 0;
    // Neighbouring buffer points whose coordinates do not rise (do not fall) from the first to the second.
    std::size_t notRising = 0;
    std::size_t notFalling = 0;
};
