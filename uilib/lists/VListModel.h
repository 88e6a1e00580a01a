#pragma once

// The ride files of the data folder as the main frame lists them: the main-way files (.c4f) and the station-way
// files (.s4f), each kind with a cache file in the folder so that reading the folder again opens only the files
// that are new or changed, and the files the user selected in each list. It also carries out the file operations
// of the commands: copying files in and out, deleting, adding and re-reading single files. Everything runs on the
// GUI thread behind a progress window.

#include <cstdint>
#include <string>
#include <vector>

#include "uilib/lists/VListFiles.h"
#include "uilib/lists/VListStations.h"

class VFileName;
class VListTrails;
class wxWindow;

// One kind of ride file of the data folder: its list and where the list comes from.
template <typename List> struct VFolderList
{
    List list;
    // In the folder: the list's cache file.
    std::wstring cacheName;
    // The names of the kind, "*" standing for any text.
    std::wstring mask;
    std::wstring folder;
    // The items reflect the folder: set by a completed scan, cleared by a cancelled one, a change of folder and a
    // missing folder.
    bool loaded = false;
};

class VListModel
{
public:
    // The folder may be empty: each scan names the folder again.
    explicit VListModel(const std::wstring& folder);

    // Brings the list up to date with the folder (its cache, new files, changed and removed files); true when
    // the list is complete, false when the folder is missing or the user cancelled. A file that cannot be read
    // stays listed, marked damaged, and is read again at the next scan. The main-way list is then ordered by the
    // ride date. Force looks for new files even when the folder's time has not moved.
    bool ReadMainWayFiles(const std::wstring& folder, const VListTrails& trails, bool force);
    bool ReadStationWayFiles(const std::wstring& folder, const VListTrails& trails, bool force);

    // Copies the named files of the source folder into the data folder and lists them; a file of the same name
    // is replaced only when the user says so, and only once the new copy is whole. A file that cannot be read as
    // the list reads it is not copied; the closing message names it with its damage.
    void CopyMainFilesIn(const std::vector<std::wstring>& names, const std::wstring& sourceFolder,
                         const VListTrails& trails, wxWindow* parent);
    void CopyStationFilesIn(const std::vector<std::wstring>& names, const std::wstring& sourceFolder,
                            const VListTrails& trails, wxWindow* parent);

    // Copies the selected files into the folder; the lists stay as they are.
    void CopyMainSelectionTo(const std::wstring& folder, wxWindow* parent);
    void CopyStationSelectionTo(const std::wstring& folder, wxWindow* parent);

    // Deletes the selected files (the caller has asked), into the user's trash when toRecycleBin is set.
    void DeleteMainFiles(bool toRecycleBin);
    void DeleteStationFiles(bool toRecycleBin);

    // Lists a new file or re-reads the listed one of that name; true when its description could be read. The
    // cache is not written.
    bool AddFile(const VFileName& file);
    bool AddStationFile(const VFileName& file);

    // After a command renamed a ride file: the listed item of that name takes the new path and is read again
    // (its registration flag cleared); a file not listed is added.
    void UpdateMainItem(const VFileName& listed, const std::wstring& newPath);
    void UpdateStationItem(const VFileName& listed, const std::wstring& newPath);

    // Writes the cache of the list (when its folder exists and the list is loaded).
    void SaveMainCache();
    void SaveStationCache();

    VListFiles& GetMainFiles() { return mainFiles.list; }
    const VListFiles& GetMainFiles() const { return mainFiles.list; }
    VListStations& GetStationFiles() { return stationFiles.list; }
    const VListStations& GetStationFiles() const { return stationFiles.list; }
    // Filled from the list controls by the frame: what copying out and deleting work on.
    VListFiles& GetMainSelection() { return mainSelection; }
    VListStations& GetStationSelection() { return stationSelection; }
    bool IsMainLoaded() const { return mainFiles.loaded; }
    bool IsStationLoaded() const { return stationFiles.loaded; }
    const std::wstring& GetFolder() const { return mainFiles.folder; }
    // Seconds since 1970: the data folder's last-write time when new files were last looked for; 0 unknown.
    std::int64_t GetFolderScanTime() const { return folderScanTime; }

private:
    template <typename List>
    bool ScanFolder(VFolderList<List>& files, const std::wstring& folder, const VListTrails& trails, bool force,
                    const std::wstring& title);
    template <typename List> bool ReadCache(VFolderList<List>& files);
    template <typename List> void AddNewFiles(VFolderList<List>& files);
    template <typename List>
    void CopyFilesIn(VFolderList<List>& files, const std::vector<std::wstring>& names,
                     const std::wstring& sourceFolder, const VListTrails& trails, wxWindow* parent);
    template <typename List> void DeleteFiles(VFolderList<List>& files, const List& selection, bool toRecycleBin);
    // The folder's time becomes the scan time and the cache is written: after copying in and deleting.
    template <typename List> void FinishFolderChange(VFolderList<List>& files);

    VFolderList<VListFiles> mainFiles;
    VListFiles mainSelection;
    VFolderList<VListStations> stationFiles;
    VListStations stationSelection;
    std::int64_t folderScanTime = 0;
};
