/*
 * Refuses an unsuitable target, fills a temporary data set with the chosen range and writes that
 * set out in the form the target's name asks for. The range comes from the caller, who may first
 * build it from whole kilometres of the passport. Refusals and failed writes come back as texts,
 * an empty one meaning success, while a passport that does not load is thrown. The target is
 * checked before any parameter is copied, so a refused name costs no loading.
 */
#include "calclib/correction/CopyRideRange.h"

#include <filesystem>
#include <system_error>

#include "baselib/folders/VFileName.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

std::wstring ProposedCopyName(const std::wstring& sourceFile)
{
    const VFileName source(sourceFile);
    return VFileName(source.GetPath(), L"copy_of_" + source.GetBaseName()).GetFullName();
}

VWaySection WholeKilometres(VDataSet& source, std::int32_t firstKm, std::int32_t lastKm)
{
    // The kilometres are those of the passport: a ride that lost it, or has none, has none to take.
    if (!source.GetFileAprinfo().isLoaded && !source.Load(PRM_APRINFO))
        throw VSIMPLE_EXCEPTION(MakeNotLoadedText(PRM_APRINFO, L""), source.GetLastError());
    const VAprinfo& passport = source.GetFileAprinfo();
    const VAprinfoKmRecord first = passport.GetKm(firstKm);
    const VAprinfoKmRecord last = passport.GetKm(lastKm);
    // The end is counted in metres of the last kilometre itself: one starting at metre 0 with a
    // length of 1000 ends at its own metre 1000, not at metre 0 of the next.
    return VWaySection(VWayCoord(first.km, static_cast<float>(first.start_m)),
                       VWayCoord(last.km, static_cast<float>(last.start_m + last.len)));
}

std::wstring CheckCopyTarget(const std::wstring& sourceFile, const std::wstring& target)
{
    // With an error code the comparison does not throw for a target that does not exist yet; it
    // answers false, and the new name is accepted.
    std::error_code error;
    if (target == sourceFile ||
        std::filesystem::equivalent(platform::ToPath(target), platform::ToPath(sourceFile), error))
        return L"Имя копируемого файла не должно совпадать с именем исходного";
    return {};
}

std::wstring CopyRideRange(VDataSet& source, const std::wstring& target, const VWaySection& range,
                           VProgressInterface* progress)
{
    if (std::wstring refused = CheckCopyTarget(source.GetFileName(), target); !refused.empty())
        return refused;
    if (progress)
        progress->SetMessage(0, L"Загрузка параметров");
    VDataSet copy;
    if (TEST_COPYPARAM::Instance().GetValue())
        VDataSet::CopyParametersToNewFile(copy, source.GetFileName(), range, progress);
    else
        VDataSet::CopyParameters(copy, source, range, progress);
    // A range outside the ride copies no coordinate, and an empty file would pass for the copy. The copy from the
    // file logs its reasons.
    if (!copy.IsLoaded(PRM_ABS_COORD))
        return copy.GetLastError().empty() ? L"Не удалось скопировать параметры (подробности в журнале программы)"
                                           : copy.GetLastError();
    if (progress)
        progress->SetMessage(0, L"Сохранение файла");
    if (VFileName(target).IsInm())
        return copy.WriteInmFile(target, progress) ? std::wstring() : copy.GetLastError();
    // A file that cannot be created is not saved to; either failure is told by the copy's own
    // error text below.
    if (copy.CreateFile(target) && copy.Save(target))
        return {};
    return copy.GetLastError();
}
