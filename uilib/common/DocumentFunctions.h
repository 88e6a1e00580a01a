#pragma once

// Services around the documents the programs write (reports, exports): the export size limit, the folder
// documents are saved in, opening a finished document, and the default size of dialogs. Failures are
// std::runtime_error in the located form "message file:line"; the window handlers show them in the error
// boxes.

#include <string>

#include <wx/gdicmn.h>

class VOptionVar;
class wxWindow;

// The option's value as a whole signed 32-bit decimal number: an optional sign and digits, nothing else.
// Anything else raises "Некорректное значение %1% параметра %2%".
int OptionValueToInt(const VOptionVar& var);

// Whether the file may be exported: at most MAX_EXPORT_FILE_SIZE of the export options in megabytes of
// 1,000,000 bytes. A larger file is refused with the box "Размер файла превышает допустимый." and false.
// Raises "Файл %1% не существует." for a missing file, and the value error for a limit that is not a whole
// number or is negative (a negative size limit means nothing sensible, so it is reported, not applied).
bool CheckExportFileSize(const std::wstring& path);

// The folder in which exports / report documents are saved: asked for with a folder dialog when the set's
// SAVE_MODE is "Спрашивать при сохранении" (empty when the user cancels), else the set's save folder.
std::wstring GetExportFolder(wxWindow* parent);
std::wstring GetDocumentsFolder(wxWindow* parent);

// The main display's size times 0.7 (kind 1), 0.9 (kind 2) or 0.5 (any other kind).
wxSize GetDefaultDialogSize(int kind);

// The command that opens a file with the desktop's associated application.
inline constexpr const wchar_t* DefaultOpenCommand = L"xdg-open \"%f\"";

// Opens a finished document or a folder: the first "%f" of the command becomes the path and the command's program
// runs asynchronously with its arguments (blank-separated, double quotes group; no shell, so the path is one
// argument whatever it holds), in the program's environment with LC_ALL=C.UTF-8 where the session's code set is not
// UTF-8. A command that cannot start is logged and DefaultOpenCommand is tried. When that cannot start either, or
// the program ends with an error code (xdg-open without an application for the file), the path is shown as no
// program opened it: an HTML page in the suite's own viewer window (VReportView), the reason logged as information,
// anything else, the reason logged as an error, in the box
// "Не удалось открыть документ программой рабочего стола.\nФайл сохранён: <path>" ("…папку…\nПапка: <path>" for a
// folder). The end of the program is watched on the GUI thread.
void OpenDocumentWithCommand(const std::wstring& command, const std::wstring& path);
