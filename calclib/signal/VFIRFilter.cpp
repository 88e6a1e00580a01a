/*
 * Builds FIR kernels and their frequency responses. A cut-off gives an order, a builder fills
 * order + 1 coefficients and has them windowed and normalised, and the filter classes combine such
 * low-pass kernels by difference and inversion before the base constructor computes the response.
 * Normalising must come before combining, because both steps rely on unit sums.
 */
#include "calclib/signal/VFIRFilter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "baselib/strlib/VException.h"
#include "calclib/signal/VFftwPlan.h"
#include "calclib/signal/VWindowFunction.h"

namespace
{

// An even order gives an odd count and thus a true middle coefficient, which InvertKernel needs.
void RequireEvenOrder(std::size_t N)
{
    if (N % 2 != 0)
        LOCATION_ERROR(L"Odd value expected");
}

// With unit sum a constant signal passes at its own level.
void Normalise(VFirCoefficients& h)
{
    double sum = 0;
    for (double value : h)
        sum += value;
    for (double& value : h)
        value /= sum;
}

// Windowed and normalised, as every kernel builder returns its coefficients.
VFirCoefficients Finish(VFirCoefficients h)
{
    ApplyBlackmanWindow(h);
    Normalise(h);
    return h;
}

// Both kernels must have the same length. Their unit sums cancel, so the result sums to about 0
// and suppresses a constant signal.
VFirCoefficients Difference(const VFirCoefficients& a, const VFirCoefficients& b)
{
    VFirCoefficients h(a.size());
    for (std::size_t n = 0; n < a.size(); ++n)
        h[n] = a[n] - b[n];
    return h;
}

VFirCoefficients Inverted(VFirCoefficients h)
{
    InvertKernel(h);
    return h;
}

} // namespace

// For f = 0.1, 2 / f + 0.5 is 20.5, giving order 40. For f = 0.6 it is about 3.83, giving order 6,
// which is returned here but refused by the VFIRFilter constructor.
std::size_t FirOrder(double f)
{
    const double order = 2 * std::floor(2 / f + 0.5);
    // Also false for NaN: a zero, negative or undefined cut-off has no order.
    if (!(order >= 0 && order <= static_cast<double>(INT_MAX)))
        LOCATION_ERROR(L"No FIR filter order for the cut-off " + std::to_wstring(f));
    return static_cast<std::size_t>(order);
}

bool HasFirOrder(double f, std::size_t maxOrder)
{
    // The same formula as FirOrder but without its error: zero gives infinity, a negative cut-off
    // falls below the minimum and NaN fails the comparisons, so each yields false.
    const double order = 2 * std::floor(2 / f + 0.5);
    return order >= static_cast<double>(MIN_FIR_ORDER) &&
           order <= static_cast<double>(std::min<std::size_t>(maxOrder, INT_MAX));
}

VFirCoefficients SincKernel(std::size_t N, double f)
{
    RequireEvenOrder(N);
    VFirCoefficients h(N + 1);
    for (std::size_t n = 0; n <= N; ++n)
    {
        const double t = static_cast<double>(n) - static_cast<double>(N) * 0.5;
        // πf is the limit of sin(πft) / t at the centre, where the division would be 0 / 0. The
        // missing factor 1/π does not matter, as Finish scales the sum to 1.
        h[n] = t == 0 ? std::numbers::pi * f : std::sin(std::numbers::pi * f * t) / t;
    }
    return Finish(std::move(h));
}

VFirCoefficients GaussKernel(std::size_t N, double s)
{
    RequireEvenOrder(N);
    // N = 40 and s = 5 give σ = 41 / 10 = 4.1 and a mean of floor(20.5) = 20, the middle index.
    const double sigma = static_cast<double>(N + 1) / (2 * s);
    const double mu = std::floor(static_cast<double>(N + 1) / 2);
    VFirCoefficients h(N + 1);
    for (std::size_t n = 0; n <= N; ++n)
    {
        const double d = static_cast<double>(n) - mu;
        h[n] = std::exp(-d * d / (2 * sigma * sigma)) / (std::sqrt(2 * std::numbers::pi) * sigma);
    }
    return Finish(std::move(h));
}

VFirCoefficients UnitKernel(std::size_t N, std::size_t k)
{
    RequireEvenOrder(N);
    if (k > N)
        OUT_OF_BOUNDS_ERROR;
    VFirCoefficients h(N + 1, 0.0);
    // Windowing and normalisation divide it by itself: exactly 1.
    h[k] = std::numeric_limits<double>::max();
    return Finish(std::move(h));
}

