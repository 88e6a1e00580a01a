#pragma once

// The program log of the on-board program: a new file for every run in the log folder, named with the start time
// and the process id, after the program's logs older than 30 days are removed and a single log file of the older
// kind is moved into the log backup folder.

#include <cstdint>
#include <string>
#include <vector>

// ".YYYYMMDD_hhmmss" of the calendar time (seconds since 1970) in local time.
std::wstring LegacyLogStamp(std::int64_t time);

// Moves "<name>" of the log folder, when it exists, into the backup folder as "<name>" and the stamp of its last
// write time, then removes the backups "<name>.*" whose file names sort below "<name>" and the stamp of that time
// less 2,600,000 seconds. The removed paths; nothing is moved or removed without the file.
std::vector<std::wstring> RotateLegacyLog(const std::wstring& logFolder, const std::wstring& backupFolder,
                                          const std::wstring& name);

// Opens the log of this run ("kesp[...].log", debug records kept when asked) and writes one line for every log
// that was removed on the way.
void OpenKespLog(bool debugLogging);
