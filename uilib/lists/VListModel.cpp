#include "uilib/lists/VListModel.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

#include <boost/make_shared.hpp>

#include <wx/msgdlg.h>

#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/lists/ListCache.h"
#include "uilib/lists/RideFileCopy.h"
#include "uilib/lists/VDescriptionReader.h"
#include "uilib/lists/VListTrails.h"

namespace
{
constexpr std::size_t NotListed = static_cast<std::size_t>(-1);
// The main-way list is shown ordered by this column: the ride date.
constexpr std::int32_t RideDateColumn = 1;

using VProgressPtr = std::unique_ptr<VProgressInterface>;

VProgressPtr OpenProgress(unsigned bars, const std::wstring& title)
{
    return VProgressPtr(CreateProgressWindow(bars, title, true));
}

// The last-write time and size of a file or folder; false when it does not exist.
bool StatusOf(const std::wstring& path, FileTimes& times)
{
    return !path.empty() && VFileName(path).GetFileTimes(&times);
}

template <typename Items> std::size_t FindByName(const Items& items, const std::wstring& name)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->GetName() == name)
            return i;
    return NotListed;
}

template <typename List> void RemoveByName(List& list, const std::wstring& name)
{
    auto& items = list.GetItems();
    const std::size_t index = FindByName(items, name);
    if (index != NotListed)
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}

// The file names of the rides registered in the database.
std::unordered_set<std::wstring> RegisteredNames(const VListTrails& trails)
{
    std::unordered_set<std::wstring> names;
    for (const auto& trail : trails.GetItems())
        names.insert(trail->File.GetName());
    return names;
}

// Shows the position and the line of a long loop at most every few dozen milliseconds, the first one at once.
class VProgressPacer
{
public:
    explicit VProgressPacer(VProgressInterface& progress) : progress(progress) {}

    void Show(unsigned position, const std::wstring& line)
    {
        const auto now = std::chrono::steady_clock::now();
        if (shown && now - last < Interval)
            return;
        shown = true;
        last = now;
        progress.SetMessage(0, line);
        progress.SetPosition(0, position);
        progress.Update();
    }

private:
    static constexpr std::chrono::milliseconds Interval{40};
    VProgressInterface& progress;
    std::chrono::steady_clock::time_point last;
    bool shown = false;
};

std::wstring CopiedText(std::size_t done, std::size_t count)
{
    return L"Скопировано " + std::to_wstring(done) + L" из " + std::to_wstring(count) + L" файлов";
}

// The closing message of copying files in, with the files refused, one a line: name, " - " and the damage.
std::wstring AddedText(const std::vector<std::wstring>& refused)
{
    std::wstring text = L"Добавление файлов завершено";
    if (refused.empty())
        return text;
    text += L"\n\nНе добавлены поврежденные файлы: " + std::to_wstring(refused.size());
    for (const std::wstring& line : refused)
        text += L"\n" + line;
    return text;
}

std::wstring ReplaceQuestion(const std::wstring& name)
{
    return L"Файл с именем \"" + name + L"\" уже существует  в папке. Заменить?";
}

void TellUnreadable(const std::wstring& path)
{
    VMessageBox(wxString(L"Файл " + path + L" не удалось прочитать. Он был перемещён в папку Hell"),
                wxMessageBoxCaptionStr, wxOK | wxCENTRE, nullptr);
}