void ApplyBlackmanWindow(VFirCoefficients& h)
{
    const VBlackmanWindowFunction window;
    for (std::size_t n = 0; n < h.size(); ++n)
        h[n] *= window.GetValue(n, h.size());
}

// Subtracts the kernel from a unit pulse at its centre, so a kernel of sum 1 becomes one of sum 0.
// A second call restores the kernel.
void InvertKernel(VFirCoefficients& h)
{
    const std::size_t centre = h.size() / 2;
    for (std::size_t n = 0; n < h.size(); ++n)
        h[n] = (n == centre ? 1.0 : 0.0) - h[n];
}

VFirResponse FirResponse(const VFirCoefficients& h)
{
    const std::size_t L = h.size();
    // L = 41 gives 40 + 10 = 50 entries, so a block yields 9 outputs; L = 9 gives 10 and one
    // output. For L = 7 it is 6 + 1 = 7, no longer than the kernel.
    const std::size_t P = L == 0 ? 0 : std::max(L, (L - 1) + (L - 1) / 4);
    VFftwBuffer<fftw_complex> in(P);
    VFftwBuffer<fftw_complex> out(P);
    const VFftwPlan plan = VFftwPlan::Forward(P, in.Get(), out.Get());
    for (std::size_t n = 0; n < P; ++n)
    {
        in[n][0] = n < L ? h[n] : 0.0;
        in[n][1] = 0.0;
    }
    plan.Execute();
    VFirResponse response(P);
    for (std::size_t n = 0; n < P; ++n)
        response[n] = std::complex<double>(out[n][0], out[n][1]);
    return response;
}

VFIRFilter::VFIRFilter(VFirCoefficients h) : coefficients(std::move(h))
{
    // The response is computed only after this check, and the base class receives finished
    // coefficients, since nothing changes them later.
    if (coefficients.size() < MIN_FIR_ORDER + 1)
        LOCATION_ERROR(L"FIR filter order " + std::to_wstring(coefficients.size() - 1) + L" below the least order " +
                       std::to_wstring(MIN_FIR_ORDER));
    response = FirResponse(coefficients);
}

VFIRFilter::~VFIRFilter() = default;

VLowPassSinc::VLowPassSinc(double f) : VFIRFilter(SincKernel(FirOrder(f), f)) {}

VHighPassSinc::VHighPassSinc(double f) : VFIRFilter(Inverted(SincKernel(FirOrder(f), f))) {}

// The low-pass at f2 minus the one at f1 leaves the band between. Both take the order of the
// smaller cut-off, the longer one, so that they can be subtracted: 0.05 and 0.2 give order 80 for
// both.
VBandPassSinc::VBandPassSinc(double f1, double f2)
    : VFIRFilter(Difference(SincKernel(FirOrder(std::min(f1, f2)), f2), SincKernel(FirOrder(std::min(f1, f2)), f1)))
{
}

VBandStopSinc::VBandStopSinc(double f1, double f2)
    : VFIRFilter(
          Inverted(Difference(SincKernel(FirOrder(std::min(f1, f2)), f2), SincKernel(FirOrder(std::min(f1, f2)), f1))))
{
}

VLowPassGauss::VLowPassGauss(double f) : VFIRFilter(GaussKernel(FirOrder(f), 5)) {}

VHighPassGauss::VHighPassGauss(double f) : VFIRFilter(Inverted(GaussKernel(FirOrder(f), 5))) {}

// The shape grows with f2 / f1, which narrows the first Gaussian and widens its pass band. For
// 0.05 and 0.2 the order is 80 and the shapes are 20 and 5, so σ is 2.025 against 8.1.
VBandPassGauss::VBandPassGauss(double f1, double f2)
    : VFIRFilter(Difference(GaussKernel(std::max(FirOrder(f1), FirOrder(f2)), 5 * f2 / f1),
                            GaussKernel(std::max(FirOrder(f1), FirOrder(f2)), 5)))
{
}

VBandStopGauss::VBandStopGauss(double f1, double f2)
    : VFIRFilter(Inverted(Difference(GaussKernel(std::max(FirOrder(f1), FirOrder(f2)), 5 * f2 / f1),
                                     GaussKernel(std::max(FirOrder(f1), FirOrder(f2)), 5))))
{
}

// The centre is index 400, so the tap lies 200 before it: in VFFTFilter each output takes the
// value found 200 points before the one whose coordinate it carries.
VCustomFIR::VCustomFIR() : VFIRFilter(UnitKernel(800, 200)) {}
