// The menu bar and the three context menus of the main window, built from one table of items. An item carries
// the handler of its command or finds the one the commands layer registered for its id; an item without one is not
// shown, a submenu left empty is not shown either, and separators appear only between shown items. Every command
// id is bound to its handler once, however many menus carry it; the few commands without an item are bound too.

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "admin/mainframe/VAdminCommandRegistry.h"
#include "admin/mainframe/VAdminMainFrame.h"
#include "baselib/settings/DeveloperSettings.h"

namespace
{
using Handler = VAdminCommandHandler;

// Decides the way an item takes through FillMenu. Normal and Check share one path and differ only
// in the wxITEM flag, while Separator and Submenu each have a branch of their own.
enum class Kind
{
    Normal,
    Check,
    Separator,
    Submenu,
};

// One row of a menu table. The makers below fill it by position, so the order of the members must
// stay in step with their braces. The default values describe a separator, which is why an empty
// pair of braces is enough to make one.
struct Item
{
    int id = wxID_SEPARATOR;
    const wchar_t* label = L"";
    Kind kind = Kind::Separator;
    // Null for a command that is looked up by its id when the menu is filled; a handler given here
    // goes before that lookup.
    Handler handler = nullptr;
    // Read only for Kind::Submenu. The item holds a vector of its own type, so submenus can be
    // nested to any depth.
    std::vector<Item> submenu;
    // Shown only in developer mode.
    bool developer = false;
};

// Copied into the tables wherever a group may end. It is only a request: FillMenu decides whether
// a line is drawn there.
const Item Separator{};

// With a null handler the item depends on FindAdminCommand. A developer item is dropped outside
// developer mode even if its handler exists, and its command is then not bound through this item
// either.
Item Command(int id, const wchar_t* label, Handler handler, bool developer = false)
{
    return Item{id, label, Kind::Normal, handler, {}, developer};
}

// The mark is not part of the item; it arrives later through OnUpdateUI. A new check item
// therefore also needs its EVT_UPDATE_UI line in the window's event table.
Item CheckCommand(int id, const wchar_t* label, Handler handler)
{
    return Item{id, label, Kind::Check, handler, {}, false};
}

// The id names the submenu itself and gets no handler, so several submenus may carry the same one.
Item Submenu(int id, const wchar_t* label, std::vector<Item> items)
{
    return Item{id, label, Kind::Submenu, nullptr, std::move(items), false};
}

// The commands that the lists of both kinds of ways share at their top.
std::vector<Item> FileListHead(const wchar_t* refreshLabel)
{
    // The label of the refresh command is a parameter because the two lists write its key
    // differently. The closing separator needs no care from the callers: it is drawn only if
    // something shown follows it.
    return {
        Command(VAdminMainFrame::IdShowFileInfo, L"Информация о файле", &VAdminMainFrame::OnShowInfo),
        Command(17, L"Комментарий", nullptr),
        Command(VAdminMainFrame::IdRefreshList, refreshLabel, &VAdminMainFrame::OnRefreshList),
        Command(VAdminMainFrame::IdRereadFolder, L"Перечитать папку с файлами", &VAdminMainFrame::OnRereadFolder),
        Command(20, L"Сохранить список файлов", nullptr),
        Separator,
    };
}

// The first list comes by value, so a temporary is moved in, extended and moved out again; the
// items of the second are copied.
std::vector<Item> Concat(std::vector<Item> first, const std::vector<Item>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Only the exit command brings its own handler. If none of the ids 0, 5 and 3 is registered, the
// menu is that single entry with no line above it, since both separators come while the menu is
// still empty.
std::vector<Item> FileMenu()
{
    return {
        Command(0, L"Подключить БД", nullptr),
        Command(5, L"Информация о базе", nullptr),
        Separator,
        Command(3, L"Показать рабочий каталог", nullptr),
        Separator,
        Command(VAdminMainFrame::IdExit, L"Выход", &VAdminMainFrame::OnExit),
    };
}

// Each command here has its handler in the window, so this menu is shown whatever the commands
// layer registers. The Alt keys are plain label text without a tab, so the toolkit makes no
// accelerator of them; OnKeyDown catches them.
std::vector<Item> ViewMenu()
{
    return {
        CheckCommand(VAdminMainFrame::IdMainWays, L"Главные пути (Alt+A)", &VAdminMainFrame::OnMainWays),
        CheckCommand(VAdminMainFrame::IdStationWays, L"Станционные пути (Alt+S)", &VAdminMainFrame::OnStationWays),
        Separator,
        CheckCommand(VAdminMainFrame::IdToggleLog, L"Показать журнал", &VAdminMainFrame::OnToggleLog),
        CheckCommand(VAdminMainFrame::IdToggleTrailList, L"Показать список поездок в базе",
                     &VAdminMainFrame::OnToggleTrailList),
        CheckCommand(VAdminMainFrame::IdToggleNoParks, L"Показать станции без парков",
                     &VAdminMainFrame::OnToggleNoParks),
        Separator,
        CheckCommand(VAdminMainFrame::IdWideScreenLayout, L"Раскладка для широких мониторов",
                     &VAdminMainFrame::OnWideScreenLayout),
    };
}

// The whole menu hangs on the commands layer: with none of its four ids registered, FillMenu
// returns false and the title does not appear in the bar.
std::vector<Item> SettingsMenu()
{
    return {
        Command(68, L"Настройка методов расчета", nullptr),
        Command(86, L"Настройка методов расшифровки", nullptr),
        Command(120, L"Настройка отчетных форм", nullptr),
        Command(121, L"Настройка экспорта в ЕКАСУИ", nullptr),
    };
}

// CreateMenus asks for this table only in developer mode, so its items do not carry the developer
// flag themselves.
std::vector<Item> ToolsMenu()
{
    return {
        Command(VAdminMainFrame::IdVerifyDocument, L"Верификация документа", &VAdminMainFrame::OnVerifyDocument),
        Command(108, L"Информация о файле C4F", nullptr),
        Command(134, L"Заменить сбойные измерения рихтовки", nullptr),
        Command(131, L"Типы отступлений", nullptr),
        Separator,
        Command(135, L"Информация о файле INM", nullptr),
        Command(136, L"Преобразование INM в CSV", nullptr),
        Separator,
        Command(124, L"Преобразование CSV в INM (REZOZ)", nullptr),
        Command(146, L"Тест коротких неровностей (REZOZ)", nullptr),
        Command(125, L"Преобразование CSV в INM (ИНФОТРАНС)", nullptr),
        Command(126, L"Преобразование CSV в INM (ТЕЛЕЖКА)", nullptr),
        Command(127, L"Преобразование CSV в INM (ВНИИЖТ)", nullptr),
    };
}

// If id 7 has no registered handler, the bar has no help menu at all.
std::vector<Item> HelpMenu()
{
    return {Command(7, L"О программе", nullptr)};
}

// The report kinds of the calculated parameters, in their four groups.
Item Statement(int id, const wchar_t* label)
{
    // The same as a Command without a handler: a report appears in the menu as soon as a handler
    // is registered for its id.
    return Command(id, label, nullptr);
}

// The verification report has its own handler, so this submenu is not left empty. The four groups
// of calculated parameters share the id 45, which does no harm because FillMenu binds no command
// for a submenu. A group with none of its reports registered drops out as a whole.
std::vector<Item> MainSaveAsTable()
{
    return {
        Command(29, L"Априорная информация (из файла)", nullptr),
        Command(30, L"Априорная информация (из файла; дамп данных)", nullptr),
        Command(VAdminMainFrame::IdFileVerificationReport, L"Оценка верификации файлов",
                &VAdminMainFrame::OnFileVerificationReport),
        Separator,
        Command(31, L"Измеренные параметры", nullptr),
        Command(32, L"ССКО и СССП", nullptr),
        Command(88, L"Метки оператора", nullptr),
        Command(33, L"Разметка кривых", nullptr),
        Command(34, L"Разметка профиля", nullptr),
        Command(35, L"Мат. ожидание и СКО параметров (CSV)", nullptr),
        Command(140, L"Мат. ожидание и СКО параметров (HTML)", nullptr),
        Command(83, L"Маркеры", nullptr),
        Command(145, L"Имена файлов LSF", nullptr),
        Command(152, L"Нулевая линия на плане", nullptr),
        Command(153, L"Нулевая линия на уровне", nullptr),
        Separator,
        Command(104, L"Экспорт в GPX", nullptr),
        Command(114, L"Экспорт в КСПД ИЖТ", nullptr),
        Separator,
        Statement(89, L"Априорная информация (из базы данных)"),
        Submenu(45, L"Расчетные параметры (отступления, статистика, профиль)",
                {Statement(69, L"Отступления"), Statement(70, L"Балловая оценка проезда (ПУ-32)"),
                 Statement(118, L"Балловая оценка проезда (XML ГОРС)"), Statement(142, L"Путеизмерительная лента"),
                 Separator, Statement(51, L"Боковые пути"), Separator, Statement(63, L"Покилометровая статистика"),
                 Statement(64, L"Попикетная статистика"), Separator, Statement(93, L"Отвод уклона"),
                 Statement(103, L"Элементы профиля")}),
        Submenu(45, L"Расчетные параметры (кривые)",
                {Statement(46, L"Кривые"), Statement(94, L"Метки кривых"),
                 Statement(48, L"Попикетный износ на кривых"), Statement(49, L"Позвеньевой износ на кривых"),
                 Statement(81, L"Распределение износа"), Statement(92, L"Участки с износом превышающим порог"),
                 Statement(102, L"Участки износа нерабочей грани упорной нити, превышающие порог"),
                 Statement(98, L"Участки износа с превышением порогов 5/12/15/20 мм"),
                 Statement(50, L"Участки ФПО на кривых"), Statement(107, L"Пикеты с ограничениями скорости"),
                 Statement(91, L"Сопряжения кривых"), Separator, Statement(47, L"Модельные кривые"),
                 Statement(95, L"Метки модельных кривых"), Separator, Statement(96, L"Прямые")}),
        Submenu(45, L"Расчетные параметры (стыки/шпалы)",
                {Statement(141, L"Износ рамного рельса (HTML)"), Statement(110, L"Износ рамного рельса (CSV)"),
                 Statement(111, L"Отжатия"), Statement(112, L"Длины рельсов"),
                 Statement(113, L"Комплексная оценка стыка"),
                 Statement(159, L"Изображения подвагонных камер (зазоры)"),
                 Statement(167, L"Стыки (Радиоавионика)"), Separator, Statement(155, L"Шпалы и балласт"),
                 Statement(156, L"Плечо балластной призмы"), Statement(157, L"Глубина заполнения шпальных ящиков"),
                 Statement(162, L"Эквивалентная конусность"), Statement(163, L"Угон плетей бесстыкового пути")}),
        Submenu(45, L"Расчетные параметры (прочее)",
                {Statement(82, L"Величины ПР/НПК на участках пути"), Statement(106, L"Статистика ППР на пикетах"),
                 Statement(160, L"Диаграммы поперечных сечений рельсов"),
                 Statement(105, L"Износ и приведенный износ на пикетах"), Separator,
                 Statement(90, L"Ускорения кузова"), Statement(101, L"Ускорения вызванные неровностями"),
                 Statement(116, L"Показатель комфорта при прохождении кривых"),
                 Statement(117, L"Показатель комфорта при дискретных событиях"),
                 Statement(130, L"Приведенные ускорения на буксе"), Statement(132, L"Импульсные неровности"),
                 Statement(133, L"Покилометровые характеристики неровностей на поверхности катания"), Separator,
                 Statement(158, L"Контрольные участки"), Statement(154, L"Данные оценки ремонта")}),
    };
}

// This submenu is the one handed out to postProcessingMenu. Four of its commands carry their own
// handlers, so it is shown in either mode and the pointer gets set. If those four were all moved
// to the lookup by id, the submenu could stay empty and the pointer unset.
std::vector<Item> MainPostProcessing()
{
    return {
        Command(VAdminMainFrame::IdFileQuality, L"Оценка качества файла", &VAdminMainFrame::OnFileQuality),
        Command(42, L"Пересчёт файла", nullptr),
        Command(VAdminMainFrame::IdDeleteUserData, L"Удаление пользовательских данных",
                &VAdminMainFrame::OnDeleteUserData),
        Command(VAdminMainFrame::IdSwapParameters, L"Переставить местами параметры",
                &VAdminMainFrame::OnSwapParameters),
        Command(43, L"Коррекция информации о поездке", nullptr),
        Command(44, L"Загрузить коды файлов ППР из другого проезда", nullptr),
        Separator,
        Command(VAdminMainFrame::IdUpdateStartCoordinates, L"Обновление географических координат начала поездки",
                &VAdminMainFrame::OnUpdateStartCoordinates),
        Command(165, L"Корректировка отступлений", nullptr),
        Command(84, L"Корректировка зазоров и длин рельсов", nullptr),
        Command(38, L"Корректировка меток оператора", nullptr),
        Separator,
        Command(147, L"Импорт зазоров от Радиоавионики", nullptr),
        Command(148, L"Импорт шпал от Радиоавионики", nullptr),
        Command(149, L"Импорт сдвижек маячных меток от Радиоавионики", nullptr),
        Command(164, L"Импорт изображений подвагонных камер от Радиоавионики (AVIKON)", nullptr),
        Command(150, L"Экспорт зазоров ППР в Радиоавионику", nullptr),
        Separator,
        Command(151, L"Подвагонные камеры", nullptr),
        Command(144, L"Загрузка диаграмм поперечных сечений рельсов с машины ППР", nullptr),
        Command(143, L"Загрузка данных с машины ППР", nullptr),
        Separator,
        Command(119, L"Комплексная оценка стыка", nullptr),
    };
}

// The context menu of the file list of the main ways. The tab in the refresh label puts the key
// into the accelerator column; the key press itself is also caught in OnKeyDown. The last four
// commands are for developer mode only and follow the last separator together with id 85, so the
// line above them disappears if that whole group is missing.
std::vector<Item> MainFileListMenu()
{
    return Concat(FileListHead(L"Обновить список\tCtrl+R"),
                  {
                      Submenu(VAdminMainFrame::IdFileOperations, L"Операции над файлами",
                              {Command(22, L"Добавить файл(ы)", nullptr),
                               Command(23, L"Копировать файл(ы) в...", nullptr),
                               Command(24, L"Копировать параметры в новый файл", nullptr),
                               Command(VAdminMainFrame::IdDeleteFiles, L"Удалить файлы", &VAdminMainFrame::OnDeleteFilesCommand), Separator,
                               Command(26, L"Загрузить проезд тележки (ТЕРНАВ)", nullptr),
                               Command(27, L"Загрузить проезд тележки (Радиоавионика)", nullptr)}),
                      Submenu(VAdminMainFrame::IdSaveAsTable, L"Сохранить как таблицу", MainSaveAsTable()),
                      Submenu(VAdminMainFrame::IdPostProcessing, L"Постобработка", MainPostProcessing()),
                      Command(37, L"Графики параметров", nullptr),
                      Command(129, L"Экспорт в ЕКАСУИ СДМИ", nullptr),
                      Separator,
                      Command(VAdminMainFrame::IdStoreOrUpdateTrail, L"Занесение или обновление поездки в БД",
                              &VAdminMainFrame::OnStoreOrUpdateTrail),
                      Command(53, L"Удаление поездки из БД", nullptr),
                      Separator,
                      Command(85, L"Оценка ГРК", nullptr),
                      Command(137, L"Вычисление максимальной скорости на километре по ГРК", nullptr, true),
                      Command(138, L"Расчет координат XYZ по данным тележки", nullptr, true),
                      Command(139, L"Восстановить кривизну и курс по рихтовке", nullptr, true),
                      Command(128, L"Загрузка ускорений (Аксиома)", nullptr, true),
                  });
}

// Several ids, such as 37, 42 and 53, also stand in the menu of the main ways, partly under other
// labels. They run the same handler there and here, since a command is found by its id and not by
// its label. The submenus for post-processing and curves consist only of commands looked up by id,
// so each may be missing.
std::vector<Item> StationFileListMenu()
{
    // The blanks put the key where the toolkit's accelerator column would be, without making it one.
    return Concat(FileListHead(L"Обновить список                      Ctrl+R"),
                  {
                      Submenu(VAdminMainFrame::IdFileOperations, L"Операции над файлами",
                              {Command(22, L"Добавить файл(ы)", nullptr),
                               Command(23, L"Копировать файл(ы) в...", nullptr),
                               Command(24, L"Копировать параметры в новый файл", nullptr),
                               Command(VAdminMainFrame::IdDeleteFiles, L"Удалить файлы", &VAdminMainFrame::OnDeleteFilesCommand), Separator,
                               Command(58, L"Конвертировать из файла inm", nullptr)}),
                      Submenu(VAdminMainFrame::IdSaveAsTable, L"Сохранить как таблицу",
                              {Command(31, L"Измеренные параметры", nullptr),
                               Command(29, L"Априорная информация", nullptr),
                               Command(34, L"Разметка профиля", nullptr), Command(33, L"Разметка кривых", nullptr),
                               Separator, Command(61, L"Отладочная ведомость кривых", nullptr),
                               Statement(109, L"Априорная информация (из базы данных)")}),
                      Submenu(VAdminMainFrame::IdPostProcessing, L"Постобработка",
                              {Command(39, L"Привязка объектов к меткам оператора", nullptr),
                               Command(40, L"Расчёт профиля", nullptr),
                               Command(41, L"Удаление результатов расчёта профиля", nullptr),
                               Command(42, L"Пересчёт файла", nullptr),
                               Command(43, L"Коррекция информации о поездке", nullptr)}),
                      Submenu(VAdminMainFrame::IdStationCurves, L"Кривые",
                              {Command(59, L"Занесение кривых в базу", nullptr),
                               Command(60, L"Удаление кривых из базы", nullptr)}),
                      Command(37, L"Графики параметров", nullptr),
                      Separator,
                      Command(52, L"Занесение поездки в базу", nullptr),
                      Command(53, L"Удаление поездки из базы", nullptr),
                  });
}

// OnRightDown shows this one menu for both trail lists. The information command has another id
// than the one in the file lists but the same handler, so OnShowInfo is bound once for each of the
// two ids.
std::vector<Item> TrailListMenu()
{
    return {
        Command(VAdminMainFrame::IdShowTrailInfo, L"Информация о поездке", &VAdminMainFrame::OnShowInfo),
        Command(56, L"Удаление поездок из базы", nullptr),
        Command(87, L"Частичное удаление измерительных данных", nullptr),
        Command(VAdminMainFrame::IdUpdateTrailInBase, L"Обновление поездки в базе", &VAdminMainFrame::OnUpdateTrailInBase),
        Command(VAdminMainFrame::IdUpdateTrailListInBase, L"Обновление списка поездок в базе",
                &VAdminMainFrame::OnUpdateTrailListInBase),
        Separator,
        Command(VAdminMainFrame::IdReportForms, L"Отчетные формы", &VAdminMainFrame::OnReportForms),
        Command(VAdminMainFrame::IdExportEkasui, L"Экспорт в ЕКАСУИ", &VAdminMainFrame::OnExportEkasui),
        Command(VAdminMainFrame::IdExportEkasuiByKm, L"Экспорт в ЕКАСУИ по километрам",
                &VAdminMainFrame::OnExportEkasuiByKm),
    };
}
// The commands that no menu carries: only their command events reach them.
constexpr int CommandsWithoutItem[] = {77, 161};

// Fills the menu with the shown items of the table and binds their commands on the frame, each id once; true
// when it shows any. The submenu of postProcessingId, when shown, is handed out through postProcessing.
bool FillMenu(VAdminMainFrame& frame, wxMenu& menu, const std::vector<Item>& items, std::set<int>& bound,
              wxMenu** postProcessing = nullptr)
{
    const bool developer = DEVELOPER_MODE::Instance().GetValue();
    // Remembers that a line was asked for but not yet drawn. It is drawn only when the next shown
    // item arrives, so a menu cannot end with one.
    bool separatorDue = false;
    for (const Item& item : items)
    {
        if (item.kind == Kind::Separator)
        {
            // A separator before the first shown item is forgotten, because the menu is still
            // empty. Take A, separator, B, separator, C with no handler for B: the second
            // separator merely sets the flag again, and one line stands between A and C.
            separatorDue = menu.GetMenuItemCount() > 0;
            continue;
        }
        // Skipped without clearing separatorDue, so a line asked for before this item still comes
        // before the next shown one.
        if (item.developer && !developer)
            continue;
        if (item.kind == Kind::Submenu)
        {
            auto submenu = std::make_unique<wxMenu>();
            // The submenu is filled before anything is added to the parent, so an empty one leaves
            // no trace there: the menu object is destroyed and a waiting separator keeps waiting.
            // The set of bound ids is shared with the nested call.
            if (!FillMenu(frame, *submenu, item.submenu, bound, postProcessing))
                continue;
            if (separatorDue)
                menu.AppendSeparator();
            separatorDue = false;
            // The pointer is taken before release gives the object away. The caller gets it
            // without ownership, and it stays valid only as long as the parent menu keeps the
            // submenu.
            if (item.id == VAdminMainFrame::IdPostProcessing && postProcessing != nullptr)
                *postProcessing = submenu.get();
            // From here on the parent menu owns the submenu and deletes it with itself.
            menu.Append(item.id, item.label, submenu.release());
            continue;
        }
        // The item's own handler wins over a registered one, so registering a handler for the same
        // id does not replace it.
        const Handler handler = item.handler != nullptr ? item.handler : FindAdminCommand(item.id);
        if (handler == nullptr)
            continue;
        if (separatorDue)
            menu.AppendSeparator();
        separatorDue = false;
        menu.Append(item.id, item.label, wxEmptyString, item.kind == Kind::Check ? wxITEM_CHECK : wxITEM_NORMAL);
        // Every menu gets its entry, but only the first one seen binds. Id 37, for example, is
        // bound while the main file list is filled and merely appended for the station list. If
        // two tables gave one id different handlers, the earlier would serve both entries. A
        // second binding could run a command twice when its handler skips the event.
        if (bound.insert(item.id).second)
            frame.Bind(wxEVT_MENU, handler, &frame, item.id);
    }
    // Separators go in only right before an item, so a count above zero means that a real entry is
    // there.
    return menu.GetMenuItemCount() > 0;
}
} // namespace

// Meant to run once for a window. The context menus are members filled in place, and the set of
// bound ids starts empty on each call, so a second run would append the entries again and bind
// their commands once more.
void VAdminMainFrame::CreateMenus()
{
    // One set for the bar, the context menus and the commands without an item; separate sets would
    // let an id shared between them be bound again.
    std::set<int> bound;
    auto* bar = new wxMenuBar;
    // Outside developer mode the tools menu gets an empty table, which the loop below treats like
    // a menu with no shown items.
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
        // The bar takes ownership only of a menu that shows something; an empty one is deleted at
        // the end of the turn.
        if (FillMenu(*this, *menu, items, bound))
            bar->Append(menu.release(), title);
    }
    // Only this call passes postProcessingMenu. The station list has a submenu with the same id,
    // and handing the pointer to that call too would let it replace the one of the main list.
    FillMenu(*this, fileListMenu, MainFileListMenu(), bound, &postProcessingMenu);
    FillMenu(*this, stationListMenu, StationFileListMenu(), bound);
    FillMenu(*this, trailListMenu, TrailListMenu(), bound);
    // The handler is looked up before the id goes into the set, so an unregistered id leaves no
    // mark there. Should one of these ids get a menu item later, the set already holds it and it
    // is not bound a second time.
    for (int id : CommandsWithoutItem)
        if (const Handler handler = FindAdminCommand(id); handler != nullptr && bound.insert(id).second)
            Bind(wxEVT_MENU, handler, this, id);
    // The frame takes over the bar, which is complete by now, and deletes it with itself.
    SetMenuBar(bar);
}
