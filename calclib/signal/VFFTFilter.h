#pragma once

// Applies a FIR kernel to a stream of points by FFT overlap-save, in blocks of the kernel's response size
// P, each yielding P − L outputs (L the kernel length). Output k is the kernel applied around input point
// k + L/2 and carries that point's coordinate: the stage delays the stream by L/2 points. A block with a
// corrupt point marks all its outputs corrupt. The stage has no end-of-stream filtering: Flush passes the
// points still queued on unchanged.

#include <memory>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/signal/VFIRFilter.h"
#include "calclib/signal/VFftwPlan.h"
#include "calclib/signal/VPoint.h"

class VFFTFilter : public VQueuedDataProcessor<VPoint, VPoint>
{
public:
    explicit VFFTFilter(std::shared_ptr<const VFIRFilter> filter);

    void Put(const VPoint& point) override;
    void Flush() override;

private:
    void ProcessBlock();

    std::shared_ptr<const VFIRFilter> filter;
    VPointSequence input;
    // P real samples in, P/2 + 1 complex bins (all a real transform uses), P real samples out.
    VFftwBuffer<double> realIn;
    VFftwBuffer<fftw_complex> spectrum;
    VFftwBuffer<double> realOut;
    VFftwPlan forward;
    VFftwPlan backward;
};
