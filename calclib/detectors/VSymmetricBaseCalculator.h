#pragma once

// A stream stage that evaluates every point with the points around it: a point becomes the centre once more than
// the window width (the larger base) of data lies ahead of it, and yields its results while more than that width
// lies behind it. The calculator is a stateless point calculator (VAbsMinCalculator, VOtvodCalculator) applied to
// the arm ahead, which starts with the centre, and the arm behind, which ends with it. Points still in the windows
// at the end of data are not evaluated.

#include <algorithm>
#include <cmath>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/signal/VPoint.h"

template <typename In, typename Out, typename Calculator>
class VSymmetricBaseCalculator : public VDataProcessor<In, Out>
{
public:
    // Bases in metres; the first one goes to the calculator.
    VSymmetricBaseCalculator(double firstBase, double secondBase) : firstBase(firstBase), secondBase(secondBase) {}

    void Put(const In& point) override
    {
        const double width = std::max(firstBase, secondBase);
        ahead.push_back(point);
        while (PointDequeSpan(ahead) > width)
        {
            behind.push_back(ahead.front());
            while (PointDequeSpan(behind) > width)
            {
                calculator(firstBase, ahead, behind, output);
                behind.pop_front();
            }
            ahead.pop_front();
        }
    }

    bool HasData() override { return !output.empty(); }
    bool IsEmpty() override { return output.empty(); }
    Out& Front() override
    {
        if (output.empty())
            OUT_OF_BOUNDS_ERROR;
        return output.front();
    }
    void Pop() override
    {
        if (output.empty())
            OUT_OF_BOUNDS_ERROR;
        output.pop_front();
    }
    void Flush() override {}
    void Clear() override {}

private:
    double firstBase;
    double secondBase;
    VPointSequence ahead;
    VPointSequence behind;
    std::deque<Out> output;
    Calculator calculator;
};
