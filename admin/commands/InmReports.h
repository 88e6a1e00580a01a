#pragma once

// The looks into a measurement file (.inm) without importing it: its information page, and its frames as a CSV
// table, one line a frame, written in blocks of 1024 frames under a progress window.

#include <cstdint>
#include <string>

class VProgressInterface;
class wxWindow;

// The whole information page of the file, UTF-8 text.
std::string MakeInmInfoPage(const std::wstring& inmPath);

// The progress message after the frames before `done` were written, of `total`, `elapsed` seconds and `bytes`
// into the run: "Запись v из u :: p% :: time", with the rate in KiB a second once more than 5 seconds have passed.
std::wstring InmCsvProgressMessage(std::uint64_t done, std::uint64_t total, std::int64_t elapsed, std::uint64_t bytes);

// What the conversion throws when the program's end stopped it.
inline constexpr const wchar_t* InmToCsvStoppedText = L"Преобразование прервано: программа завершает работу";

// Converts the file into the CSV table, replacing the output only when complete; the number of frames. The progress
// display may be null. VSimpleException "Не удалось открыть файл " with the input, "Не удалось открыть файл для
// записи " with the output, or "Не удалось прочитать файл" when a block does not read. The display is shown after
// each block; once it is cancelled (the program asked to end) the conversion stops there with VSimpleException
// InmToCsvStoppedText, the output as it was.
std::uint64_t ConvertInmToCsv(const std::wstring& inmPath, const std::wstring& csvPath, VProgressInterface* progress);

// The menu commands over the parent: the file dialogs (the output proposed as the input's path with ".html" or
// ".csv"), the work and its error box. The page is opened with the open command ("%f" the path). True when the
// output was written.
bool InmInfoCommand(wxWindow* parent, const std::wstring& openCommand);
bool InmToCsvCommand(wxWindow* parent);
