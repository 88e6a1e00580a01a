/*
 * Copies the PPR file and frame codes from a source ride into a receiver ride, pairing frames by
 * the value of their pulse counters. The checks come first, then the receiver's code arrays are
 * prepared, filled in memory and marked as changed. Saving is the last step that touches the file,
 * so a refusal or a stop before it discards the work.
 */
#include "admin/commands/PprFileCodes.h"

#include "admin/commands/CommandSupport.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

namespace
{
// Stops at the first parameter that does not load; those loaded before it stay in the ride.
bool LoadsAll(VDataSet& ride, std::initializer_list<std::int32_t> codes)
{
    for (std::int32_t code : codes)
        if (!ride.Load(code))
            return false;
    return true;
}

void Open(VDataSet& ride, const std::wstring& path, VFileOpenMode mode)
{
    if (!ride.OpenWithLosses(path, mode))
        throw VSIMPLE_EXCEPTION(L"Не удалось открыть файл", path + L": " + ride.GetLastError());
}

// The receiver's code array, created with one zero a frame when it has none.
VUlongParameter& ReceiverCodes(VDataSet& receiver, std::int32_t code, std::uint64_t frames)
{
    VUlongParameter& codes = receiver.GetUlongParameter(code);
    // An array of another length is replaced by zeros as well, so the caller may index it up to
    // the frame count.
    if (!receiver.Load(code) || codes.GetCount() != frames)
        codes.Create(frames, 0, 0);
    return codes;
}
} // namespace

std::optional<VPprCodeLoad> LoadPprFileCodes(const std::wstring& sourcePath, const std::wstring& receiverPath,
                                             VProgressInterface* progress)
{
    // Tested before either file is opened, as otherwise one file would be open for reading and for
    // writing at once.
    if (VFileName(sourcePath) == VFileName(receiverPath))
    {
        VLogStream(LogLevelError) << L"Источник и приемник совпадают";
        return std::nullopt;
    }
    VDataSet source;
    Open(source, sourcePath, VFileOpenMode::Read);
    VDataSet receiver;
    Open(receiver, receiverPath, VFileOpenMode::ReadWrite);
    if (!LoadsAll(source, {PRM_DPP, PRM_PPR_DPP, PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE}))
    {
        VLogStream(LogLevelError) << L"В источнике нет необходимых параметров";
        return std::nullopt;
    }
    if (!LoadsAll(receiver, {PRM_DPP, PRM_PPR_DPP}))
    {
        VLogStream(LogLevelError) << L"В приемнике нет необходимых параметров";
        return std::nullopt;
    }
    const VUlongParameter& sourceDpp = source.GetUlongParameter(PRM_DPP);
    const VUlongParameter& receiverDpp = receiver.GetUlongParameter(PRM_DPP);
    // Merely a warning, because frames are paired by counter value and not by index.
    if (sourceDpp.GetCount() != receiverDpp.GetCount())
        VLogStream(LogLevelWarn) << L"Не совпадает количество кадров в источнике и приемнике.";

    const std::uint64_t frames = receiver.GetFrameCount();
    VUlongParameter& files = ReceiverCodes(receiver, PRM_PPR_FILE_CODE, frames);
    VUlongParameter& frameCodes = ReceiverCodes(receiver, PRM_PPR_KADR_CODE, frames);
    const VUlongParameter& sourceFiles = source.GetUlongParameter(PRM_PPR_FILE_CODE);
    const VUlongParameter& sourceFrames = source.GetUlongParameter(PRM_PPR_KADR_CODE);
    if (progress)
        progress->SetRange(0, static_cast<unsigned>(frames));
    VPprCodeLoad load;
    // The counter array may be shorter than the frame count; frames past its end keep the codes
    // they have.
    for (std::uint64_t i = 0; i < std::min(frames, receiverDpp.GetCount()); ++i)
    {
        if (ProgramEndsAtStep(progress, i))
        {
            VLogStream(LogLevelWarn) << ProgramEndOfWorkText(L"Загрузка кодов файлов ППР прервана", L"файл не изменён");
            return std::nullopt;
        }
        const std::uint64_t g = sourceDpp.FindValue(receiverDpp.GetItem(i));
        // One test covers a search result past the end and code arrays shorter than the counter;
        // in both cases the frame keeps its codes.
        if (g < sourceFiles.GetCount() && g < sourceFrames.GetCount())
        {
            // Compared before the overwrite below, and counted among the loads too. If the
            // receiver holds (7, 1) and (7, 2) and the source gives (7, 1) and (8, 2), there is 1
            // match and 2 loads.
            if (files.GetItem(i) == sourceFiles.GetItem(g) && frameCodes.GetItem(i) == sourceFrames.GetItem(g))
                ++load.matches;
            files.GetItem(i) = sourceFiles.GetItem(g);
            frameCodes.GetItem(i) = sourceFrames.GetItem(g);
            ++load.loads;
        }
        if (progress)
            progress->SetPosition(0, static_cast<unsigned>(i));
    }
    // The codes were changed through references to the items, so the ride is told explicitly which
    // parameters differ before it is saved.
    receiver.MarkChanged(PRM_PPR_FILE_CODE);
    receiver.MarkChanged(PRM_PPR_KADR_CODE);
    // A ride without a history gets one; a history that is there but does not read is not overwritten.
    if (receiver.HasBlock(PRM_HISTORY))
        LoadRideParameters(receiver, {PRM_HISTORY});
    // The first two numbers are the lengths of the counter arrays, so a mismatch between the rides
    // stays visible in the history.
    load.text = L"Загрузка кодов файлов ППР. Источник: " + std::to_wstring(sourceDpp.GetCount()) + L"  Приемник: " +
                std::to_wstring(receiverDpp.GetCount()) + L" Совпадений: " + std::to_wstring(load.matches) +
                L" Загружено: " + std::to_wstring(load.loads) + L" ";
    receiver.AddHistory(load.text);
    if (!receiver.Save(receiverPath))
        throw VSIMPLE_EXCEPTION(L"Не удалось сохранить файл", receiverPath + L": " + receiver.GetLastError());
    // Logged after the save, so that a failed save leaves no record of a completed load.
    VLogStream(LogLevelInfo) << load.text;
    return load;
}
