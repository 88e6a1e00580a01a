/*
 * Turns a drawing's edits or a selected stretch into files. An export orders the ends of the
 * selection, asks for a file name where a dialog was given, and hands the target to a writer; a
 * dismissed dialog ends it silently, and a failed write raises an error carrying the reason. The
 * graph exports share one Execute and differ only in the virtual Write, while
 * VCopyParametersAction and VRawPPR run flows of their own. Dialogs and progress displays are
 * optional, so each is tested before use.
 */
#include "grlib/actions/VExportActions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "baselib/folders/VFileName.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VPprClients.h"
#include "grlib/actions/RequiredParameters.h"
#include "grlib/actions/UiInterfaces.h"
#include "grlib/actions/VProgressAdapter.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/providers/VDataProvider.h"
#include "grlib/providers/VSelectionInfo.h"

namespace
{
// PathOf and TextOf are a pair and must convert opposite ways: the graph export sends the target
// through the first and brings the temporary path back through the second.
std::filesystem::path PathOf(const std::wstring& file)
{
    return WStringToString(file);
}

std::wstring TextOf(const std::filesystem::path& path)
{
    return StringToWString(path.string());
}

bool HasInmExtension(const std::wstring& file)
{
    return VFileName(file).HasExtension(L".inm");
}
} // namespace

bool WriteNewRideFile(VDataSet& ride, const std::wstring& file)
{
    // A ride file being created is written beside the older one and takes its place only once saved whole.
    const bool saved = ride.CreateFile(file) && ride.Save(std::wstring());
    // The file is closed after a failure too, which is why the result is kept first; when
    // CreateFile fails, the && skips Save.
    ride.CloseFile();
    return saved;
}

