#pragma once

// The end of a batch command over several rides: the errors it collected are shown, and, for the commands that
// keep a log of their own, offered to be saved as a file of the log folder and opened for the user.

#include <string>

class wxWindow;

// True when there were no errors (nothing is shown). Otherwise the box "Операция завершена с ошибками" shows the
// errors; with a default log name the user is asked whether to save them, chooses the file in the log folder, and
// the saved file is opened with the desktop's application (a file that cannot be written is told, not opened).
// False whenever there were errors.
bool SaveErrorLogOnFailure(wxWindow* parent, const std::wstring& errors, const std::wstring& defaultLogName = {});

// The end of a write of rides into the database: without errors the box "Операция завершена" says that it is done
// and, under it, lists the notices of what was stored but left out (a curve without its plan element; what the
// rides did not hold is in the program log as information); with errors as SaveErrorLogOnFailure, the notices
// after the errors.
bool ReportDatabaseWrite(wxWindow* parent, const std::wstring& errors, const std::wstring& notices,
                         const std::wstring& defaultLogName);
