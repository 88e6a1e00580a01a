/*
 * Gives two views of a measurement file, an HTML information page and a CSV table of frames, each
 * with a menu command that asks for the paths and runs the work inside ShowingErrors.
 * MakeInmInfoPage composes the page in memory. ConvertInmToCsv first counts the frames, then has
 * ConvertInmFileToCsv write to a temporary path handed out by ReplaceWholeFile. A callback passed
 * along reports the progress and stops the conversion by throwing.
 */
#include "admin/commands/InmReports.h"

#include <chrono>
#include <filesystem>
#include <iomanip>
#include <sstream>

#include "admin/commands/CommandSupport.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/InmDump.h"
#include "c4flib/VInmReader.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"

namespace
{
const wchar_t* InmFilter = L"Файл измерительной информации(*.inm)|*.inm";

// Whole seconds since the epoch; they are used as differences, for the elapsed time and the rate.
std::int64_t Seconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

std::string MakeInmInfoPage(const std::wstring& inmPath)
{
    std::wostringstream page;
    page << HtmlPageHeader(HtmlEscape(inmPath), L"", VHtmlCharset::Utf8) << L"<table><tbody>\n";
    VInmReader reader;
    reader.Load(inmPath);
    // Adds its output inside the table opened above, so the header, these rows and the closing
    // tags must stay in this order.
    WriteInmFileInfoHtml(reader, VInfoTableForm::Html, page);
    page << L"</tbody></table>\n" << HtmlPageFooter();
    // The encoding has to agree with the charset declared in the page header.
    return WStringToUtf8(page.str());
}

std::wstring InmCsvProgressMessage(std::uint64_t done, std::uint64_t total, std::int64_t elapsed, std::uint64_t bytes)
{
    std::wostringstream text;
    // Keeps the numbers free of digit grouping and with a decimal point, whatever the global
    // locale is.
    text.imbue(std::locale::classic());
    // An empty file counts as finished instead of dividing by zero; 1024 of 4096 frames gives
    // 25.00.
    const double percent = total == 0 ? 100.0 : static_cast<double>(done) * 100 / static_cast<double>(total);
    text << L"Запись " << done << L" из " << total << L" :: " << std::fixed << std::setprecision(2) << percent
         << L"% :: " << FormatDuration(elapsed);
    // The limit also keeps the divisor from being zero. 10485760 bytes in 10 seconds are 1048576 a
    // second, shown as 1024.
    if (elapsed > 5)
        text << L" :: " << ((bytes / static_cast<std::uint64_t>(elapsed)) >> 10) << L" КБ/сек";
    return text.str();
}

std::uint64_t ConvertInmToCsv(const std::wstring& inmPath, const std::wstring& csvPath, VProgressInterface* progress)
{
    // Opened here just for the frame count and closed again, since the conversion below takes the
    // path. A file that does not open fails before the output is touched.
    VInmReader reader;
    if (!reader.Open(VFileName(inmPath)))
        throw VSIMPLE_EXCEPTION(L"Не удалось открыть файл " + inmPath, L"");
    const std::uint64_t total = reader.GetFrameCount();
    reader.Close();

    const std::int64_t start = Seconds();
    if (progress != nullptr)
    {
        progress->SetRange(0, static_cast<unsigned>(total));
        progress->SetMessage(0, InmCsvProgressMessage(0, total, 0, 0));
    }
    // The count given to the previous callback, so the display runs one call behind: calls with
    // 1024 and 2048 show 0 and 1024.
    std::uint64_t before = 0;
    const auto convert = [&](const std::filesystem::path& temporary)
    {
        const auto shown = [&](std::uint64_t done, std::uint64_t)
        {
            // Without a display the test for the program's end is skipped too, so such a run
            // cannot be stopped from here.
            if (progress == nullptr)
                return;
            // A size that cannot be read is shown as zero bytes; the error_code overload keeps it
            // from throwing and ending the conversion.
            std::error_code ignored;
            const auto bytes = std::filesystem::file_size(temporary, ignored);
            progress->SetMessage(0, InmCsvProgressMessage(before, total, Seconds() - start,
                                                          ignored ? 0 : static_cast<std::uint64_t>(bytes)));
            progress->SetPosition(0, static_cast<unsigned>(before));
            // The table half written is taken away, the output left as it was.
            if (ProgramEnds(*progress))
                throw VSIMPLE_EXCEPTION(InmToCsvStoppedText, inmPath);
            before = done;
        };
        std::wstring refusal;
        if (!ConvertInmFileToCsv(inmPath, platform::ToWide(temporary), shown, &refusal))
        {
            // A dump that could not be written is told by its reason; otherwise the measurement file failed.
            if (!refusal.empty())
                throw VSIMPLE_EXCEPTION(L"Не удалось сохранить файл", refusal);
            throw VSIMPLE_EXCEPTION(L"Не удалось прочитать файл", inmPath);
        }
        if (progress != nullptr)
        {
            // The callback lags by one call and never shows the full count, so the end position is
            // set here.
            progress->SetPosition(0, static_cast<unsigned>(total));
            progress->SetMessage(0, L"Завершение записи");
        }
        // Every failure leaves by an exception, so reaching this point means a complete table.
        return true;
    };
    // The replacement sits outside the callback: an exception from convert passes through here and
    // skips the log record below.
    ReplaceWholeFile(csvPath, convert);
    GetProgramLog().Write(VLogRecord(L"Экспорт измерений в файл " + csvPath + L" (" + std::to_wstring(total) +
                                         L" записей) занял " + FormatDuration(Seconds() - start),
                                     LogLevelInfo));
    return total;
}

bool InmInfoCommand(wxWindow* parent, const std::wstring& openCommand)
{
    bool written = false;
    ShowingErrors(parent,
                  [&]
                  {
                      const std::wstring inm = AskOpenPath(parent, L"Открыть", std::wstring(), InmFilter);
                      if (inm.empty())
                          return;
                      const VFileName input(inm);
                      const std::wstring page = AskSavePath(parent, L"Сохранить отчет...", input.GetPath(),
                                                            input.GetName() + L".html", L"Файлы html|*.html");
                      if (page.empty())
                          return;
                      // Caught here rather than by ShowingErrors so that the message can name the
                      // page's path. The page text is complete before WriteWholeFile is entered.
                      try
                      {
                          WriteWholeFile(page, MakeInmInfoPage(inm));
                      }
                      catch (const VException& error)
                      {
                          ShowErrorMessage(L"Не удалось сохранить файл: " + page + L"\n" + error.GetDetails(), parent);
                          return;
                      }
                      // Set before the page is opened, because the result tells of the written
                      // file: trouble with the viewer does not change it.
                      written = true;
                      OpenDocumentWithCommand(openCommand, page);
                  });
    return written;
}

bool InmToCsvCommand(wxWindow* parent)
{
    bool written = false;
    ShowingErrors(parent,
                  [&]
                  {
                      const std::wstring inm = AskOpenPath(parent, L"Открыть", std::wstring(), InmFilter);
                      if (inm.empty())
                          return;
                      const VFileName input(inm);
                      const std::wstring csv = AskSavePath(parent, L"Сохранить файл CSV...", input.GetPath(),
                                                           input.GetName() + L".csv", L"Файлы CSV|*.csv");
                      if (csv.empty())
                          return;
                      VProgressWindow progress(1, L"Преобразование INM -> CSV", false, parent);
                      ConvertInmToCsv(inm, csv, &progress);
                      written = true;
                  });
    return written;
}