// Moves a file that could not be handled into the subfolder "Hell" of the folder, out of the list's way.
void MoveToHell(const VFileName& file, const std::wstring& folder)
{
    namespace fs = std::filesystem;
    const VFileName hell(folder, L"Hell");
    hell.CreateFolder();
    std::error_code error;
    const fs::path from(platform::ToPath(file.GetFullName()));
    fs::copy_file(from, platform::ToPath(VFileName(hell, file.GetName()).GetFullName()),
                  fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::remove(from, error);
}

// The cache and its page are renamed into the folder, which moves the folder's time: when nothing else moved it
// since the scan, the scan time given follows, so that the list's own files are no change at the next scan.
// A cache made during the scan is written when it holds every item; otherwise the cache is made from the items.
template <typename List>
void WriteCache(const VFolderList<List>& files, std::int64_t* scanTime = nullptr,
                const VListCacheWriter* made = nullptr)
{
    FileTimes before;
    if (!files.loaded || !StatusOf(files.folder, before))
        return;
    if (made != nullptr && made->GetRecordCount() == files.list.GetCount())
        made->Write(files.folder, files.cacheName);
    else
        WriteListCache(files.list, files.folder, files.cacheName);
    FileTimes after;
    if (scanTime != nullptr && before.lastWriteTime == *scanTime && StatusOf(files.folder, after))
        *scanTime = after.lastWriteTime;
}

template <typename List> bool AddOrReread(List& list, const VFileName& file)
{
    using Description = typename List::Item::element_type;
    auto& items = list.GetItems();
    const std::size_t index = FindByName(items, file.GetName());
    if (index != NotListed)
        return items[index]->ReadFromFile();
    auto description = boost::make_shared<Description>(file, false);
    const bool read = description->ReadFromFile();
    items.push_back(description);
    return read;
}

template <typename List> void UpdateItem(List& list, const VFileName& listed, const std::wstring& newPath)
{
    auto& items = list.GetItems();
    const std::size_t index = FindByName(items, listed.GetName());
    if (index == NotListed)
    {
        AddOrReread(list, VFileName(newPath));
        return;
    }
    items[index]->SetFullName(newPath);
    items[index]->ReadFromFile();
    items[index]->IsInBase = false;
}

template <typename List>
void CopySelectionTo(const List& selection, const std::wstring& folder, const std::wstring& dataFolder,
                     wxWindow* parent)
{
    if (IsSameLocation(folder, dataFolder))
    {
        VMessageBox(wxString(L"Файлы уже находятся в папке " + folder), wxString(L"Копирование файлов"),
                    wxOK | wxCENTRE, parent);
        return;
    }
    const auto& items = selection.GetItems();
    const std::size_t count = items.size();
    VProgressPtr progress = OpenProgress(2, L"Копирование файлов");
    progress->SetRange(0, 100);
    progress->SetRange(1, static_cast<unsigned>(count));
    progress->SetMessage(0, L"Копирование...");
    progress->SetMessage(1, CopiedText(0, count));
    for (std::size_t i = 1; i <= count; ++i)
    {
        if (progress->IsCancelled())
            break;
        const VFileName& source = *items[i - 1];
        const VFileName destination(folder, source.GetName());
        if (destination.Exists() &&
            VMessageBox(wxString(ReplaceQuestion(source.GetName())), wxString(L"Копирование файлов"), wxYES_NO,
                        parent) == wxID_NO)
        {
            progress->SetMessage(1, CopiedText(i, count));
            progress->SetPosition(1, static_cast<unsigned>(i));
            continue;
        }
        std::wstring refusal;
        if (!CopyRideFile(source, destination, progress.get(), &refusal))
        {
            VMessageBox(wxString(L"Копирование файлов завершилось с ошибкой\n" + refusal), wxString(L"Копирование"),
                        wxOK | wxCENTRE, parent);
            break;
        }
        progress->SetMessage(1, CopiedText(i, count));
        progress->SetPosition(1, static_cast<unsigned>(i));
    }
}
} // namespace

VListModel::VListModel(const std::wstring& folder)
{
    mainFiles.cacheName = L"_cache_magistrals.tmp";
    mainFiles.mask = L"*.c4f";
    mainFiles.folder = folder;
    stationFiles.cacheName = L"_cache_stations.tmp";
    stationFiles.mask = L"*.s4f";
    stationFiles.folder = folder;
}

bool VListModel::ReadMainWayFiles(const std::wstring& folder, const VListTrails& trails, bool force)
{
    if (!ScanFolder(mainFiles, folder, trails, force, L"Чтение файлов главных путей"))
        return false;
    mainFiles.list.SortByColumn(RideDateColumn, true);
    return true;
}

bool VListModel::ReadStationWayFiles(const std::wstring& folder, const VListTrails& trails, bool force)
{
    return ScanFolder(stationFiles, folder, trails, force, L"Чтение файлов станционных путей");
}

