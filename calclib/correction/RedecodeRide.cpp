#include "calclib/correction/RedecodeRide.h"
#include "baselib/platform/TreeRemoval.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/correction/RideParameterLoads.h"
#include "calclib/correction/UnevaluatedRides.h"
#include "calclib/correction/VRunMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/profiler/Profiler.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/Directions.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VFrameRecordSource.h"
#include "calclib/detectors/VOverstepCollector.h"
#include "calclib/kmscore/VOverstepReportXLSX.h"
#include "calclib/kmscore/VRideEvaluation.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/reports/RideEventLog.h"
#include "calclib/reports/VMessageCollector.h"
#include "calclib/reports/VPositionAnalyser.h"
#include "calclib/reports/VRideResultPages.h"

namespace
{
namespace fs = std::filesystem;

// File-system paths of wide texts, in the local code page, whatever the stream locale of the process.
fs::path NativePath(const std::wstring& path)
{
    return platform::ToPath(path);
}

std::wstring WidePath(const fs::path& path)
{
    return StringToWString(path.string());
}

constexpr std::int32_t TAPE_GEOMETRY = 3;

void Message(VProgressInterface* progress, const std::wstring& text)
{
    if (progress)
        progress->SetMessage(1, text);
}

// The output folder of a run; made tells whether the run made it or another run of the same second had.
std::wstring CreateOutputFolder(const VAprinfo& aprinfo, bool repairMode, bool& made)
{
    const std::wstring spooler = VDirectory::Instance().GetSpoolerDir().GetFullName();
    ClearKilledRuns(spooler);
    const std::wstring folder =
        VFileName(spooler, MakeRedecodeFolderName(aprinfo.dirCode, aprinfo.wayName, repairMode)).GetFullName();
    if (!CreateFolders(folder, made))
        throw VSimpleException(L"Не удалось создать папку", folder);
    return folder;
}

// What a cancelled run wrote: its own output folder whole, or in a folder it shares the files of its base name.
void RemoveRunOutput(const std::wstring& outputFolder, const std::wstring& baseName, bool madeFolder)
{
    const fs::path folder = NativePath(outputFolder);
    std::wstring notes;
    if (madeFolder)
        notes = RemoveTree(folder);
    else
    {
        // Its sheets too, in the subfolders, carry the base name.
        for (const VWalkedEntry& entry : TreeEntries(folder, notes))
            if (!S_ISDIR(entry.facts.st_mode) && WidePath(entry.path.filename()).starts_with(baseName))
                notes += RemoveFileIfThere(entry.path);
    }
    if (!notes.empty())
        VLogStream(LogLevelError) << L"Не удалось удалить результаты прерванной перешифровки в папке " << outputFolder
                                  << L": " << notes;
}

std::wstring InFolder(const std::wstring& folder, const std::wstring& name)
{
    return VFileName(folder, name).GetFullName();
}

void InstallSituation(VDataSet& dataSet, const VAprinfo& aprinfo, const std::wstring& outputFolder,
                      const std::wstring& baseName)
{
    VSituation& situation = VSituation::Install(aprinfo);
    VSituation::SetInitialised();
    situation.SetCarNumber(dataSet.GetCarNumber());
    situation.SetCarVendor(dataSet.GetCarVendor());
    situation.SetCarModel(dataSet.GetCarModel());
    situation.SetRideType(dataSet.GetRideType());
    situation.SetOutputFolder(outputFolder);
    situation.SetOutputBaseName(baseName);
}

void WriteRunFiles(const VAprinfo& aprinfo, const std::wstring& outputFolder, const std::wstring& baseName)
{
    const std::wstring html = InFolder(outputFolder, baseName + L"_aprinfo.html");
    std::wstring refusal;
    if (!aprinfo.WriteHtmlReport(VHtmlFrame::Page, VAprinfoLists::Loaded)
             .SaveToFile(html, VByteOrderMark::Written, &refusal))
        VLogStream(1) << L"Не удалось записать файл " << html << L": " << refusal;
    VDetectOptions::Instance().Save(InFolder(outputFolder, baseName + L"_options.log"));
}

// A repair estimate takes the geometry tape images alone (TAPE_GEOMETRY).
VSheetStageSetup SheetSetup(VDataSet& dataSet, const std::wstring& outputFolder, const std::wstring& imageFolder,
                            const std::wstring& baseName, bool repairMode)
{
    const VSituation& situation = VSituation::Instance();
    VSheetStageSetup setup;
    setup.outputFolder = outputFolder;
    setup.imageFolder = imageFolder;
    setup.geometryImagesOnly = repairMode;
    setup.baseName = baseName;
    setup.rideDateTime = dataSet.GetRideDate().FormatDot(VTimeKind::Seconds);
    setup.title = L" перешифровка [" + VFileName(dataSet.GetFileName()).GetName() + L"]";
    setup.dateText = situation.GetPassportVersionText();
    setup.rideTypeShort = RideKindShortText(dataSet.GetRideType());
    setup.carNumber = situation.GetCarNumber();
    setup.carMaker = situation.GetCarVendor();
    setup.carModel = situation.GetCarModel();
    return setup;
}

// The sheet stage of the factory, or one that finishes every kilometre at once without a page.
class VNoSheets : public VQueuedDataProcessor<VKESPKmDataPtr, VRawData>
{
public:
    void Put(const VKESPKmDataPtr&) override {}
};

std::unique_ptr<VSheetStage> MakeSheetStage(const VSheetStageFactory& factory, const VSheetStageSetup& setup)
{
    if (factory)
        if (auto stage = factory(setup))
            return stage;
    return std::make_unique<VNoSheets>();
}

long MinutesSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - start).count());
}

