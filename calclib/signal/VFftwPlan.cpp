/*
 * Creates and releases FFTW plans under one shared lock and reports failures as errors. Each
 * factory checks the size, takes the lock, plans and hands the plan to an owner that can be moved
 * but not copied. The plan keeps the buffer addresses it was made with, so those buffers must
 * outlive its executions.
 */
#include "calclib/signal/VFftwPlan.h"

#include <climits>
#include <mutex>

#include "baselib/strlib/VException.h"

namespace
{

// A function-local static is initialised once, even when several threads arrive first together.
std::mutex& PlannerLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

// Memory from fftw_malloc must go back through fftw_free, as VFree does.
void* fftw_detail::Allocate(std::size_t bytes)
{
    void* memory = fftw_malloc(bytes);
    if (!memory)
        BAD_ALLOCATION_ERROR;
    return memory;
}

int FftwSize(std::size_t n)
{
    // Checked before the cast, which could otherwise turn a large size into a wrong int.
    if (n == 0 || n > static_cast<std::size_t>(INT_MAX))
        LOCATION_ERROR(L"FFT size out of range: " + std::to_wstring(n));
    return static_cast<int>(n);
}

VFftwPlan VFftwPlan::RealToComplex(std::size_t n, double* in, fftw_complex* out)
{
    const int size = FftwSize(n);
    // The guard also releases the lock when the error below leaves the function.
    std::lock_guard<std::mutex> guard(PlannerLock());
    fftw_plan plan = fftw_plan_dft_r2c_1d(size, in, out, FFTW_ESTIMATE);
    if (!plan)
        LOCATION_ERROR(L"FFTW could not plan a real forward transform of " + std::to_wstring(n) + L" points");
    return VFftwPlan(plan);
}

VFftwPlan VFftwPlan::ComplexToReal(std::size_t n, fftw_complex* in, double* out)
{
    const int size = FftwSize(n);
    std::lock_guard<std::mutex> guard(PlannerLock());
    // n counts the real outputs; the input holds n / 2 + 1 bins.
    fftw_plan plan = fftw_plan_dft_c2r_1d(size, in, out, FFTW_ESTIMATE);
    if (!plan)
        LOCATION_ERROR(L"FFTW could not plan a real backward transform of " + std::to_wstring(n) + L" points");
    return VFftwPlan(plan);
}

VFftwPlan VFftwPlan::Forward(std::size_t n, fftw_complex* in, fftw_complex* out)
{
    const int size = FftwSize(n);
    std::lock_guard<std::mutex> guard(PlannerLock());
    fftw_plan plan = fftw_plan_dft_1d(size, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    if (!plan)
        LOCATION_ERROR(L"FFTW could not plan a complex forward transform of " + std::to_wstring(n) + L" points");
    return VFftwPlan(plan);
}

VFftwPlan::VFftwPlan(VFftwPlan&& other) noexcept : plan(other.plan)
{
    // The emptied source then destroys nothing, so the plan is freed once.
    other.plan = nullptr;
}

VFftwPlan& VFftwPlan::operator=(VFftwPlan&& other) noexcept
{
    // On self-assignment Destroy would free the very plan to be kept.
    if (this != &other)
    {
        Destroy();
        plan = other.plan;
        other.plan = nullptr;
    }
    return *this;
}

VFftwPlan::~VFftwPlan()
{
    Destroy();
}

// Takes the planner lock itself, and the mutex is not recursive, so it must not be called with the
// lock held. A moved-from owner returns before locking.
void VFftwPlan::Destroy() noexcept
{
    if (!plan)
        return;
    std::lock_guard<std::mutex> guard(PlannerLock());
    fftw_destroy_plan(plan);
    plan = nullptr;
}