template <typename List>
bool VListModel::ScanFolder(VFolderList<List>& files, const std::wstring& folder, const VListTrails& trails,
                            bool force, const std::wstring& title)
{
    auto& items = files.list.GetItems();
    if (folder != files.folder)
    {
        files.folder = folder;
        items.clear();
        files.loaded = false;
    }
    FileTimes folderTimes;
    if (!StatusOf(folder, folderTimes))
    {
        if (!folder.empty())
            VMessageBox(wxString(L"Не существует папка файлов с поездками " + folder), wxString(L"Ошибка"),
                        wxOK | wxCENTRE | wxICON_NONE, nullptr);
        items.clear();
        files.loaded = false;
        return false;
    }
    VProgressPtr progress = OpenProgress(1, title);
    progress->SetPosition(0, 0);
    if (!files.loaded)
    {
        progress->SetMessage(0, L"Чтение кэш-файла");
        progress->Update();
        if (!ReadCache(files))
        {
            items.clear();
            folderScanTime = 0;
        }
    }
    if (folderTimes.lastWriteTime != folderScanTime || force)
    {
        progress->SetMessage(0, L"Добавление новых файлов");
        progress->Update();
        AddNewFiles(files);
        folderScanTime = folderTimes.lastWriteTime;
    }

    const std::wstring checking = L"Обновление информации о файлах";
    progress->SetMessage(0, checking);
    const std::size_t count = items.size();
    progress->SetRange(0, static_cast<unsigned>(count));

    // Which files are gone and which changed; the changed ones are read on worker threads meanwhile.
    std::vector<bool> exists(count);
    std::vector<std::size_t> readOrder(count, NotListed);
    std::vector<std::function<bool()>> reads;
    for (std::size_t i = 0; i < count; ++i)
    {
        FileTimes times;
        exists[i] = StatusOf(items[i]->GetFullName(), times);
        if (exists[i] && (times.lastWriteTime != items[i]->FileModified || times.size != items[i]->FileSize))
        {
            readOrder[i] = reads.size();
            reads.push_back([item = items[i]] { return item->ReadFromFile(); });
        }
    }
    // An item was read again, skipped or missing: the cache no longer holds the list.
    bool changed = !reads.empty();
    // With every file there, the items keep their places and the cache is made while the files are read: each
    // record as soon as its item is done. A missing file moves the items after it: the cache is made at the end.
    std::optional<VListCacheWriter> cache;
    if (changed && std::all_of(exists.begin(), exists.end(), [](bool there) { return there; }))
        cache.emplace(count);
    VDescriptionReader reader(std::move(reads));

    // The window shows the item at hand a few dozen times a second: at every item, its drawing would take longer
    // than the check itself.
    VProgressPacer pacer(*progress);
    const std::unordered_set<std::wstring> registered = RegisteredNames(trails);
    std::vector<std::size_t> gone;
    for (std::size_t i = 0; i < count; ++i)
    {
        auto& item = *items[i];
        pacer.Show(static_cast<unsigned>(i), checking);
        if (!exists[i])
        {
            gone.push_back(i);
            changed = true;
        }
        else
        {
            if (readOrder[i] != NotListed)
            {
                const std::wstring reading = L"Чтение файлов [" + std::to_wstring(i + 1) + L" из " +
                                             std::to_wstring(count) + L"]: " + item.GetName();
                // A file that cannot be read stays listed, marked with its damage; the next scan reads it again,
                // so that a file that could not be read for a moment gets its description once it can.
                if (reader.Result(readOrder[i], [&pacer, i, &reading] { pacer.Show(static_cast<unsigned>(i), reading); }))
                    VLogStream(LogLevelInfo) << L"Добавлен файл: " << item.GetFullName();
                else
                    VLogStream(LogLevelInfo) << L"Пропущен файл: " << item.GetFullName() << L": " << item.Damage;
            }
            files.list.SetInBase(i, registered.count(item.GetName()) > 0);
            if (cache)
                cache->Add(item);
        }
        if (progress->IsCancelled())
        {
            items.clear();
            files.loaded = false;
            return false;
        }
    }
    for (auto index = gone.rbegin(); index != gone.rend(); ++index)
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(*index));
    files.loaded = true;
    if (changed)
    {
        progress->SetMessage(0, L"Запись в кэш-файл");
        progress->SetPosition(0, 0);
        progress->Update();
        WriteCache(files, &folderScanTime, cache ? &*cache : nullptr);
    }
    return true;
}

template <typename List> bool VListModel::ReadCache(VFolderList<List>& files)
{
    // Whatever the cache holds, files may have come since it was written.
    folderScanTime = 0;
    return ReadListCache(files.list, files.folder, files.cacheName);
}