VPicture TapePicture(const VTapeImage& image, std::int32_t type, bool& read)
{
    VPicture picture;
    picture.index = image.number;
    picture.dpp = static_cast<std::uint32_t>(image.km);
    picture.time = VDateTime::Now();
    picture.type = type;
    picture.comment = L"image/png";
    read = LoadPictureFromFile(picture, NativePath(image.path), L"image/png", image.number,
                               static_cast<std::uint32_t>(image.km), picture.time, type);
    return picture;
}

void StoreTapeImages(VDataSet& dataSet, const std::wstring& imageFolder)
{
    VPictureList& list = dataSet.GetTrackMeasureList();
    list.Reset();
    std::size_t added = 0;
    for (const VTapeImage& image : ReadTapeImages(imageFolder))
    {
        const std::int32_t type = TapeImageType(image.letter);
        if (type == 0)
            VLogStream(1) << L"Файл " << image.path << L": некорректный префикс типа ленты";
        bool read = false;
        const VPicture picture = TapePicture(image, type, read);
        if (!read)
        {
            VLogStream(1) << L"Не удалось загрузить изображение из файла " << image.path;
            continue;
        }
        list.Add(picture);
        ++added;
    }
    dataSet.MarkChanged(PRM_TRACKMEASURE);
    VLogStream(3) << L"Добавлено изображений путеизмерительной ленты: " << added;
}

