#pragma once

// Sliding-window slopes of the value along the track (value units per metre): by least squares
// (VFindLSQ) and between the end points of the window, a ramp (VFindOtvod). One output per point that
// leaves the window; the points still in the window at the end of data give none.

#include <string>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/signal/VPoint.h"

class VSlopeWindowFinder : public VQueuedDataProcessor<VPoint, VPoint>
{
public:
    void Put(const VPoint& point) override;

protected:
    // windowLength in metres; the name goes into the destructor's log record.
    VSlopeWindowFinder(double windowLength, const wchar_t* name);
    ~VSlopeWindowFinder() override;

    virtual double Slope(const VPointSequence& window) const = 0;

private:
    // Adds step to the counts of corrupt and of side-track points in the window.
    void Count(const VPoint& point, int step);

    double windowLength;
    const wchar_t* name;
    VPointSequence window;
    int corruptCount = 0;
    int sidewayCount = 0;
};

class VFindLSQ : public VSlopeWindowFinder
{
public:
    explicit VFindLSQ(double windowLength);

private:
    double Slope(const VPointSequence& window) const override;
};

class VFindOtvod : public VSlopeWindowFinder
{
public:
    explicit VFindOtvod(double windowLength);

private:
    // Taken as it falls: a window of one point gives NaN.
    double Slope(const VPointSequence& window) const override;
};
