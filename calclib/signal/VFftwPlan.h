#pragma once

// Owners of FFTW buffers and plans. The FFTW planner is not thread-safe: every plan is made and destroyed
// under one process-wide lock, so filter stages may be built on several threads at once. Executing a plan
// needs no lock. A failed allocation or plan is an error, never a null pointer handed on.

#include <fftw3.h>

#include <cstddef>
#include <memory>

namespace fftw_detail
{
struct VFree
{
    void operator()(void* memory) const { fftw_free(memory); }
};
void* Allocate(std::size_t bytes);
} // namespace fftw_detail

// count elements of T, aligned as FFTW wants them; uninitialised.
template <typename T> class VFftwBuffer
{
public:
    explicit VFftwBuffer(std::size_t count)
        : memory(static_cast<T*>(fftw_detail::Allocate(count * sizeof(T)))), count(count)
    {
    }
    T* Get() const { return memory.get(); }
    T& operator[](std::size_t i) const { return memory.get()[i]; }
    std::size_t Size() const { return count; }

private:
    std::unique_ptr<T[], fftw_detail::VFree> memory;
    std::size_t count;
};

class VFftwPlan
{
public:
    // Always with FFTW_ESTIMATE: no measuring runs, and the buffers keep their contents.
    static VFftwPlan RealToComplex(std::size_t n, double* in, fftw_complex* out);
    static VFftwPlan ComplexToReal(std::size_t n, fftw_complex* in, double* out);
    static VFftwPlan Forward(std::size_t n, fftw_complex* in, fftw_complex* out);

    VFftwPlan(VFftwPlan&& other) noexcept;
    VFftwPlan& operator=(VFftwPlan&& other) noexcept;
    VFftwPlan(const VFftwPlan&) = delete;
    VFftwPlan& operator=(const VFftwPlan&) = delete;
    ~VFftwPlan();

    void Execute() const { fftw_execute(plan); }

private:
    explicit VFftwPlan(fftw_plan plan) : plan(plan) {}
    void Destroy() noexcept;

    fftw_plan plan = nullptr;
};

// FFTW takes sizes as int: a larger transform is an error.
int FftwSize(std::size_t n);