// Stores the run's results into the ride file, the tape images only when they were made; false when the file
// cannot be saved.
bool SaveResults(VDataSet& dataSet, const std::vector<VBasicOverstepPtr>& oversteps, bool savePictures,
                 const std::wstring& imageFolder, VProgressInterface* progress)
{
    const std::wstring text = L"Запись в файл " + std::to_wstring(oversteps.size()) + L" отступлений";
    VLogStream(3) << text;
    Message(progress, text);
    // The new decoding replaces the oversteps of the old one, also when they were loaded before.
    VOverstepCorrectionList& corrections = dataSet.GetOverstepCorrectionList();
    corrections = VOverstepCorrectionList();
    corrections.AddDetected(oversteps);
    dataSet.MarkChanged(PRM_OVRS3);
    if (savePictures)
        StoreTapeImages(dataSet, imageFolder);
    const VSituation& situation = VSituation::Instance();
    dataSet.GetZeroLine(PRM_ZEROLINE_LEVEL) = situation.GetLevelZeroLineRef();
    dataSet.MarkChanged(PRM_ZEROLINE_LEVEL);
    dataSet.GetZeroLine(PRM_ZEROLINE_PLAN) = situation.GetPlanZeroLineRef();
    dataSet.MarkChanged(PRM_ZEROLINE_PLAN);
    dataSet.Load(PRM_HISTORY);
    dataSet.AddHistoryOfKind(VOperationRecord::REDECODED,
                             L"Перешифровка отступлений программой Vornek " + GetProgramVersion());
    if (dataSet.Save(dataSet.GetFileName()))
        return true;
    VLogStream(1) << dataSet.GetLastError();
    return false;
}

// The image folder of a run: removed when the run ends, the way out of an exception included, unless the run hands
// it to its caller.
class VImageFolderGuard
{
public:
    explicit VImageFolderGuard(const std::wstring& folder) : folder(folder) {}
    ~VImageFolderGuard()
    {
        if (!kept)
            RemoveRecalcFolder(folder);
    }
    VImageFolderGuard(const VImageFolderGuard&) = delete;
    VImageFolderGuard& operator=(const VImageFolderGuard&) = delete;

    void Keep() { kept = true; }

private:
    std::wstring folder;
    bool kept = false;
};

// The run over the frames and its end of data: every kilometre to the collectors, the sheets and the reports.
class VRedecodeRun
{
public:
    VRedecodeRun(VDataSet& dataSet, VAprinfo& aprinfo, bool repairMode, VProgressInterface* progress,
                 const std::wstring& outputFolder, const std::wstring& baseName, std::unique_ptr<VSheetStage> sheets)
        : dataSet(dataSet), aprinfo(aprinfo), repairMode(repairMode), progress(progress), sheets(std::move(sheets)),
          report(outputFolder, baseName), messages(outputFolder, baseName, nullptr, VPageWriting::Whole)
    {
    }

    void Run(std::uint64_t firstFrame, std::uint64_t endFrame, bool reverse)
    {
        start = std::chrono::steady_clock::now();
        Message(progress, L"Расшифровка");
        const std::uint64_t count = dataSet.GetFrameCount();
        if (progress)
            progress->SetRange(1, static_cast<unsigned>(count));
        const std::uint64_t end = std::min(endFrame, count);
        std::int32_t direction = static_cast<std::int8_t>(dataSet.GetMoveDirection());
        if (reverse)
            direction = -direction;
        const VFrameRecordSource records(dataSet);
        for (std::uint64_t i = firstFrame; i < end; ++i)
        {
            // The window's cancel, or the program asked to end: the run stops where it is.
            if (progress && progress->IsCancelled())
            {
                cancelled = true;
                return;
            }
            const std::uint64_t frame = direction > 0 ? i : firstFrame + end - 1 - i;
            RunFrame(records.Make(aprinfo, frame));
            if (progress)
                progress->SetPosition(1, static_cast<unsigned>(i));
        }
        if (progress)
            progress->SetPosition(1, static_cast<unsigned>(count));
        network.Flush();
        // The kilometres the end of data releases reach the result pages as those of the ride before them.
        for (; !network.IsEmpty(); network.Pop())
        {
            TakeKilometre(network.Front());
            messages.Put(VKespMessageData::OfKmResult(network.Front()));
            Message(progress, L"Завершение расшифровки [завершено: " + KmProgress(*network.Front()));
        }
        PumpTo(messages, ends);
        Message(progress, L"Завершение обработки файла");
        if (progress)
            progress->Step(0);
        FlushAndPump(*sheets, pages);
    }

