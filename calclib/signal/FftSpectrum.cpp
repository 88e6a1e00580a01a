/*
 * Turns a sampled series into its one-sided spectrum with a real-to-complex FFTW transform, using
 * y as the samples and x only to find the mean step.
 */
#include "calclib/signal/FftSpectrum.h"

#include <cmath>

#include "calclib/signal/VFftwPlan.h"

std::vector<VPlanePoint> FftSpectrum(std::vector<VPlanePoint> series)
{
    const std::size_t n = series.size();
    if (n < 2)
        return {};
    VFftwBuffer<double> in(n);
    VFftwBuffer<fftw_complex> out(n / 2 + 1);
    {
        // Planning comes before the input is filled because FFTW may overwrite the arrays while it
        // plans.
        const VFftwPlan plan = VFftwPlan::RealToComplex(n, in.Get(), out.Get());
        for (std::size_t k = 0; k < n; ++k)
            in[k] = series[k].y;
        plan.Execute();
    }
    const double count = static_cast<double>(n);
    // Five samples with x from 0 to 2 give a step of 0.5, so bin 1 lies at 1 / (5 × 0.5) = 0.4.
    const double step = (series.back().x - series.front().x) / (count - 1);
    std::vector<VPlanePoint> spectrum;
    spectrum.reserve(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k)
        spectrum.push_back(
            VPlanePoint{static_cast<double>(k) / (count * step), std::hypot(out[k][0], out[k][1]) / count});
    return spectrum;
}
