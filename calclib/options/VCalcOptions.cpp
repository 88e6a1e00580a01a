/*
 * Supplies the calculation settings as one table of keys, titles, defaults and choices, and turns
 * two of them into numbers that a plain lookup would not give. Both constructors fill the set from
 * the table, one of them then lays a file's values over the defaults, and the destructor hands the
 * set on for saving. The table is built on first use and shared by all sets until the program
 * ends, so the folder defaults in it are fixed at that moment. The numeric getters keep no copy of
 * a setting: they read it at each call and so follow later changes.
 */
#include "calclib/options/VCalcOptions.h"

#include "baselib/folders/VDirectory.h"
#include "calclib/options/VOptionTable.h"

#include <string>

namespace
{
// The server options name the local machine until the user gives the real hosts.
const wchar_t* const LocalHostName = L"localhost";
// The numeric form needs no name lookup. One server row near the end of the table takes it; the
// other server rows default to the host name above, so the two constants are not interchangeable
// without changing a stored default.
const wchar_t* const LocalHostAddress = L"127.0.0.1";

// A folder of the exchange with Радиоавионика: ekasui/data/<name> in the suite's data folder. Only the name is
// made here; the folder itself comes with its first use (VOptionSet::UseFolder).
std::wstring RaExchangeFolder(const wchar_t* name)
{
    // The inner VFileName joins the suite's folder with "data", the outer one adds the name, so
    // "zazor" ends as the last part of the path. The text is returned by value: a caller that
    // needs a lasting pointer to it must keep the string.
    return VFileName(VFileName(VDirectory::Instance().GetEkasuiDir(), L"data"), name).GetFullName();
}

// The options in the order of the option file.
std::span<const VOptionRow> CalcOptionRows()
{
    // The table rows keep bare pointers from c_str(), so these strings must live as long as the
    // rows: as plain locals they would leave the rows dangling after the first call. Being local
    // statics, they also put off the VDirectory query until the first call instead of making it
    // during start-up. The language runs each initialisation once, even with several threads
    // calling; if one throws, the next call tries it again.
    static const std::wstring gapsFolder = RaExchangeFolder(L"zazor");
    static const std::wstring sleepersFolder = RaExchangeFolder(L"sleepers");
    static const std::wstring beaconsFolder = RaExchangeFolder(L"beacons");
    // Unlike the three folders above, which are defaults for incoming XML, this one is the default
    // of RA_EXPORT_ZAZPPR_FOLDER, the place for exported gaps.
    static const std::wstring exportFolder = RaExchangeFolder(L"export");
    // A row gives section, key, title, default text, then optionally the choices, separated by
    // semicolons, and the kind. Folder rows pass nullptr for the choices just to reach the kind.
    // Numbers are kept as text too and converted by whoever reads them. GetVar is given a key
    // without its section, so keys have to differ across the whole table, and a renamed key must
    // be changed at its lookups as well. A default of a row with choices has to be spelled exactly
    // as one of them, as "PNG" is in "SVG;PNG".
    static const VOptionRow rows[] = {
        {L"План", L"MIN_CURVE_ANGLE", L"минимальный угол поворота кривой (мин.)", L"30"},
        {L"План", L"MIN_CURVE_LENGTH", L"минимальная длина кривой (м)", L"25"},
        {L"План", L"MAX_PLAN_OFFSET", L"максимальное отклонение от паспорта (см)", L"15"},
        {L"План", L"INSERTION_LENGTH_TOLERANCE", L"допуск на длину прямой вставки (мм)", L"0"},
        {L"План", L"USE_CONVERGENCE", L"азимутальная поправка", L"Нет", YesNoChoices},
        {L"План", L"PRESERVE_PASSPORT", L"сохранять число радиусов при разметке по паспорту", L"Да", YesNoChoices},
        {L"Паспортизация кривых", L"INITIAL_SPEEDS", L"скорости по умолчанию", L"минимальная на кривой",
         L"минимальная на кривой;максимальная на кривой"},
        {L"Карточки кривых", L"SHOW_CURV_AND_LEVEL", L"выводить кривизну и уровень", L"Да", YesNoChoices},
        {L"Карточки кривых", L"SHOW_MARKS", L"выводить разметку", L"Да", YesNoChoices},
        {L"Карточки кривых", L"SHOW_PASSPORT_CURVES", L"выводить паспорт/проект", L"Да", YesNoChoices},
        {L"Карточки кривых", L"SHOW_PLAN_OFFSET", L"всегда выводить отклонения в плане", L"Нет", YesNoChoices},
        {L"Карточки кривых", L"CURVE_IMAGE_FORMAT", L"формат графиков", L"PNG", L"SVG;PNG"},
        {L"Профиль", L"USE_TANGAGE", L"использовать тангаж для расчета профиля", L"Нет", YesNoChoices},
        {L"Профиль", L"USE_GPS_ALTITUDE", L"корректировать профиль по данным GPS", L"Да", YesNoChoices},
        {L"Профиль", L"USE_GNSS_ALTITUDE", L"корректировать профиль по данным ГНСС из БПД", L"Да", YesNoChoices},
        {L"Профиль", L"USE_PROFILE_REFERENCE_POINTS", L"корректировать профиль по опорным точкам", L"Да", YesNoChoices},
        {L"Профиль", L"BIND_PROFILE", L"привязывать профиль к опорным точкам", L"Нет", YesNoChoices},
        {L"Профиль", L"MIN_PROFILE_ELEMENT_LENGTH", L"минимальная длина элемента (м)", L"200"},
        {L"Профиль", L"MAX_PROFILE_OFFSET", L"максимальное отклонение от спрямленного профиля (мм)", L"150"},
        {L"Профиль", L"DROP_MARKS_ON_PROFILE", L"привязывать метки к профилю", L"Да", YesNoChoices},
        {L"Профиль", L"MAX_DISTANCE_BTW_MARKS", L"максимальное расстояние между опорными отметками профиля (м)",
         L"5000"},
        {L"Профиль", L"AUTOMARK_VERTICAL_CURVES", L"автоматическая разметка вертикальных кривых", L"Нет", YesNoChoices},
        {L"Профиль", L"PROFILE_TYPE", L"тип расчета профиля", L"по средней линии", L"по средней линии;по нижней нити"},
        {L"Отжатия", L"MAX_DIFF_WIDTH", L"максимальная разность ШК с нагрузкой и без (мм)", L"ЦДИ-436/р",
         L"ЦДИ-436/р;0;1;2;3;4;5;6;7;8;9;10"},
        {L"Отжатия", L"DIFF_WIDTH_USE_PPR", L"использовать канал ППР", L"Да", YesNoChoices},
        {L"Износ", L"EXT_WEAR_THRESHOLD", L"Порог износа нерабочей грани рельса", L"15"},
        {L"Износ", L"WIDTH_CORRECTION_WEAR_SOURCE", L"Источник данных для ведомости ДФ-ИЗ", L"ППР по рабочей грани",
         L"ППР;ППР по рабочей грани"},
        {L"Балласт", L"BALLAST_ARM_THRESHOLD", L"Порог плеча балластной призмы (мм)", L"400"},
        {L"Эквивалентная конусность", L"EQUIVALENT_CONICITY_THRESHOLD", L"Порог эквивалентной конусности", L"0.4"},
        {L"Эквивалентная конусность", L"EQUIVALENT_CONICITY_LENGTH", L"Порог длины (м)", L"5.0"},
        {L"Неровности на поверхности катания", L"IMPULSE_SOURCE", L"Источник данных", L"ППР", L"ППР;БК"},
        {L"Неровности на поверхности катания", L"JOINT_COORDINATE_SOURCE",
         L"Источник данных для определения координат стыков", L"накладки", L"КОС;накладки"},
        {L"Неровности на поверхности катания", L"IMPULSE_THRESHOLD10", L"Порог неровностей в диапазоне 1.0 м (мм)",
         L"2"},
        {L"Неровности на поверхности катания", L"CUT_PER_RUN",
         L"Глубина съёма металла за проход рельсошлифовальной машины (мм)", L"0.2"},
        {L"Комплексная оценка стыка", L"JOINT_APR_COORD_PRORITY", L"Приоритет координат изолирующих стыков из БПД",
         L"Да", YesNoChoices},
        {L"Станционные пути", L"STATION_PROFILE_SHOW_STOLBIK_NAME", L"Показывать названия предельных столбиков", L"Нет",
         YesNoChoices},
        {L"Станционные пути", L"STATION_PROFILE_SHOW_IZOSTYK_NAME", L"Показывать названия изостыков", L"Нет",
         YesNoChoices},
        {L"Станционные пути", L"SHOW_STATION_OBJECTS_HEIGHT", L"Показывать высоту объектов на профиле", L"Да",
         YesNoChoices},
        {L"Станционные пути", L"SHOW_ALL_LENGTH", L"Показывать длину всех уклонов", L"Да", YesNoChoices},
        {L"Станционные пути", L"PRECISE_COORDINATES", L"Координаты объектов с точностью до сантиметра", L"Да",
         YesNoChoices},
        {L"Станционные пути", L"PRECISE_DISTANCES", L"Расстояния до оси с точностью до сантиметра", L"Да",
         YesNoChoices},
        {L"Станционные пути", L"EXPAND_STATION_WAY_RANGE", L"Запас за границами пути при экспорте для ИСУЖТ (м)",
         L"100.0"},
        {L"Станционные пути", L"EXPORT_PROFILE_PRECISION_CM", L"Сохранять профиль для ИСУЖТ с точностью до сантиметра",
         L"Да", YesNoChoices},
        {L"Станционные пути", L"ZIP_EXPORTED_STATION_WAY", L"Сохранять данные для ИСУЖТ в zip-архиве", L"Да",
         YesNoChoices},
        {L"Полный профиль рельса", L"PPR_SERVER_ADDRESS", L"Адрес сервера", LocalHostName},
        {L"Полный профиль рельса", L"PPR_SERVER_PORT", L"Порт сервера", L"7000"},
        {L"Полный профиль рельса", L"LOAD_PPR_GRAPHICS_OVERSTEP",
         L"Загружать диаграммы в местах отступлений по боковому износу", L"Нет", YesNoChoices},
        {L"Полный профиль рельса", L"LOAD_PPR_GRAPHICS_RADIUS",
         L"Загружать диаграммы в точках максимального износа на кривой", L"Нет", YesNoChoices},
        {L"Полный профиль рельса", L"LOAD_PPR_GRAPHICS_PK",
         L"Загружать диаграммы в точках максимального износа на пикете", L"Да", YesNoChoices},
        {L"Полный профиль рельса", L"SHIFT_ZAZOR_PPR", L"Корректировать привязку к номеру кадра", L"Да", YesNoChoices},
        {L"Линейное видео", L"LEFT_LV_SERVER_ADDRESS", L"Адрес сервера (левый борт)", LocalHostName},
        {L"Линейное видео", L"LEFT_LV_SERVER_PORT", L"Порт сервера (левый борт)", L"7000"},
        {L"Линейное видео", L"RIGHT_LV_SERVER_ADDRESS", L"Адрес сервера (правый борт)", LocalHostName},
        {L"Линейное видео", L"RIGHT_LV_SERVER_PORT", L"Порт сервера (правый борт)", L"7000"},
        {L"Привязка фото зазоров", L"USE_DPP_PPR", L"Использовать ДПП ППР", L"Нет", YesNoChoices},
        {L"Привязка фото зазоров", L"UPDATE_CAMERA_SHIFT", L"Обновлять смещение ДПП при просмотре", L"Нет",
         YesNoChoices},
        {L"Привязка фото зазоров", L"LEFT_CAMERA_SERVER_ADDRESS", L"Адрес камеры левого борта", LocalHostName},
        {L"Привязка фото зазоров", L"LEFT_CAMERA_SERVER_PORT", L"Порт камеры левого борта", L"12600"},
        {L"Привязка фото зазоров", L"LEFT_CAMERA_SHIFT_POSITIVE", L"Смещение ДПП для левого борта (+)", L"0"},
        {L"Привязка фото зазоров", L"LEFT_CAMERA_SHIFT_NEGATIVE", L"Смещение ДПП для левого борта (-)", L"0"},
        {L"Привязка фото зазоров", L"LEFT_CAMERA_SCALE", L"Масштаб камеры левого борта", L"0.8"},
        {L"Привязка фото зазоров", L"LEFT_CAMERA_ORIENTATION", L"Ориентация камеры левого борта", L"Вертикальная",
         L"Вертикальная;Горизонтальная"},
        {L"Привязка фото зазоров", L"RIGHT_CAMERA_SERVER_ADDRESS", L"Адрес камеры правого борта", LocalHostName},
        {L"Привязка фото зазоров", L"RIGHT_CAMERA_SERVER_PORT", L"Порт камеры правого борта", L"12600"},
        {L"Привязка фото зазоров", L"RIGHT_CAMERA_SHIFT_POSITIVE", L"Смещение ДПП для правого борта (+)", L"0"},
        {L"Привязка фото зазоров", L"RIGHT_CAMERA_SHIFT_NEGATIVE", L"Смещение ДПП для правого борта (-)", L"0"},
        {L"Привязка фото зазоров", L"RIGHT_CAMERA_SCALE", L"Масштаб камеры правого борта", L"0.8"},
        {L"Привязка фото зазоров", L"RIGHT_CAMERA_ORIENTATION", L"Ориентация камеры правого борта", L"Вертикальная",
         L"Вертикальная;Горизонтальная"},
        // The joint-step servers of the two sides, read by the joint-step image source.
        {L"Ступеньки в стыках", L"LEFT_JOINT_SERVER_ADDRESS", L"Адрес сервера ступенек левого борта", LocalHostName},
        {L"Ступеньки в стыках", L"LEFT_JOINT_SERVER_PORT", L"Порт сервера ступенек левого борта", L"12600"},
        {L"Ступеньки в стыках", L"LEFT_JOINT_SHIFT_POSITIVE", L"Смещение ДПП для левого борта (+)", L"0"},
        {L"Ступеньки в стыках", L"LEFT_JOINT_SHIFT_NEGATIVE", L"Смещение ДПП для левого борта (-)", L"0"},
        {L"Ступеньки в стыках", L"RIGHT_JOINT_SERVER_ADDRESS", L"Адрес сервера ступенек правого борта", LocalHostName},
        {L"Ступеньки в стыках", L"RIGHT_JOINT_SERVER_PORT", L"Порт сервера ступенек правого борта", L"12600"},
        {L"Ступеньки в стыках", L"RIGHT_JOINT_SHIFT_POSITIVE", L"Смещение ДПП для правого борта (+)", L"0"},
        {L"Ступеньки в стыках", L"RIGHT_JOINT_SHIFT_NEGATIVE", L"Смещение ДПП для правого борта (-)", L"0"},
        {L"Экспорт в GPX", L"GPX_COORDINATES_SOURCE", L"Источник координат объектов", L"GPS", L"GPS;БИНС"},
        {L"Экспорт в GPX", L"GPX_COORDINATES_STEP", L"Шаг записи трека (м)", L"5"},
        {L"Импорт от Радиоавионики", L"RA_ZAZ_XML_FOLDER", L"Путь к папке c XML (зазоры)", gapsFolder.c_str(), nullptr,
         VOptionKind::Folder},
        {L"Импорт от Радиоавионики", L"RA_SLEEPERS_XML_FOLDER", L"Путь к папке c XML (шпалы)", sleepersFolder.c_str(),
         nullptr, VOptionKind::Folder},
        {L"Импорт от Радиоавионики", L"RA_BEACONS_XML_FOLDER", L"Путь к папке c XML (сдвижки маячных меток)",
         beaconsFolder.c_str(), nullptr, VOptionKind::Folder},
        {L"Импорт от Радиоавионики", L"RA_EXPORT_ZAZPPR_FOLDER", L"Путь к папке экспорта зазоров ППР",
         exportFolder.c_str(), nullptr, VOptionKind::Folder},
        {L"Импорт от Радиоавионики", L"RA_XMLNAME_GUID", L"Имя XML соответствует GUID", L"Да", YesNoChoices},
        {L"Импорт от Радиоавионики", L"RA_COORD_TYPE", L"Тип привязки координат", L"Путевая координата",
         L"Путевая координата;Системная координата;Системная координата после 120 м"},
        {L"Импорт от Радиоавионики", L"RA_COORD_OFFSET_POSITIVE_SPEED",
         L"Смещение системной координаты для положительной скорости", L"0"},
        {L"Импорт от Радиоавионики", L"RA_COORD_OFFSET_NEGATIVE_SPEED",
         L"Смещение системной координаты для отрицательной скорости", L"0"},
        {L"Оценка ремонтов", L"ENABLE_REPAIR_2888", L"Оценка по 2888р", L"Да", YesNoChoices},
        {L"Оценка ремонтов", L"REPAIR_GEOMETRY_AFTER_REPAIR", L"Оценка ГРК по файлу после ремонта", L"Да",
         YesNoChoices},
        {L"Оценка ремонтов", L"REPAIR_COORD_DELTA", L"Разбег координат", L"100"},
        {L"Импорт от AVIKON", L"AVIKON_SERVER_ADDRESS", L"Адрес сервера AVIKON", LocalHostAddress},
        {L"Импорт от AVIKON", L"AVIKON_SERVER_PORT", L"Порт сервера AVIKON", L"17750"},
        {L"Графики", L"SHOW_UNDEFINED_VALUES", L"Отображать участки, где значения не определены", L"Нет", YesNoChoices},
    };
    // The span takes its length from the array, so a row can be added without changing a count. It
    // stays valid after the return because the array is static; a local array would be gone by
    // then.
    return rows;
}

// The instruction's own limit of the gauge-width difference, mm.
const double InstructionMaxDiffWidth = 5.0;
// How far the turning-angle threshold moves for either bound, minutes of arc.
const double CurveAngleMargin = 10.0;
} // namespace