    // Run stopped before its last frame for the progress window's cancel.
    bool Cancelled() const { return cancelled; }
    std::vector<VBasicOverstepPtr> GetOversteps() const { return collector.GetOversteps(); }
    // The kilometres the run evaluated; none when the trash filter dropped every frame or the range had none.
    std::size_t GetKilometreCount() const { return kilometreCount; }
    std::vector<VKESPKmDataPtr>& GetKilometres() { return kilometres; }
    // The three workbooks; the errors of those not saved (logged already), empty when all were saved.
    std::wstring WriteReports() { return report.Write(); }

private:
    void RunFrame(VKespParameterPtr record)
    {
        position.SetCurrentFrame(*record);
        VRideInfoRecord::Fill(position, situation);
        BuildRideEventLog(position, situation, true);
        PumpTo(position, messages);
        network.Take(std::move(record));
        for (; network.HasData(); network.Pop())
        {
            const VKESPKmDataPtr km = network.Front();
            TakeKilometre(km);
            VKespMessageData message = VKespMessageData::OfKmResult(km);
            messages.Put(message);
            Message(progress, L"Расшифровка [завершено: " + KmProgress(*km));
        }
        PumpTo(*sheets, pages);
        PumpTo(messages, ends);
        position.ShiftFrame();
    }

    // To the overstep collector (and its messages to the message collector), the sheets, the reports and the
    // caller.
    void TakeKilometre(const VKESPKmDataPtr& km)
    {
        ++kilometreCount;
        collector.Put(km);
        PumpTo(collector, messages);
        sheets->Put(km);
        report.Put(km);
        kilometres.push_back(km);
    }

    std::wstring KmProgress(const VKESPKmData& km) const
    {
        return std::to_wstring(km.km) + L" км, прошло " + std::to_wstring(MinutesSince(start)) + L" мин]";
    }

    VDataSet& dataSet;
    VAprinfo& aprinfo;
    bool repairMode;
    VProgressInterface* progress;
    // Installed before the run; got once, so that a frame takes no lock for it.
    const VSituation& situation = VSituation::CheckedInstance();
    std::chrono::steady_clock::time_point start;
    bool cancelled = false;
    std::vector<VKESPKmDataPtr> kilometres;
    std::size_t kilometreCount = 0;
    VOverstepCollector collector;
    // Destroyed in this order from the last: the analyser, the message collector, the network, the report sink
    // and the sheet stage; the report sink writes its workbooks as it goes.
    std::unique_ptr<VSheetStage> sheets;
    VOverstepReportXLSX report;
    VRideEvaluation network;
    VMessageCollector messages;
    VPositionAnalyser position;
    VNull<VRawData> pages;
    VNull<VKespMessageData> ends;
};
} // namespace

