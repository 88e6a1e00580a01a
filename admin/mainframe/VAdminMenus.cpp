// The menus of the main window, built from one table of items. An item is shown only when the window's command
// registry has a handler for its id; a submenu left empty is not shown either, and separators appear only between
// shown items. Every command id is bound to its handler once, however many menus carry it; the few commands without
// an item are bound too.

#include "admin/mainframe/VAdminMenus.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <wx/frame.h>

#include "admin/mainframe/VAdminCommandIds.h"
#include "admin/mainframe/VAdminCommandRegistry.h"
#include "baselib/settings/DeveloperSettings.h"

namespace
{
enum class Kind
{
    Normal,
    Check,
    Separator,
    Submenu,
};

struct Item
{
    int id = wxID_SEPARATOR;
    const wchar_t* label = L"";
    Kind kind = Kind::Separator;
    std::vector<Item> submenu;
    // Shown only in developer mode.
    bool developer = false;
};

const Item Separator{};

Item Command(int id, const wchar_t* label, bool developer = false)
{
    return Item{id, label, Kind::Normal, {}, developer};
}

Item CheckCommand(int id, const wchar_t* label)
{
    return Item{id, label, Kind::Check, {}, false};
}

Item Submenu(int id, const wchar_t* label, std::vector<Item> items)
{
    return Item{id, label, Kind::Submenu, std::move(items), false};
}

// The commands that the lists of both kinds of ways share at their top.
std::vector<Item> FileListHead(const wchar_t* refreshLabel)
{
    return {
        Command(VAdminCommandIds::IdShowFileInfo, L"Информация о файле"),
        Command(17, L"Комментарий"),
        Command(VAdminCommandIds::IdRefreshList, refreshLabel),
        Command(VAdminCommandIds::IdRereadFolder, L"Перечитать папку с файлами"),
        Command(20, L"Сохранить список файлов"),
        Separator,
    };
}

std::vector<Item> Concat(std::vector<Item> first, const std::vector<Item>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<Item> FileMenu()
{
    return {
        Command(0, L"Подключить БД"),
        Command(5, L"Информация о базе"),
        Separator,
        Command(3, L"Показать рабочий каталог"),
        Separator,
        Command(VAdminCommandIds::IdExit, L"Выход"),
    };
}

std::vector<Item> ViewMenu()
{
    return {
        CheckCommand(VAdminCommandIds::IdMainWays, L"Главные пути (Alt+A)"),
        CheckCommand(VAdminCommandIds::IdStationWays, L"Станционные пути (Alt+S)"),
        Separator,
        CheckCommand(VAdminCommandIds::IdToggleLog, L"Показать журнал"),
        CheckCommand(VAdminCommandIds::IdToggleTrailList, L"Показать список поездок в базе"),
        CheckCommand(VAdminCommandIds::IdToggleNoParks, L"Показать станции без парков"),
        Separator,
        CheckCommand(VAdminCommandIds::IdWideScreenLayout, L"Раскладка для широких мониторов"),
    };
}

std::vector<Item> SettingsMenu()
{
    return {
        Command(68, L"Настройка методов расчета"),
        Command(86, L"Настройка методов расшифровки"),
        Command(120, L"Настройка отчетных форм"),
        Command(121, L"Настройка экспорта в ЕКАСУИ"),
    };
}

std::vector<Item> ToolsMenu()
{
    return {
        Command(VAdminCommandIds::IdVerifyDocument, L"Верификация документа"),
        Command(108, L"Информация о файле C4F"),
        Command(134, L"Заменить сбойные измерения рихтовки"),
        Command(131, L"Типы отступлений"),
        Separator,
        Command(135, L"Информация о файле INM"),
        Command(136, L"Преобразование INM в CSV"),
        Separator,
        Command(124, L"Преобразование CSV в INM (REZOZ)"),
        Command(146, L"Тест коротких неровностей (REZOZ)"),
        Command(125, L"Преобразование CSV в INM (ИНФОТРАНС)"),
        Command(126, L"Преобразование CSV в INM (ТЕЛЕЖКА)"),
        Command(127, L"Преобразование CSV в INM (ВНИИЖТ)"),
    };
}

std::vector<Item> HelpMenu()
{
    return {Command(7, L"О программе")};
}

// The report kinds of the calculated parameters, in their four groups.
Item Statement(int id, const wchar_t* label)
{
    return Command(id, label);
}

std::vector<Item> MainSaveAsTable()
{
    return {
        Command(29, L"Априорная информация (из файла)"),
        Command(30, L"Априорная информация (из файла; дамп данных)"),
        Command(VAdminCommandIds::IdFileVerificationReport, L"Оценка верификации файлов"),
        Separator,
        Command(31, L"Измеренные параметры"),
        Command(32, L"ССКО и СССП"),
        Command(88, L"Метки оператора"),
        Command(33, L"Разметка кривых"),
        Command(34, L"Разметка профиля"),
        Command(35, L"Мат. ожидание и СКО параметров (CSV)"),
        Command(140, L"Мат. ожидание и СКО параметров (HTML)"),
        Command(83, L"Маркеры"),
        Command(145, L"Имена файлов LSF"),
        Command(152, L"Нулевая линия на плане"),
        Command(153, L"Нулевая линия на уровне"),
        Separator,
        Command(104, L"Экспорт в GPX"),
        Command(114, L"Экспорт в КСПД ИЖТ"),
        Separator,
        Statement(89, L"Априорная информация (из базы данных)"),
        Submenu(45, L"Расчетные параметры (отступления, статистика, профиль)",
                {Statement(69, L"Отступления"), Statement(70, L"Балловая оценка проезда (ПУ-32)"),
                 Statement(118, L"Балловая оценка проезда (XML ГОРС)"), Statement(142, L"Путеизмерительная лента"),
                 Separator, Statement(51, L"Боковые пути"), Separator, Statement(63, L"Покилометровая статистика"),
                 Statement(64, L"Попикетная статистика"), Separator, Statement(93, L"Отвод уклона"),
                 Statement(103, L"Элементы профиля")}),
        Submenu(45, L"Расчетные параметры (кривые)",
                {Statement(46, L"Кривые"), Statement(94, L"Метки кривых"), Statement(48, L"Попикетный износ на кривых"),
                 Statement(49, L"Позвеньевой износ на кривых"), Statement(81, L"Распределение износа"),
                 Statement(92, L"Участки с износом превышающим порог"),
                 Statement(102, L"Участки износа нерабочей грани упорной нити, превышающие порог"),
                 Statement(98, L"Участки износа с превышением порогов 5/12/15/20 мм"),
                 Statement(50, L"Участки ФПО на кривых"), Statement(107, L"Пикеты с ограничениями скорости"),
                 Statement(91, L"Сопряжения кривых"), Separator, Statement(47, L"Модельные кривые"),
                 Statement(95, L"Метки модельных кривых"), Separator, Statement(96, L"Прямые")}),
        Submenu(45, L"Расчетные параметры (стыки/шпалы)",
                {Statement(141, L"Износ рамного рельса (HTML)"), Statement(110, L"Износ рамного рельса (CSV)"),
                 Statement(111, L"Отжатия"), Statement(112, L"Длины рельсов"),
                 Statement(113, L"Комплексная оценка стыка"), Statement(159, L"Изображения подвагонных камер (зазоры)"),
                 Statement(167, L"Стыки (Радиоавионика)"), Separator, Statement(155, L"Шпалы и балласт"),
                 Statement(156, L"Плечо балластной призмы"), Statement(157, L"Глубина заполнения шпальных ящиков"),
                 Statement(162, L"Эквивалентная конусность"), Statement(163, L"Угон плетей бесстыкового пути")}),
        Submenu(45, L"Расчетные параметры (прочее)",
                {Statement(82, L"Величины ПР/НПК на участках пути"), Statement(106, L"Статистика ППР на пикетах"),
                 Statement(160, L"Диаграммы поперечных сечений рельсов"),
                 Statement(105, L"Износ и приведенный износ на пикетах"), Separator, Statement(90, L"Ускорения кузова"),
                 Statement(101, L"Ускорения вызванные неровностями"),
                 Statement(116, L"Показатель комфорта при прохождении кривых"),
                 Statement(117, L"Показатель комфорта при дискретных событиях"),
                 Statement(130, L"Приведенные ускорения на буксе"), Statement(132, L"Импульсные неровности"),
                 Statement(133, L"Покилометровые характеристики неровностей на поверхности катания"), Separator,
                 Statement(158, L"Контрольные участки"), Statement(154, L"Данные оценки ремонта")}),
    };
}

std::vector<Item> MainPostProcessing()
{
    return {
        Command(VAdminCommandIds::IdFileQuality, L"Оценка качества файла"),
        Command(42, L"Пересчёт файла"),
        Command(VAdminCommandIds::IdDeleteUserData, L"Удаление пользовательских данных"),
        Command(VAdminCommandIds::IdSwapParameters, L"Переставить местами параметры"),
        Command(43, L"Коррекция информации о поездке"),
        Command(44, L"Загрузить коды файлов ППР из другого проезда"),
        Separator,
        Command(VAdminCommandIds::IdUpdateStartCoordinates, L"Обновление географических координат начала поездки"),
        Command(165, L"Корректировка отступлений"),
        Command(84, L"Корректировка зазоров и длин рельсов"),
        Command(38, L"Корректировка меток оператора"),
        Separator,
        Command(147, L"Импорт зазоров от Радиоавионики"),
        Command(148, L"Импорт шпал от Радиоавионики"),
        Command(149, L"Импорт сдвижек маячных меток от Радиоавионики"),
        Command(164, L"Импорт изображений подвагонных камер от Радиоавионики (AVIKON)"),
        Command(150, L"Экспорт зазоров ППР в Радиоавионику"),
        Separator,
        Command(151, L"Подвагонные камеры"),
        Command(144, L"Загрузка диаграмм поперечных сечений рельсов с машины ППР"),
        Command(143, L"Загрузка данных с машины ППР"),
        Separator,
        Command(119, L"Комплексная оценка стыка"),
    };
}

std::vector<Item> MainFileListMenu()
{
    return Concat(FileListHead(L"Обновить список\tCtrl+R"),
                  {
                      Submenu(VAdminCommandIds::IdFileOperations, L"Операции над файлами",
                              {Command(22, L"Добавить файл(ы)"), Command(23, L"Копировать файл(ы) в..."),
                               Command(24, L"Копировать параметры в новый файл"),
                               Command(VAdminCommandIds::IdDeleteFiles, L"Удалить файлы"), Separator,
                               Command(26, L"Загрузить проезд тележки (ТЕРНАВ)"),
                               Command(27, L"Загрузить проезд тележки (Радиоавионика)")}),
                      Submenu(VAdminCommandIds::IdSaveAsTable, L"Сохранить как таблицу", MainSaveAsTable()),
                      Submenu(VAdminCommandIds::IdPostProcessing, L"Постобработка", MainPostProcessing()),
                      Command(37, L"Графики параметров"),
                      Command(129, L"Экспорт в ЕКАСУИ СДМИ"),
                      Separator,
                      Command(VAdminCommandIds::IdStoreOrUpdateTrail, L"Занесение или обновление поездки в БД"),
                      Command(53, L"Удаление поездки из БД"),
                      Separator,
                      Command(85, L"Оценка ГРК"),
                      Command(137, L"Вычисление максимальной скорости на километре по ГРК", true),
                      Command(138, L"Расчет координат XYZ по данным тележки", true),
                      Command(139, L"Восстановить кривизну и курс по рихтовке", true),
                      Command(128, L"Загрузка ускорений (Аксиома)", true),
                  });
}

std::vector<Item> StationFileListMenu()
{
    // The blanks put the key where the toolkit's accelerator column would be, without making it one.
    return Concat(FileListHead(L"Обновить список                      Ctrl+R"),
                  {
                      Submenu(VAdminCommandIds::IdFileOperations, L"Операции над файлами",
                              {Command(22, L"Добавить файл(ы)"), Command(23, L"Копировать файл(ы) в..."),
                               Command(24, L"Копировать параметры в новый файл"),
                               Command(VAdminCommandIds::IdDeleteFiles, L"Удалить файлы"), Separator,
                               Command(58, L"Конвертировать из файла inm")}),
                      Submenu(VAdminCommandIds::IdSaveAsTable, L"Сохранить как таблицу",
                              {Command(31, L"Измеренные параметры"), Command(29, L"Априорная информация"),
                               Command(34, L"Разметка профиля"), Command(33, L"Разметка кривых"), Separator,
                               Command(61, L"Отладочная ведомость кривых"),
                               Statement(109, L"Априорная информация (из базы данных)")}),
                      Submenu(VAdminCommandIds::IdPostProcessing, L"Постобработка",
                              {Command(39, L"Привязка объектов к меткам оператора"), Command(40, L"Расчёт профиля"),
                               Command(41, L"Удаление результатов расчёта профиля"), Command(42, L"Пересчёт файла"),
                               Command(43, L"Коррекция информации о поездке")}),
                      Submenu(VAdminCommandIds::IdStationCurves, L"Кривые",
                              {Command(59, L"Занесение кривых в базу"), Command(60, L"Удаление кривых из базы")}),
                      Command(37, L"Графики параметров"),
                      Separator,
                      Command(52, L"Занесение поездки в базу"),
                      Command(53, L"Удаление поездки из базы"),
                  });
}

std::vector<Item> TrailListMenu()
{
    return {
        Command(VAdminCommandIds::IdShowTrailInfo, L"Информация о поездке"),
        Command(56, L"Удаление поездок из базы"),
        Command(87, L"Частичное удаление измерительных данных"),
        Command(VAdminCommandIds::IdUpdateTrailInBase, L"Обновление поездки в базе"),
        Command(VAdminCommandIds::IdUpdateTrailListInBase, L"Обновление списка поездок в базе"),
        Separator,
        Command(VAdminCommandIds::IdReportForms, L"Отчетные формы"),
        Command(VAdminCommandIds::IdExportEkasui, L"Экспорт в ЕКАСУИ"),
        Command(VAdminCommandIds::IdExportEkasuiByKm, L"Экспорт в ЕКАСУИ по километрам"),
    };
}
// The commands that no menu carries: only their command events reach them.
constexpr int CommandsWithoutItem[] = {77, 161};

// The window's menus over the registry: each shown command bound on the window, each id once.
class VMenuFiller
{
public:
    VMenuFiller(wxFrame& window, const VAdminCommandRegistry& commands) : window(window), commands(commands) {}

    // Fills the menu with the shown items of the table; true when it shows any.
    bool Fill(wxMenu& menu, const std::vector<Item>& items)
    {
        bool separatorDue = false;
        for (const Item& item : items)
        {
            if (item.kind == Kind::Separator)
            {
                separatorDue = menu.GetMenuItemCount() > 0;
                continue;
            }
            if (item.developer && !developer)
                continue;
            if (item.kind == Kind::Submenu)
            {
                auto submenu = std::make_unique<wxMenu>();
                if (!Fill(*submenu, item.submenu))
                    continue;
                if (separatorDue)
                    menu.AppendSeparator();
                separatorDue = false;
                menu.Append(item.id, item.label, submenu.release());
                continue;
            }
            if (!Bind(item.id))
                continue;
            if (separatorDue)
                menu.AppendSeparator();
            separatorDue = false;
            menu.Append(item.id, item.label, wxEmptyString, item.kind == Kind::Check ? wxITEM_CHECK : wxITEM_NORMAL);
        }
        return menu.GetMenuItemCount() > 0;
    }

    // The command bound on the window unless it was already; false when the registry has no handler for it.
    bool Bind(int id)
    {
        const VAdminCommandHandler* handler = commands.Find(id);
        if (handler == nullptr)
            return false;
        if (bound.insert(id).second)
            window.Bind(wxEVT_MENU, *handler, id);
        return true;
    }

private:
    wxFrame& window;
    const VAdminCommandRegistry& commands;
    const bool developer = DEVELOPER_MODE::Instance().GetValue();
    std::set<int> bound;
};
} // namespace

VAdminMenus::VAdminMenus(wxFrame& window, const VAdminCommandRegistry& commands)
{
    VMenuFiller filler(window, commands);
    auto* bar = new wxMenuBar;
    const std::pair<const wchar_t*, std::vector<Item>> menus[] = {
        {L"Файл", FileMenu()},
        {L"Вид", ViewMenu()},
        {L"Настройки", SettingsMenu()},
        {L"Инструменты", DEVELOPER_MODE::Instance().GetValue() ? ToolsMenu() : std::vector<Item>{}},
        {L"Справка", HelpMenu()},
    };
    for (const auto& [title, items] : menus)
    {
        auto menu = std::make_unique<wxMenu>();
        if (filler.Fill(*menu, items))
            bar->Append(menu.release(), title);
    }
    filler.Fill(fileListMenu, MainFileListMenu());
    filler.Fill(stationListMenu, StationFileListMenu());
    filler.Fill(trailListMenu, TrailListMenu());
    for (int id : CommandsWithoutItem)
        filler.Bind(id);
    window.SetMenuBar(bar);
}
