#pragma once

// The support archive: the suite's own log files of the last days and its settings files, packed into one
// ZIP file under "log/" and "config/". Only the suite's own files are taken ("*.log" of the log folder and
// the named settings files of the config folder), so keys, database descriptions with their passwords or
// anything else a user keeps there never leave the machine this way.

#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"

class wxWindow;

// The settings files of the config folder that go into the archive.
const std::vector<std::wstring>& ArchivedSettingsFiles();

// The log files written during the last days (log folder, "*.log") followed by the settings files there are.
std::vector<VFileName> CollectArchiveFiles(int days);

// Writes the archive, replacing a file of that name. A file that cannot be added is logged and skipped. When
// the archive cannot be created or written, the box "Не удалось создать ZIP-файл!" is shown (parent may be
// null) and the result is false.
bool ArchiveLogFiles(wxWindow* parent, const std::wstring& archivePath, int days);