std::vector<VTapeImage> ReadTapeImages(const std::wstring& imageFolder)
{
    std::vector<VTapeImage> images;
    std::wstring unread;
    for (const VWalkedEntry& entry : TreeEntries(NativePath(imageFolder) / "graph", unread))
    {
        if (!S_ISREG(entry.facts.st_mode))
            continue;
        const std::wstring stem = WidePath(entry.path.stem());
        std::vector<std::wstring> parts;
        for (std::size_t from = 0;;)
        {
            const std::size_t at = stem.find(L'_', from);
            parts.push_back(stem.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
            if (at == std::wstring::npos)
                break;
            from = at + 1;
        }
        if (parts.size() != 3)
            continue;
        try
        {
            std::size_t kmEnd = 0;
            std::size_t numberEnd = 0;
            const int km = std::stoi(parts[1], &kmEnd);
            const int number = std::stoi(parts[2], &numberEnd);
            if (kmEnd != parts[1].size() || numberEnd != parts[2].size())
                continue;
            images.push_back({WidePath(entry.path), parts[0], km, number});
        }
        catch (const std::logic_error&)
        {
        }
    }
    if (!unread.empty())
        VLogStream(LogLevelWarn) << L"Изображения лент прочитаны не все: " << unread;
    std::stable_sort(images.begin(), images.end(),
                     [](const VTapeImage& a, const VTapeImage& b)
                     { return a.letter != b.letter ? a.letter < b.letter : a.number < b.number; });
    return images;
}

std::int32_t TapeImageType(const std::wstring& letter)
{
    if (letter == L"G")
        return TAPE_GEOMETRY;
    if (letter == L"X")
        return 4;
    if (letter == L"E")
        return 5;
    return 0;
}

namespace
{
// An open file or folder, closed when it goes; -1 for none.
class VOpenHandle
{
public:
    explicit VOpenHandle(int handle = -1) : handle(handle) {}
    VOpenHandle(VOpenHandle&& other) noexcept : handle(std::exchange(other.handle, -1)) {}
    VOpenHandle& operator=(VOpenHandle&& other) noexcept
    {
        std::swap(handle, other.handle);
        return *this;
    }
    ~VOpenHandle()
    {
        if (handle >= 0)
            ::close(handle);
    }

    bool Held() const { return handle >= 0; }
    // Whether the lock of the operation (flock) is taken.
    bool Lock(int operation) const { return handle >= 0 && flock(handle, operation) == 0; }

private:
    int handle;
};

// The image folders of this process's runs, each open and locked shared until it is removed: a run at work holds its
// folder so, and the lock goes with the process, however it ends, whoever has its process id afterwards.
std::mutex heldFoldersGuard;
std::map<std::wstring, VOpenHandle> heldFolders;

// The lock file of the image folders in the temporary folder: shared while a run makes its folder and locks it,
// exclusive while the folders of killed runs are looked for, so that none is found made and not yet locked.
VOpenHandle LockImageFolders(const std::wstring& temp, int operation)
{
    VOpenHandle lock(
        ::open((NativePath(temp) / "recalc.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    return lock.Lock(operation) ? std::move(lock) : VOpenHandle();
}

// The folders "recalc.<pid>.<n>" that killed runs of this user left in the temporary folder: no run holds their lock.
// A folder of a run at work, of another user or behind a link is left alone, and so is every folder while another
// run makes its own.
void RemoveAbandonedRecalcFolders(const std::wstring& temp)
{
    const VOpenHandle all = LockImageFolders(temp, LOCK_EX | LOCK_NB);
    if (!all.Held())
        return;
    std::wstring unread;
    for (const VWalkedEntry& entry : FolderEntries(NativePath(temp), unread))
    {
        const std::string name = entry.path.filename().string();
        unsigned long pid = 0;
        unsigned long n = 0;
        if (std::sscanf(name.c_str(), "recalc.%lu.%lu", &pid, &n) != 2 ||
            name != "recalc." + std::to_string(pid) + "." + std::to_string(n))
            continue;
        if (!S_ISDIR(entry.facts.st_mode) || entry.facts.st_uid != geteuid())
            continue;
        const VOpenHandle folder(::open(entry.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.Lock(LOCK_EX | LOCK_NB))
            continue;
        const std::wstring notes = RemoveTree(entry.path, VLeftoverOwners::User);
        if (!notes.empty())
            VLogStream(LogLevelWarn) << L"Не удалось удалить папку прерванной перешифровки " << WidePath(entry.path)
                                     << L": " << notes;
        else
            VLogStream(LogLevelInfo) << L"Удалена папка прерванной перешифровки " << WidePath(entry.path);
    }
    if (!unread.empty())
        VLogStream(LogLevelWarn) << L"Папки прерванных перешифровок не просмотрены: " << unread;
}
} // namespace

std::wstring MakeRecalcFolderName()
{
    const std::wstring temp = VDirectory::Instance().GetTempDir().GetFullName();
    RemoveAbandonedRecalcFolders(temp);
    // Without the lock file (a temporary folder without room) the folder is made all the same.
    const VOpenHandle making = LockImageFolders(temp, LOCK_SH);
    for (unsigned n = 0;; ++n)
    {
        const std::wstring name =
            InFolder(temp, L"recalc." + std::to_wstring(static_cast<unsigned>(getpid())) + L"." + std::to_wstring(n));
        // A name is taken by an entry of any kind, a dangling link too, and by a thread that made it first; a free
        // name that cannot be made means the temporary folder cannot be written, and the next number would fare no
        // better.
        bool made = false;
        CreateFolders(name, made);
        std::error_code error;
        if (!made && fs::exists(fs::symlink_status(NativePath(name), error)))
            continue;
        if (!made)
            throw VSimpleException(L"Не удалось создать папку", name);
        VOpenHandle folder(::open(NativePath(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.Lock(LOCK_SH))
            VLogStream(LogLevelWarn) << L"Не удалось заблокировать папку перешифровки " << name;
        const std::lock_guard lock(heldFoldersGuard);
        heldFolders[name] = std::move(folder);
        return name;
    }
}

void RemoveRecalcFolder(const std::wstring& folder)
{
    const std::wstring notes = folder.empty() ? L"" : RemoveTree(NativePath(folder));
    if (!notes.empty())
        VLogStream(LogLevelWarn) << L"Не удалось удалить папку перешифровки " << folder << L": " << notes;
    const std::lock_guard lock(heldFoldersGuard);
    heldFolders.erase(folder);
}

std::wstring MakeRedecodeFolderName(const std::wstring& dirCode, const std::wstring& wayName, bool repairMode)
{
    const VDateTime now = VDateTime::Now();
    wchar_t stamp[64];
    std::swprintf(stamp, 64, L"%04i.%02i.%02i %02i.%02i.%02i ", now.year, now.month, now.day, now.hour, now.minute,
                  now.second);
    return VFileName::SanitizeName(stamp + dirCode + L"-" + wayName + (repairMode ? L"(ФПО)" : L""));
}

std::wstring ClaimBaseName(const VAprinfo& aprinfo, const std::wstring& outputFolder, std::int64_t startTime)
{
    VBaseNameClaim claim = ClaimFreeBaseName(aprinfo, outputFolder, startTime, L"_aprinfo.html");
    if (!claim.refused.empty())
        throw VSimpleException(L"Не удалось создать файл", claim.refused);
    return std::move(claim.baseName);
}

bool RedecodeRide(bool save, bool repairMode, bool reverse, VDataSet& dataSet, VAprinfo& aprinfo,
                  VProgressInterface* progress, std::uint64_t firstFrame, std::uint64_t endFrame,
                  std::vector<VBasicOverstepPtr>& overstepsOut, std::vector<VKESPKmDataPtr>& kmResultsOut,
                  std::vector<VPicture>& tapeImagesOut, std::wstring& outputFolder, std::wstring& imageFolder,
                  const VSheetStageFactory& sheets)
{
    Message(progress, L"Загрузка параметров");
    if (progress && progress->IsCancelled())
        return false;
    if (!LoadRequiredParameters(dataSet) || !LoadRedecodeParameters(dataSet, aprinfo, reverse))
        return false;
    Message(progress, L"Инициализация расшифровщика");
    bool madeFolder = false;
    outputFolder = CreateOutputFolder(aprinfo, repairMode, madeFolder);
    const VRunMark runMark(outputFolder);
    const std::wstring baseName = ClaimBaseName(aprinfo, outputFolder, VDateTime::Now().ToTimeT());
    InstallSituation(dataSet, aprinfo, outputFolder, baseName);
    WriteRunFiles(aprinfo, outputFolder, baseName);
    const bool savePictures = VDetectOptions::Instance().GetVar(L"SAVE_POLICY_C4F").IsYes();
    if (repairMode || (save && savePictures))
        imageFolder = MakeRecalcFolderName();
    VImageFolderGuard imageFolderGuard(imageFolder);

    bool result = true;
    bool storedWhole = false;
    {
        std::optional<VRedecodeRun> run;
        run.emplace(dataSet, aprinfo, repairMode, progress, outputFolder, baseName,
                    MakeSheetStage(sheets, SheetSetup(dataSet, outputFolder, imageFolder, baseName, repairMode)));
        run->Run(firstFrame, endFrame, reverse);
        if (run->Cancelled())
        {
            // The sinks write as they go and as they end: what they wrote goes after them, and the ride file stays
            // as it was, so that a later run evaluates it whole.
            run.reset();
            RemoveRunOutput(outputFolder, baseName, madeFolder);
            VLogStream(LogLevelWarn) << L"Перешифровка файла " << dataSet.GetFileName()
                                     << L" прервана: файл не изменён, результаты не записаны";
            outputFolder.clear();
            imageFolder.clear();
            return false;
        }
        WriteRideResultPages(outputFolder, baseName, VPageWriting::Whole);
        const std::vector<VBasicOverstepPtr> oversteps = run->GetOversteps();
        // A ride whose every frame is corrupt in all its geometry channels leaves no kilometre to mark or to score:
        // the run has evaluated nothing, which is no success.
        const bool evaluated = run->GetKilometreCount() > 0;
        if (!evaluated)
        {
            VLogStream(LogLevelError) << L"Ни один километр не оценен: в кадрах " << dataSet.GetFileName()
                                      << L" нет годных измерений геометрии";
            result = false;
        }

        kmResultsOut = run->GetKilometres();
        if (repairMode)
        {
            overstepsOut = oversteps;
            VLogStream(3) << L"Для оценки ремонта: " << oversteps.size() << L" отступлений на " << kmResultsOut.size()
                          << L" км";
            for (const VTapeImage& image : ReadTapeImages(imageFolder))
                if (image.letter == L"G")
                {
                    bool read = false;
                    tapeImagesOut.push_back(TapePicture(image, TAPE_GEOMETRY, read));
                }
            VLogStream(3) << L"Для оценки ремонта: " << tapeImagesOut.size() << L" изображений ленты ГРК";
        }
        const VSituation& situation = VSituation::Instance();
        if (!situation.WriteSwitchesCsv(situation.GetSwitchesCsvPath(outputFolder)) ||
            !situation.WritePlanZeroLineCsv(situation.GetZeroLineCsvPath(outputFolder, true)) ||
            !situation.WriteLevelZeroLineCsv(situation.GetZeroLineCsvPath(outputFolder, false)))
        {
            VLogStream(1) << L"Не удалось записать таблицы кривых и стрелок в папку " << outputFolder;
            result = false;
        }
        // A run that evaluated nothing leaves the ride file's results of the decoding before.
        if (save && evaluated)
        {
            overstepsOut = oversteps;
            if (!SaveResults(dataSet, oversteps, savePictures, imageFolder, progress))
                result = false;
            else
                storedWhole = firstFrame == 0 && endFrame >= dataSet.GetFrameCount();
        }
        else
            VLogStream(3) << L"Сохранение отступлений не производилось";
        if (progress)
            progress->SetPosition(1, 0);
        // The caller of a repair estimate owns its image folder.
        if (repairMode)
            imageFolderGuard.Keep();
        // Written here rather than when the sink goes, so that a report that cannot be written fails the call.
        if (!run->WriteReports().empty())
            result = false;
        ReportProfile([](const std::string& line) { VLogStream(LogLevelDebug).WriteString(line); });
    }
    // A recovered ride that kesp has still to evaluate has now what its evaluation would give it, documents and all:
    // a run killed before its end leaves the mark, for the next start to evaluate the ride.
    if (storedWhole)
        UnmarkUnevaluatedRide(UnevaluatedRidesRoot(), dataSet.GetFileName());
    return result;
}
