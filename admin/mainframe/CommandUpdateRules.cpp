#include "admin/mainframe/CommandUpdateRules.h"

#include <algorithm>
#include <array>

namespace
{
constexpr int MainLayout = 0;
constexpr int StationLayout = 2;

// "Информация о файле", "Комментарий", "Копировать параметры в новый файл", "Сохранить как таблицу", "Корректировка
// меток оператора", "Пересчёт файла", "Коррекция информации о поездке", "Оценка качества файла", "Частичное удаление
// измерительных данных", "Загрузка ускорений (Аксиома)".
constexpr std::array OneFileCommands = {16, 17, 24, 28, 38, 42, 43, 66, 87, 128};
// "Привязка объектов к меткам оператора", "Кривые" of the station list.
constexpr std::array OneStationFileCommands = {39, 62};
// "Копировать файл(ы) в...", "Удалить файлы", "Постобработка", "Занесение поездки в базу", "Удаление поездки из
// базы", "Занесение или обновление поездки в БД", "Оценка ГРК", and 166.
constexpr std::array FileCommands = {23, 25, 36, 52, 53, 79, 85, 166};
// "Обновление поездки в базе", "Отчетные формы", 77, "Экспорт в ЕКАСУИ", "Экспорт в ЕКАСУИ по километрам".
constexpr std::array MainTrailCommands = {65, 71, 77, 122, 123};

template <std::size_t N> bool Among(int command, const std::array<int, N>& commands)
{
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

std::size_t FilesSelected(const VFrameUiState& frame)
{
    if (frame.layout == MainLayout)
        return frame.mainFilesSelected;
    return frame.layout == StationLayout ? frame.stationFilesSelected : 0;
}

std::size_t TrailsSelected(const VFrameUiState& frame)
{
    if (frame.layout == MainLayout)
        return frame.mainTrailsSelected;
    return frame.layout == StationLayout ? frame.stationTrailsSelected : 0;
}

std::optional<bool> Checked(int command, const VFrameUiState& frame)
{
    switch (command)
    {
    case 2: // "Главные пути"
        return frame.layout == MainLayout;
    case 4: // "Станционные пути"
        return frame.layout == StationLayout;
    case 11: // "Показать журнал"
        return frame.logShown;
    case 12: // "Показать список поездок в базе"
        return (frame.layout == MainLayout || frame.layout == StationLayout) && frame.trailListShown;
    case 13: // "Показать станции без парков"
        return frame.stationsWithoutParks;
    case 115: // "Раскладка для широких мониторов"
        return frame.wideLayout;
    default:
        return std::nullopt;
    }
}

std::optional<bool> Enabled(int command, const VFrameUiState& frame)
{
    if (Among(command, OneFileCommands))
        return FilesSelected(frame) == 1;
    if (Among(command, OneStationFileCommands))
        return frame.layout == StationLayout && frame.stationFilesSelected == 1;
    if (Among(command, FileCommands))
        return FilesSelected(frame) >= 1;
    if (Among(command, MainTrailCommands))
        return frame.layout == MainLayout && frame.mainTrailsSelected >= 1;
    switch (command)
    {
    case 37: // "Графики параметров": over the selected rides' own way, or the way chosen in the direction tree
        return frame.layout == StationLayout ||
               (frame.layout == MainLayout && (frame.mainFilesSelected >= 1 || frame.directionSections == 1));
    case 55: // "Информация о поездке"
        return TrailsSelected(frame) == 1;
    case 56: // "Удаление поездок из базы"
        return TrailsSelected(frame) >= 1;
    default:
        return std::nullopt;
    }
}
} // namespace

VCommandUiState CommandUiState(int command, const VFrameUiState& frame)
{
    return {Enabled(command, frame), Checked(command, frame)};
}