// A set made this way has loaded no file, so its values are the table's defaults until something
// changes them.
VCalcOptions::VCalcOptions()
{
    SetDefaults();
}

VCalcOptions::VCalcOptions(const std::wstring& file)
{
    // The defaults must come before the file: an option that the file does not name keeps its
    // default, while the opposite order would put the defaults over the values just loaded.
    SetDefaults();
    LoadFile(file);
}

// Saving is started here, in the body, while the options are still intact: the base parts that
// hold them are destroyed only after the body ends.
VCalcOptions::~VCalcOptions()
{
    SaveOnDestruction();
}

// Can be called again on a set in use, not just from the constructors, to bring the options of the
// table back to their defaults.
void VCalcOptions::SetDefaults()
{
    // The first call in the program also builds the table; later calls reuse it, along with the
    // folder paths worked out then.
    FillOptionSet(*this, CalcOptionRows());
}

// The result is in millimetres. The option holds either the name of the instruction, which is its
// default, or a whole number from the list of choices, 0 to 10.
double VCalcOptions::GetMaxDiffWidth() const
{
    const VOptionVar& var = GetVar(L"MAX_DIFF_WIDTH");
    // The name has to be tested before the conversion, since it is not a number. With the default
    // the result is 5.0; with "7" it is 7.0 and the instruction's limit plays no part. The literal
    // must stay the same as the choice in the table: if just one of them were changed, the name
    // would fall through to the numeric conversion.
    return var.ValueIs(L"ЦДИ-436/р") ? InstructionMaxDiffWidth : var.GetValue<double>();
}

// Widens the single threshold of MIN_CURVE_ANGLE into a band around it, in minutes of arc; the
// caller picks which edge it needs.
double VCalcOptions::GetCurveAngleLimit(VCurveAngleBound bound) const
{
    // Read afresh at each call, so two calls for the two bounds belong to one band only if the
    // option was not changed between them.
    const double angle = GetVar(L"MIN_CURVE_ANGLE").GetValue<double>();
    // With the default of 30 the lower bound is 20 and the other is 40, so the band is always 20
    // minutes wide, whatever the setting. A bound other than Lower takes the upper branch, which a
    // new enumerator would do too. The result is not clamped: a setting of 10 puts the lower bound
    // at 0, and a smaller one puts it below.
    return bound == VCurveAngleBound::Lower ? angle - CurveAngleMargin : angle + CurveAngleMargin;
}