template <typename List> void VListModel::AddNewFiles(VFolderList<List>& files)
{
    using Description = typename List::Item::element_type;
    auto& items = files.list.GetItems();
    std::unordered_set<std::wstring> listed;
    for (const auto& item : items)
        listed.insert(item->GetName());
    for (const VFileName& file : ListFolderFiles(files.folder, files.mask))
    {
        // Hidden files (among them the temporary file of a copy) are no rides of the list.
        if (file.GetName().starts_with(L'.') || listed.count(file.GetName()) > 0)
            continue;
        try
        {
            // Time and size 0: the check of the listed files reads it.
            items.push_back(boost::make_shared<Description>(file, false));
            listed.insert(file.GetName());
        }
        catch (...)
        {
            TellUnreadable(file.GetFullName());
            MoveToHell(file, file.GetPath());
        }
    }
}

template <typename List>
void VListModel::CopyFilesIn(VFolderList<List>& files, const std::vector<std::wstring>& names,
                             const std::wstring& sourceFolder, const VListTrails& trails, wxWindow* parent)
{
    using Description = typename List::Item::element_type;
    // Each file would be its own source: replacing it could only lose it.
    if (IsSameLocation(sourceFolder, files.folder))
    {
        VMessageBox(wxString(L"Файлы уже находятся в папке " + files.folder), wxString(L"Копирование файлов"),
                    wxOK | wxCENTRE, parent);
        return;
    }
    const std::size_t count = names.size();
    VProgressPtr progress = OpenProgress(2, L"Добавление файлов");
    progress->SetRange(0, 100);
    progress->SetRange(1, static_cast<unsigned>(count));
    progress->SetMessage(0, L"Копирование...");
    progress->SetMessage(1, CopiedText(0, count));
    const std::unordered_set<std::wstring> registered = RegisteredNames(trails);
    auto& items = files.list.GetItems();
    std::vector<std::wstring> refused;
    bool stopped = false;
    for (std::size_t i = 0; i < count && !stopped; ++i)
    {
        if (progress->IsCancelled())
        {
            stopped = true;
            break;
        }
        const VFileName source(sourceFolder, names[i]);
        const VFileName destination(files.folder, names[i]);
        bool copied = false;
        try
        {
            // A file the list could not read is not copied in: it is named in the closing message.
            Description checked(source, true);
            if (checked.IsDamaged())
            {
                refused.push_back(names[i] + L" - " + checked.Damage);
                progress->SetMessage(1, CopiedText(i + 1, count));
                progress->SetPosition(1, static_cast<unsigned>(i + 1));
                continue;
            }
            FileTimes sourceTimes;
            FileTimes destinationTimes;
            if (StatusOf(source.GetFullName(), sourceTimes) && StatusOf(destination.GetFullName(), destinationTimes))
            {
                const int answer = VMessageBox(wxString(ReplaceQuestion(names[i]) + L"\n\n" +
                                                        ReplaceComparisonText(sourceTimes, destinationTimes)),
                                               wxString(L"Копирование файлов"), wxYES_NO | wxCANCEL, parent);
                if (answer == wxID_CANCEL)
                {
                    stopped = true;
                    break;
                }
                if (answer == wxID_NO)
                {
                    progress->SetMessage(1, CopiedText(i + 1, count));
                    progress->SetPosition(1, static_cast<unsigned>(i + 1));
                    continue;
                }
            }
            // The listed file of that name stays listed until its replacement is whole.
            std::wstring refusal;
            if (!CopyRideFile(source, destination, progress.get(), &refusal))
            {
                // A copy the user stopped is no failure to tell.
                if (!progress->IsCancelled())
                    VMessageBox(wxString(L"Копирование файлов завершилось с ошибкой\n" + refusal),
                                wxString(L"Копирование"), wxOK | wxCENTRE | wxICON_ERROR, parent);
                stopped = true;
                break;
            }
            copied = true;
            RemoveByName(files.list, names[i]);
            auto description = boost::make_shared<Description>(destination, false);
            description->ReadFromFile();
            items.push_back(description);
            if (registered.count(names[i]) > 0)
                files.list.SetInBase(items.size() - 1, true);
            progress->SetMessage(1, CopiedText(i + 1, count));
            progress->Step(1);
        }
        catch (...)
        {
            TellUnreadable(names[i]);
            // Only a file this copy made is moved: a ride that was there before stays where it is.
            if (copied)
            {
                RemoveByName(files.list, names[i]);
                MoveToHell(destination, files.folder);
            }
        }
    }
    progress->SetMessage(0, L"Запись в кэш-файл");
    FinishFolderChange(files);
    if (!stopped)
        VMessageBox(wxString(AddedText(refused)), wxString(L"Копирование"),
                    wxOK | wxCENTRE | (refused.empty() ? 0 : wxICON_WARNING), parent);
}

