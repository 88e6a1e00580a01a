/*
 * Writes a list of ride files to the database one by one and gathers a single summary of what went
 * wrong. Each file goes to the station-way or the main-way writer, and its outcome is counted as
 * written, skipped or unchanged for the progress line. Errors go to the returned text, remarks on
 * files that were written go to notices, and the files themselves are added to written. An error
 * in one file does not stop the others; a cancellation does.
 */
#include "calclib/dbwriter/RideWriter.h"

#include "baselib/folders/VFileName.h"
#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/RideDataStatus.h"
#include "calclib/dbwriter/StationWayDataWriter.h"
#include "calclib/dbwriter/VTableWriterFrame.h"

#include <map>
#include <memory>

std::wstring GetDataKindName(int kind)
{
    static const std::map<int, std::wstring> names = {
        {0, L"Отступления"},
        {1, L"Кривые"},
        {2, L"Модели кривых"},
        {3, L"Статистика"},
        {4, L"Метки оператора и шпал"},
        {5, L"Зазоры"},
        {7, L"Уклоны"},
        {8, L"Перекосы на базе вагона и тележки"},
        {9, L"Элементы профиля"},
        {10, L"Неровности на профиле и в плане"},
        {11, L"Отжатия"},
        {12, L"Полный профиль рельса"},
        {13, L"Маркеры"},
        {14, L"Ускорения кузова"},
        {15, L"Ускорения кузова вызванные неровностями"},
        {16, L"Попикетный износ"},
        {17, L"Оценка по план.скоростям"},
        {18, L"Комплексная оценка стыка"},
        {19, L"Неровности на поверхности катания"},
        {20, L"Параметры шпал и балласта"},
        {21, L"Контрольные участки"},
    };
    const auto found = names.find(kind);
    return found == names.end() ? L"???" : found->second;
}

namespace
{
// A notice ends as an error of the summary does, with an empty line.
void AddNotice(std::wstring* notices, const std::wstring& text)
{
    // Callers may pass null when they do not want notices; the text is then dropped.
    if (notices != nullptr)
        *notices += text.ends_with(L"\n\n") ? text : text + L"\n\n";
}
} // namespace

std::wstring WriteRideToDatabase(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files,
                                 bool station, bool update, const std::set<int>& kinds, std::vector<VFileName>& written,
                                 const VProgressFactory& createProgress, std::wstring* notices)
{
    std::unique_ptr<VProgressInterface> window;
    // Without a factory no window is made and progress stays null through the whole run, also in
    // the calls to the writers.
    if (createProgress)
        window =
            createProgress(2, update ? L"Обновление измерительных данных в БД" : L"Занесение измерительных данных в БД",
                           VProgressCancel::Enabled);
    VProgressInterface* progress = window.get();
    // Checked before any file is touched; written stays as the caller passed it.
    if (!database->IsConnected())
        return StringToWString(database->GetErrorText());

    std::size_t writtenCount = 0;
    std::size_t skipped = 0;
    std::size_t unchanged = 0;
    std::wstring summary;
    const std::size_t count = files.size();
    // The share of the bar one main-way file takes, from the kinds requested and not from those
    // later found outdated. With 4 kinds and 3 files it is 6 steps of 18, and the bar is set to 12
    // after the second file. A station file takes one step.
    const unsigned steps = static_cast<unsigned>(kinds.size() + 2);
    ProgressSetRange(progress, 1, static_cast<unsigned>(station ? count : count * steps));
    ProgressSetPosition(progress, 1, 0);
    for (std::size_t i = 0; i < count; ++i)
    {
        const VFileName& file = files[i];
        const std::wstring number = std::to_wstring(i + 1);
        std::wstring line = L"Файл " + number + L" из " + std::to_wstring(count) + L" :: " + file.GetName();
        if (writtenCount != 0)
            line += (update ? L" :: обновлено " : L" :: занесено ") + std::to_wstring(writtenCount);
        if (skipped != 0)
            line += L" :: пропущено " + std::to_wstring(skipped);
        if (unchanged != 0)
            line += L" :: не изменено " + std::to_wstring(unchanged);
        ProgressSetMessage(progress, 1, line);
        ProgressUpdate(progress);
        // A cancellation seen between files ends the run without a line in the summary; files
        // already written stay in written.
        if (ProgressIsCancelled(progress))
            break;

        const std::wstring heading = number + L": " + file.GetName() + L"\n";
        try
        {
            if (station)
            {
                // A station-way file counts as written only once its curves are committed.
                const std::wstring result = WriteStationWayDataToDatabase(file, database, progress);
                // Tested first, because the marker is neither empty nor a notice and would
                // otherwise be counted as a skipped file with an error.
                if (result == OperationCanceledMarker)
                {
                    summary += heading + L"Операция прервана\n";
                    break;
                }
                if (result.empty() || IsWrittenWithNotice(result))
                {
                    ++writtenCount;
                    written.push_back(file);
                }
                else
                {
                    ++skipped;
                }
                // The marker in front of the text only tells a notice from an error, so it is cut
                // off before the text is shown.
                if (IsWrittenWithNotice(result))
                    AddNotice(notices, heading + result.substr(WrittenWithNoticeMarker.size()));
                else if (!result.empty())
                    summary += heading + result + L"\n\n";
                ProgressSetPosition(progress, 1, static_cast<unsigned>(i + 1));
                continue;
            }
            std::set<int> fileKinds = kinds;
            // This entry stands for "whatever is outdated": the set found for the file replaces
            // the requested one entirely, so other kinds given beside it have no effect.
            if (kinds.contains(ChangedDataKinds))
            {
                ProgressSetMessage(progress, 0, L"Проверка актуальности данных");
                ProgressUpdate(progress);
                fileKinds = GetDataKindsToUpdate(database, file);
                // The set is also empty for a file that does not open or lacks its coordinates;
                // such a file is counted as unchanged and adds nothing to the summary.
                if (fileKinds.empty())
                {
                    ++unchanged;
                    ProgressStep(progress, 1);
                    continue;
                }
                std::wstring names;
                for (const int kind : fileKinds)
                    names += (names.empty() ? L"" : L", ") + GetDataKindName(kind);
                WriteLog(LogLevelInfo, file.GetName() + L": Данные, требующие обновления: " + names);
            }
            // The writer reports through this flag whether the file counts as written, separately
            // from its text. A file can therefore be in written and still have an error in the
            // summary.
            bool fileWritten = true;
            std::wstring fileNotices;
            const std::wstring result =
                WriteMainWayRideToDatabase(file, database, progress, update, fileKinds, fileWritten, &fileNotices);
            if (!fileNotices.empty())
                AddNotice(notices, heading + fileNotices);
            ProgressSetPosition(progress, 1, static_cast<unsigned>((i + 1) * steps));
            if (fileWritten)
            {
                ++writtenCount;
                written.push_back(file);
            }
            else
            {
                ++skipped;
            }
            // Checked after the counting, unlike in the station branch, so an interrupted file is
            // still listed in written if the writer left the flag true.
            if (result == OperationCanceledMarker)
            {
                summary += heading + L"Операция прервана\n";
                break;
            }
            if (!result.empty())
                summary += heading + result + L"\n\n";
        }
        catch (...)
        {
            // Whatever a writer or the status check throws is turned into a summary entry, and the
            // loop goes on with the next file.
            ++skipped;
            summary += heading + CurrentExceptionText(VErrorText::FullText) + L"\n\n";
        }
        ProgressStep(progress, 1);
    }
    return summary;
}
