/*
 * Filters points block by block in the frequency domain. Put queues points until a block is full;
 * ProcessBlock then transforms it, multiplies it by the kernel's response, transforms back and
 * emits the results, keeping the tail of the queue as the start of the next block.
 */
#include "calclib/signal/VFFTFilter.h"

#include "baselib/strlib/VException.h"

namespace
{

const VFIRFilter& Checked(const std::shared_ptr<const VFIRFilter>& filter)
{
    if (!filter)
        NULL_POINTER_ERROR;
    return *filter;
}

} // namespace

// The parameter is moved from first, so the later initialisers read this->filter. The null check
// sits in the first of them, before any size is read.
VFFTFilter::VFFTFilter(std::shared_ptr<const VFIRFilter> filter)
    : filter(std::move(filter)), realIn(Checked(this->filter).GetResponseSize()),
      spectrum(this->filter->GetResponseSize() / 2 + 1), realOut(this->filter->GetResponseSize()),
      forward(VFftwPlan::RealToComplex(realIn.Size(), realIn.Get(), spectrum.Get())),
      backward(VFftwPlan::ComplexToReal(realOut.Size(), spectrum.Get(), realOut.Get()))
{
}

void VFFTFilter::Put(const VPoint& point)
{
    input.push_back(point);
    if (input.size() == realIn.Size())
        ProcessBlock();
}

void VFFTFilter::Flush()
{
    for (const VPoint& point : input)
        Emit(point);
    input.clear();
}

void VFFTFilter::ProcessBlock()
{
    const std::size_t P = realIn.Size();
    const std::size_t L = filter->GetLength();
    std::uint8_t corrupt = 0;
    for (std::size_t i = 0; i < P; ++i)
    {
        realIn[i] = input[i].value;
        corrupt |= input[i].corrupt != 0 ? 1 : 0;
    }
    forward.Execute();
    // X·conj(H): the block result is the correlation y[i] = Σ h[k]·x[i + k].
    for (std::size_t i = 0; i < spectrum.Size(); ++i)
    {
        const std::complex<double> H = filter->GetResponse(i);
        const double re = spectrum[i][0];
        const double im = spectrum[i][1];
        // (a + bi)(c − di) = (ac + bd) + (bc − ad)i; re and im were copied because the bin is
        // overwritten in place.
        spectrum[i][0] = re * H.real() + im * H.imag();
        spectrum[i][1] = im * H.real() - re * H.imag();
    }
    // This transform may destroy the spectrum, which the forward transform refills for each block.
    backward.Execute();
    const std::size_t centre = L / 2;
    const double scale = static_cast<double>(P);
    // Stops where the kernel would still fit once more: index P − L is output 0 of the next block.
    // With L = 9 and P = 10 a block emits one point, at the coordinate of input 4.
    for (std::size_t i = 0; i + L < P; ++i)
    {
        VPoint out;
        // FFTW's backward transform is unnormalised.
        out.InitFlagged(input[i + centre].coord, realOut[i] / scale, corrupt);
        Emit(out);
    }
    // The last L points overlap the next block.
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(P - L));
}
