/*
 * Asks the progress object whether a run should stop and words the log warning about the files
 * left unstarted. The run-level checks build on ProgramEnds and log only when they return true,
 * and they differ just in the text.
 */
#include "baselib/progress/ProgramEndOfRun.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"

bool ProgramEnds(VProgressInterface& progress)
{
    progress.Update();
    return progress.IsCancelled();
}

bool ProgramEndsAtStep(VProgressInterface* progress, std::uint64_t step)
{
    // Step 0 looks too, as 0 is a multiple of any interval. Between looks, or with a null
    // progress, nothing is called.
    return progress != nullptr && step % StepsPerLook == 0 && ProgramEnds(*progress);
}

bool ProgramEndsTheRun(VProgressInterface& progress, const std::wstring& run, std::size_t started, std::size_t count)
{
    if (!ProgramEnds(progress))
        return false;
    VLogStream(LogLevelWarn) << ProgramEndText(run, started, count);
    return true;
}

bool RunIsCancelled(VProgressInterface& progress, const std::wstring& run, std::size_t started, std::size_t count)
{
    if (!ProgramEnds(progress))
        return false;
    VLogStream(LogLevelWarn) << CancelledRunText(run, started, count);
    return true;
}

std::wstring ProgramEndText(const std::wstring& run, std::size_t started, std::size_t count)
{
    return CancelledRunText(run + L" завершением программы", started, count);
}

std::wstring ProgramEndOfWorkText(const std::wstring& work, const std::wstring& kept)
{
    return work + L" завершением программы: " + kept;
}

std::wstring CancelledRunText(const std::wstring& run, std::size_t started, std::size_t count)
{
    // The difference is unsigned, so started must not exceed count. With 3 started of 10 the text
    // gives 7 of 10.
    return run + L": не начато файлов " + std::to_wstring(count - started) + L" из " + std::to_wstring(count);
}