template <typename List>
void VListModel::DeleteFiles(VFolderList<List>& files, const List& selection, bool toRecycleBin)
{
    const auto& chosen = selection.GetItems();
    const std::size_t count = chosen.size();
    VProgressPtr progress = OpenProgress(1, L"Удаление файлов");
    progress->SetMessage(0, L"Удаление...");
    progress->SetRange(0, static_cast<unsigned>(count));
    for (std::size_t i = 0; i < count; ++i)
    {
        if (progress->IsCancelled())
            break;
        const VFileName& file = *chosen[i];
        if (toRecycleBin)
        {
            if (file.MoveToRecycleBin())
            {
                RemoveByName(files.list, file.GetName());
                VLogStream(LogLevelInfo) << L"Перемещен в корзину файл " << file.GetFullName();
            }
            else
                VLogStream(LogLevelError) << L"Не удалось переместить в корзину файл " << file.GetFullName();
        }
        else
        {
            bool removed = false;
            try
            {
                removed = file.Remove();
            }
            catch (const std::exception&)
            {
                // Logged below as not removed.
            }
            if (removed)
            {
                RemoveByName(files.list, file.GetName());
                VLogStream(LogLevelInfo) << L"Удален файл " << file.GetFullName();
            }
            else
                VLogStream(LogLevelError) << L"Не удалось удалить файл " << file.GetFullName();
        }
        progress->SetMessage(0, L"Удалено " + std::to_wstring(i + 1) + L" из " + std::to_wstring(count) + L" файлов");
        progress->Step(0);
    }
    progress->SetMessage(0, L"Запись в кэш-файл");
    FinishFolderChange(files);
}

template <typename List> void VListModel::FinishFolderChange(VFolderList<List>& files)
{
    FileTimes times;
    if (StatusOf(files.folder, times))
        folderScanTime = times.lastWriteTime;
    WriteCache(files, &folderScanTime);
}

void VListModel::CopyMainFilesIn(const std::vector<std::wstring>& names, const std::wstring& sourceFolder,
                                 const VListTrails& trails, wxWindow* parent)
{
    CopyFilesIn(mainFiles, names, sourceFolder, trails, parent);
}

void VListModel::CopyStationFilesIn(const std::vector<std::wstring>& names, const std::wstring& sourceFolder,
                                    const VListTrails& trails, wxWindow* parent)
{
    CopyFilesIn(stationFiles, names, sourceFolder, trails, parent);
}

void VListModel::CopyMainSelectionTo(const std::wstring& folder, wxWindow* parent)
{
    CopySelectionTo(mainSelection, folder, mainFiles.folder, parent);
}

void VListModel::CopyStationSelectionTo(const std::wstring& folder, wxWindow* parent)
{
    CopySelectionTo(stationSelection, folder, stationFiles.folder, parent);
}

void VListModel::DeleteMainFiles(bool toRecycleBin)
{
    DeleteFiles(mainFiles, mainSelection, toRecycleBin);
}

void VListModel::DeleteStationFiles(bool toRecycleBin)
{
    DeleteFiles(stationFiles, stationSelection, toRecycleBin);
}

bool VListModel::AddFile(const VFileName& file)
{
    return AddOrReread(mainFiles.list, file);
}

bool VListModel::AddStationFile(const VFileName& file)
{
    return AddOrReread(stationFiles.list, file);
}

void VListModel::UpdateMainItem(const VFileName& listed, const std::wstring& newPath)
{
    UpdateItem(mainFiles.list, listed, newPath);
}

void VListModel::UpdateStationItem(const VFileName& listed, const std::wstring& newPath)
{
    UpdateItem(stationFiles.list, listed, newPath);
}

void VListModel::SaveMainCache()
{
    WriteCache(mainFiles);
}

void VListModel::SaveStationCache()
{
    WriteCache(stationFiles);
}