VSaveChangesAction::VSaveChangesAction(VDrawing* drawing, const std::wstring& name) : drawing(drawing)
{
    if (drawing == nullptr)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VSaveChangesAction::IsEnabled() const
{
    return drawing->IsModified();
}

void VSaveChangesAction::Execute()
{
    drawing->ApplyChanges();
}

VCopyParametersAction::VCopyParametersAction(std::shared_ptr<VDataSet> dataSet,
                                             std::shared_ptr<VSelectionInfo> selection,
                                             std::shared_ptr<VAUISaveFileDialog> saveFile,
                                             std::shared_ptr<VAUIProgressDialog> progress, const std::wstring& name)
    : saveFile(std::move(saveFile)), progress(std::move(progress))
{
    // Both are stored or neither is. With either missing, the members stay null and the name
    // unset, and IsEnabled can tell from the null pointers.
    if (!dataSet || !selection)
        return;
    this->dataSet = std::move(dataSet);
    this->selection = std::move(selection);
    SetName(name);
}

bool VCopyParametersAction::IsEnabled() const
{
    return selection && dataSet && selection->SpanAtLeastOne();
}

// Reads the data set without a test, so it suits only an action that was given both its data set
// and its selection.
std::wstring VCopyParametersAction::ProposedName() const
{
    VFileName name(dataSet->GetFileName());
    name.SetName(L"copy_of_" + name.GetBaseName());
    return name.GetFullName();
}

void VCopyParametersAction::Execute()
{
    std::wstring target = ProposedName();
    if (saveFile)
    {
        saveFile->SetWildcard(L"Файлы поездок(*.c4f)|*.c4f|Файлы станционных путей(*.s4f)|*.s4f|"
                              L"Файлы inm(*.inm)|*.inm");
        saveFile->SetPath(target);
        if (!saveFile->Show())
            return;
        target = saveFile->GetPath();
    }
    // The way section of the selection by the passport stored in the ride file.
    const double from = std::min(selection->GetStartX(), selection->GetEndX());
    // The start of a selection may lie beyond its end: 1500 to 1200 gives from = 1200 and to =
    // 1500.
    const double to = std::max(selection->GetStartX(), selection->GetEndX());
    const VAprinfo& aprinfo = dataSet->GetFileAprinfo();
    const VWaySection section(aprinfo.GetWayCoord(from), aprinfo.GetWayCoord(to));

    // The adapter lives in this scope, past the copy and the writing that use the pointer to it;
    // without a progress callback that pointer is null.
    std::optional<VProgressAdapter> shown;
    if (progress)
        shown.emplace(*progress, L"Копирование параметров в новый файл");
    VProgressInterface* const display = shown ? &*shown : nullptr;
    VDataSet copy;
    VDataSet::CopyParameters(copy, *dataSet, section, display);
    const bool written = HasInmExtension(target) ? copy.WriteInmFile(target, display) : WriteNewRideFile(copy, target);
    if (!written)
        LOCATION_ERROR(L"Не удалось записать данные. " + copy.GetLastError());
}

VGraphExportAction::VGraphExportAction(std::shared_ptr<VDataProvider> provider,
                                       std::shared_ptr<VSelectionInfo> selection,
                                       std::shared_ptr<VAUISaveFileDialog> saveFile, const std::wstring& name)
    : saveFile(std::move(saveFile))
{
    if (!provider || !selection)
        return;
    this->provider = std::move(provider);
    this->selection = std::move(selection);
    SetName(name);
}

void VGraphExportAction::Execute()
{
    // The constructor stores the provider and the selection together, so testing the provider
    // covers the selection as well.
    if (!provider || !saveFile)
        return;
    const zel::interval<double> range =
        selection->SpanAtLeastOne() ? zel::interval<double>(std::min(selection->GetStartX(), selection->GetEndX()),
                                                            std::max(selection->GetStartX(), selection->GetEndX()))
                                    : zel::interval<double>(provider->GetMinX(), provider->GetMaxX());
    saveFile->SetWildcard(L"Файлы csv (*.csv)|*.csv|Все файлы (*.*)|*.*");
    if (!saveFile->Show())
        return;
    const std::wstring target = saveFile->GetPath();
    std::wstring refusal;
    // Write returns nothing, so the existence of the temporary file is the sign of success that
    // ReplaceFile gets.
    const bool written = ReplaceFile(
        PathOf(target),
        [&](const std::filesystem::path& temporary)
        {
            Write(*provider, TextOf(temporary), range);
            return std::filesystem::exists(temporary);
        },
        &refusal);
    if (!written)
        LOCATION_ERROR(L"Не удалось записать файл " + target + L": " + refusal);
}

void VSaveDataAsCSVAction::Write(VDataProvider& target, const std::wstring& file, const zel::interval<double>& range)
{
    target.SaveAsCSV(file, range);
}

void VSaveSpectreAsCSVAction::Write(VDataProvider& target, const std::wstring& file, const zel::interval<double>& range)
{
    target.SaveSpectre(file, range);
}

void VSaveDataStatisticAction::Write(VDataProvider& target, const std::wstring& file,
                                     const zel::interval<double>& range)
{
    target.SaveStatistics(file, range);
}

VRawPPR::VRawPPR(const std::shared_ptr<VAxes>& axes, std::shared_ptr<VDataSet> dataSet,
                 std::shared_ptr<VSelectionInfo> selection, std::shared_ptr<VAUISaveFileDialog> saveFile,
                 std::shared_ptr<VAUIProgressDialog> progress)
    : axes(axes), dataSet(std::move(dataSet)), selection(std::move(selection)), saveFile(std::move(saveFile)),
      progress(std::move(progress))
{
    if (!this->dataSet || !this->selection)
        NULL_POINTER_ERROR;
    SetName(L"Получить данные ППР");
}

bool VRawPPR::IsEnabled() const
{
    return selection->SpanAtLeastOne();
}

void VRawPPR::Execute()
{
    // The axes are held weakly, so the action does not keep a closed graph alive and stops once it
    // is gone. The coordinates must be loaded before the frame search below.
    if (axes.expired() || !dataSet->Load(PRM_ABS_COORD))
        return;
    const double from = std::min(selection->GetStartX(), selection->GetEndX());
    // The limit is counted from the smaller end: a selection from 5000 to 1000 with a limit of 300
    // covers 1000 to 1300.
    const double to = std::min(std::max(selection->GetStartX(), selection->GetEndX()),
                               from + MAX_RAW_PPR_SECTION::Instance().GetValue());
    // Ends beyond the ride are taken to its ends, so a stretch that misses the ride holds no frame.
    const std::uint64_t first = dataSet->GetAbsCoord().FindIndex(from, VClamp::On);
    const std::uint64_t end = dataSet->GetAbsCoord().FindIndex(to, VClamp::On);
    // The end frame is left out, so first 10 and end 14 give the four frames 10 to 13. Stopping at
    // first >= end also keeps the unsigned end - first from wrapping around.
    if (first >= end || !LoadRequiredParameters(*dataSet, {PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE, PRM_PPR_DPP, PRM_DPP}))
        return;
    // Kind 2: the measured points of the cross-section.
    VPprProfileClient client(dataSet, 2, first);
    if (!saveFile)
        return;
    saveFile->SetWildcard(L"Файлы csv(*.csv)|*.csv");
    if (!saveFile->Show())
        return;
    const std::wstring target = saveFile->GetPath();
    std::optional<VProgressAdapter> shown;
    if (progress)
    {
        shown.emplace(*progress, L"Сохранение данных ППР");
        shown->SetRange(0, static_cast<unsigned>(end - first));
    }
    std::wstring refusal;
    const bool written = ReplaceFile(
        PathOf(target),
        [&](const std::filesystem::path& temporary)
        {
            // Binary mode keeps the line end a single byte on Windows too.
            std::ofstream file(temporary, std::ios::binary);
            for (std::uint64_t i = 0; i < end - first; ++i)
            {
                // The client starts at the first frame, so it steps before each line except the
                // first: four lines take three steps, and it never moves past the last frame
                // wanted.
                if (i > 0)
                    client.StepForward();
                file << client.GetText().str() << "\n";
                if (shown)
                    shown->SetPosition(0, static_cast<unsigned>(i));
            }
            // Closing flushes the buffered text, so a full disk may show only here; fail() then
            // also reports an earlier failed open or write, as the stream keeps that state.
            file.close();
            return !file.fail();
        },
        &refusal);
    if (!written)
        LOCATION_ERROR(L"Не удалось записать файл " + target + L": " + refusal);
}
