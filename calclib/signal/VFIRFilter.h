#pragma once

// FIR kernels: windowed-sinc and Gaussian low-pass, high-pass, band-pass and band-stop kernels whose
// length follows from the cut-off, and one fixed single-tap kernel. Each kernel carries its complex
// frequency response for block filtering (VFFTFilter) and is immutable once built.
//
// Cut-offs f are normalised: sampling steps per wavelength inverted, so the ideal response of a sinc kernel
// ends at f/2 cycles per sample. The order of a cut-off is R(f) = 2·floor(2/f + 0.5), the even number
// nearest 4/f; a kernel has order + 1 coefficients, always an odd count.

#include <complex>
#include <cstddef>
#include <deque>
#include <vector>

using VFirCoefficients = std::deque<double>;
using VFirResponse = std::vector<std::complex<double>>;

// The least order whose block (see FirResponse) is longer than the kernel: a kernel of lower order would
// make a filter stage that never emits.
inline constexpr std::size_t MIN_FIR_ORDER = 8;

// R(f); an error for a cut-off that gives no order (zero, negative, not a number, or so small that the
// order would not fit the FFT).
std::size_t FirOrder(double f);
// True when the cut-off gives an order from MIN_FIR_ORDER to maxOrder: a kernel can be built for it and takes
// no more than maxOrder + 1 coefficients.
bool HasFirOrder(double f, std::size_t maxOrder);

// N + 1 coefficients, windowed by ApplyBlackmanWindow and normalised to unit sum. An odd N is an error:
// "Odd value expected".
VFirCoefficients SincKernel(std::size_t N, double f);
// A Gaussian of shape s: σ = (N + 1)/(2s) samples.
VFirCoefficients GaussKernel(std::size_t N, double s);
// 1 at index k, 0 elsewhere.
VFirCoefficients UnitKernel(std::size_t N, std::size_t k);
void ApplyBlackmanWindow(VFirCoefficients& h);
// Spectral inversion about the centre: a low-pass becomes a high-pass.
void InvertKernel(VFirCoefficients& h);
// The forward DFT of the kernel zero-padded to P = max(L, (L − 1) + floor((L − 1)/4)) entries.
VFirResponse FirResponse(const VFirCoefficients& h);

class VFIRFilter
{
public:
    virtual ~VFIRFilter();

    // L, the number of coefficients.
    std::size_t GetLength() const { return coefficients.size(); }
    // P, the number of response entries and the block length of VFFTFilter.
    std::size_t GetResponseSize() const { return response.size(); }
    // std::out_of_range for i ≥ P.
    std::complex<double> GetResponse(std::size_t i) const { return response.at(i); }
    const VFirCoefficients& GetCoefficients() const { return coefficients; }

protected:
    // An order below MIN_FIR_ORDER (a cut-off above about 0.57) is an error.
    explicit VFIRFilter(VFirCoefficients h);

private:
    VFirCoefficients coefficients;
    VFirResponse response;
};

class VLowPassSinc : public VFIRFilter
{
public:
    explicit VLowPassSinc(double f);
};

class VHighPassSinc : public VFIRFilter
{
public:
    explicit VHighPassSinc(double f);
};

// f1 the lower, f2 the upper cut-off.
class VBandPassSinc : public VFIRFilter
{
public:
    VBandPassSinc(double f1, double f2);
};

class VBandStopSinc : public VFIRFilter
{
public:
    VBandStopSinc(double f1, double f2);
};

class VLowPassGauss : public VFIRFilter
{
public:
    explicit VLowPassGauss(double f);
};

class VHighPassGauss : public VFIRFilter
{
public:
    explicit VHighPassGauss(double f);
};

class VBandPassGauss : public VFIRFilter
{
public:
    VBandPassGauss(double f1, double f2);
};

class VBandStopGauss : public VFIRFilter
{
public:
    VBandStopGauss(double f1, double f2);
};

// 801 coefficients with the single 1 at index 200: shifts a stream by 200 points against the kernel centre.
class VCustomFIR : public VFIRFilter
{
public:
    VCustomFIR();
};
