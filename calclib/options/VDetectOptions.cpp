/*
 * Fills a set of decoding options from one table and answers typed questions about it. A table row
 * gives the section, key, label, default and, where the choice is closed, the allowed texts. The
 * constructors put these defaults into the set, a given file is read over them, and the destructor
 * hands the set over for saving. The getters find an option by its key and either compare its text
 * or convert it to a number at the moment of the call. Keys and Russian values are plain literals,
 * so a spelling changed in the table must be changed in the getters as well.
 */
#include "calclib/options/VDetectOptions.h"

#include "calclib/options/VOptionTable.h"

namespace
{
// Which ride graph sheets are saved or printed.
const wchar_t* const SheetChoices = L"все;с отступлениями;с неудовлетворительной оценкой;с ограничениями скорости;нет";

// The options in the order of the option file.
const VOptionRow DetectOptionRows[] = {
    {L"Режимы расшифровки", L"INSTRUCTION", L"Инструкция", L"ЦДИ-436/р", L"ЦДИ-436/р;ЦП-617"},
    {L"Режимы расшифровки", L"SHOW_PASSPORT_WARNINGS", L"Выводить предупреждение об ошибках в паспорте", L"Да",
     YesNoChoices},
    {L"Режимы расшифровки", L"DISABLE_ALL_DETECTORS", L"Отключить оценку всех отступлений", L"Нет", YesNoChoices},
    {L"Режимы расшифровки", L"DETECT_ZERO_ZAZOR", L"Оценка слитых зазоров", L"Да", YesNoChoices},
    {L"Режимы расшифровки", L"SHOW_WEAR_OVER_15MM", L"Выводить износ более 15 мм как близкий к предельному", L"Да",
     YesNoChoices},
    {L"Режимы расшифровки", L"APPLY_PLAN_PROFILE_OVERSTEPS", L"Учитывать ускорения, вызванные длинными неровностями",
     L"Нет", YesNoChoices},
    {L"Режимы расшифровки", L"JAGGY_PLAN_ON_CURVES", L"Вычислять длинные неровности в плане на кривых", L"Нет",
     YesNoChoices},
    {L"Режимы расшифровки", L"USE_PDB", L"Учитывать участки ПДБ", L"Да", YesNoChoices},
    {L"Режимы расшифровки", L"LST_ANP_NORMA",
     L"Норматив Анп для поездов типа Ласточка на кривых радиусом более 400 м (482/р)", L"0.7", L"0.7;0.9"},
    {L"Режимы расшифровки", L"ENABLE_1291", L"Учитывать распоряжение 1291/р", L"Да", YesNoChoices},
    {L"Режимы расшифровки", L"KM_WEIGHT_GORS_STYLE", L"Приводить первый и последний километр к стандартной длине",
     L"Нет", YesNoChoices},
    {L"Режимы расшифровки (Казахстан)", L"ENABLE_PRJ", L"Ограничения ПРЖ", L"Да", YesNoChoices},
    {L"Режимы расшифровки (Казахстан)", L"ENABLE_TPLUS", L"Ограничения рихтовки в летний период", L"авто",
     YesNoAutoChoices},
    {L"Нулевые линии", L"PASSPORT", L"Паспорт", L"автоматический выбор",
     L"кривые ДИ;кривые ЕКАСУИ;кривые ВЕЛТА;автоматический выбор;нет"},
    {L"Нулевые линии", L"PASSPORT_PRIORITY", L"Приоритет паспорта", L"средний",
     L"нет;минимальный;средний;максимальный"},
    {L"Нулевые линии", L"ZERO_LINE_CHECK_ANGLE", L"Контроль угла поворота", L"Да", YesNoChoices},
    {L"Нулевые линии", L"ZERO_LINE_CHECK_RADIUS_FOR_LEVEL",
     L"Контроль радиусов на смежных участках постоянного возвышения", L"Да", YesNoChoices},
    {L"Нулевые линии", L"ZERO_LINE_CHECK_DIFF_LEVEL", L"Контроль площади под графиком уровня", L"Да", YesNoChoices},
    {L"Графическая диаграмма", L"SAVE_POLICY_GEOMETRY", L"Сохранять ленты ГРК", L"все", SheetChoices},
    {L"Графическая диаграмма", L"SAVE_POLICY_EXTRA", L"Сохранять ленты доп. параметров", L"все", SheetChoices},
    {L"Графическая диаграмма", L"SAVE_POLICY_EXTRA_2330", L"Сохранять ленты доп. параметров (ИСХ-2330)", L"все",
     SheetChoices},
    {L"Графическая диаграмма", L"SAVE_POLICY_C4F", L"Сохранять ленты в c4f", L"Нет", YesNoChoices},
    {L"Графическая диаграмма", L"PRINT_POLICY_GEOMETRY", L"Печатать ленты ГРК", L"все", SheetChoices},
    {L"Графическая диаграмма", L"PRINT_POLICY_EXTRA", L"Печатать ленты доп. параметров", L"все", SheetChoices},
    {L"Графическая диаграмма", L"PRINT_POLICY_EXTRA_2330", L"Печатать ленты доп. параметров (ИСХ-2330)", L"все",
     SheetChoices},
    {L"Графическая диаграмма", L"FORCE_GREYSCALE_PRINTING", L"Печать в оттенках серого", L"Да", YesNoChoices},
    {L"Графическая диаграмма", L"SCALE", L"Масштаб", L"основной", L"основной;дополнительный 1;дополнительный 2"},
    {L"Графическая диаграмма", L"SHOW_OPERATOR_MARKS", L"Отображать метки оператора", L"Нет", YesNoChoices},
    {L"Графическая диаграмма", L"SHOW_DEGREE1_GEOMETRY", L"Отображать отступления 1-й степени на диаграмме ГРК", L"Нет",
     YesNoChoices},
    {L"Графическая диаграмма", L"INVERSE_CANTING", L"Инвертировать ось Y на графике подуклонки", L"Нет", YesNoChoices},
    {L"Графическая диаграмма", L"SHOW_INVALID_COORD", L"Показывать участки выходящие за пределы направления", L"Нет",
     YesNoChoices},
    {L"Графическая диаграмма", L"PORTRAIT_ORIENTATION_SPLITTED_PDF", L"Портретная ориентация ГД (по километрам)",
     L"Нет", YesNoChoices},
    {L"Графическая диаграмма", L"PORTRAIT_ORIENTATION_SINGLE_PDF", L"Портретная ориентация ГД (объединенная)", L"Нет",
     YesNoChoices},
    {L"Графическая диаграмма", L"PORTRAIT_ORIENTATION_TMP", L"Портретная ориентация ГД (в c4f)", L"Да", YesNoChoices},
    {L"Графическая диаграмма", L"SHOW_PK_CORRUPT",
     L"Выводить сообщения о сбоях на пикете (если сбойных кадров более 50%)", L"Нет", YesNoChoices},
    {L"Графическая диаграмма", L"SHOW_CONTROL_SECTION_VALUES", L"Показывать значения на контрольных участках", L"Да",
     YesNoChoices},
    {L"Графическая диаграмма", L"SHOW_CONTROL_SECTION_SKO", L"Выводить СКО шаблона и уровня на контрольных участках",
     L"Нет", YesNoChoices},
    {L"Графическая диаграмма", L"SHOW_EXCLUDED_ANP_HORIZONTAL",
     L"Выводить Аг не включенные в оценку из-за наличия Анп с более строгим ограничением", L"Нет", YesNoChoices},
    {L"Графическая диаграмма", L"SHOW_ACCELERATION_HORIZONTAL_GRAPH",
     L"Выводить график горизонтальных ускорений, вызванных длинными неровностями", L"Да", YesNoChoices},
    {L"Графическая диаграмма", L"SHOW_FALLBACK_OVERSTEPS", L"Выводить информацию об отключённых каналах измерений",
     L"Нет", YesNoChoices},
    {L"Графическая диаграмма", L"SHOW_CORRUPT_GRAPH", L"Отображать график на участках сбоев", L"Да", YesNoChoices},
    {L"Графическая диаграмма", L"MARK_AS_DUPLICATE", L"Помечать как дубликат", L"Нет", YesNoChoices},
    {L"Графическая диаграмма", L"SHOW_EXTRA_PENALTY", L"Выводить баллы за дополнительные параметры на основной ГД",
     L"Да", YesNoChoices},
    {L"Графическая диаграмма", L"PAGE_SORTING", L"Сортировка страниц в едином документе PDF", L"на нарастание пикетажа",
     L"без сортировки;на нарастание пикетажа;на убывание пикетажа"},
    {L"Графическая диаграмма", L"LARGE_LEFT_MARGIN", L"Оставлять пустое место слева", L"Нет", YesNoChoices},
    {L"Источники данных", L"WIDTH_SOURCE", L"ШК", L"авто", L"стандарт;спереди;сзади;ППР;авто"},
    {L"Источники данных", L"WEAR_SOURCE", L"Износ", L"ППР по рабочей грани", L"ППР;ППР по рабочей грани"},
    {L"Источники данных", L"ZAZOR_SOURCE", L"Зазоры", L"стандарт", L"стандарт;ППР;Радиоавионика"},
    {L"Источники данных", L"TEMPERATURE_SOURCE", L"Температура", L"стандарт", L"стандарт;ППР;Радиоавионика"},
    {L"Источники данных", L"PICTURE_SOURCE", L"Изображения подвагонной камеры", L"стандарт", L"стандарт;Радиоавионика"},
    {L"Источники данных", L"PLAN_TRUSTED_DATA", L"Опорный канал для измерений параметров в плане", L"кривизна",
     L"кривизна;уровень;рихтовка левая;рихтовка правая"},
    {L"Каналы измерений", L"USE_CURV", L"Кривизна", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_COURSE", L"Курс", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_PIT_LEFT", L"Просадка левая", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_PIT_RIGHT", L"Просадка правая", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_WIDTH", L"ШК", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_WIDTH_FRONT", L"ШК спереди", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_WIDTH_BACK", L"ШК сзади", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_WIDTH_PPR", L"ШК ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_RICH_LEFT", L"Рихтовка левая", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_RICH_RIGHT", L"Рихтовка правая", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_LEVEL", L"Уровень", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_WEAR_LEFT", L"Износ левый", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_WEAR_RIGHT", L"Износ правый", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_WEAR_LEFT_PPR", L"Износ левый ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_WEAR_RIGHT_PPR", L"Износ правый ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_WEAR_INT_LEFT_PPR", L"Износ рабочей грани левый ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_WEAR_INT_RIGHT_PPR", L"Износ рабочей грани правый ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_WEAR_EXT_LEFT_PPR", L"Износ нерабочей грани левый ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_WEAR_EXT_RIGHT_PPR", L"Износ нерабочей грани правый ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_CANTING_LEFT_PPR", L"Подуклонка левая ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_CANTING_RIGHT_PPR", L"Подуклонка правая ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_NPK_LEFT_PPR", L"Наклон поверхности катания левый ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_NPK_RIGHT_PPR", L"Наклон поверхности катания правый ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_ZAZOR_LEFT_PPR", L"Зазор левый ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_ZAZOR_RIGHT_PPR", L"Зазор правый ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_ZAZOR_LEFT", L"Зазор левый", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_ZAZOR_RIGHT", L"Зазор правый", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_MAG_ZAZOR_LEFT", L"Зазор левый (магнитный)", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_MAG_ZAZOR_RIGHT", L"Зазор правый (магнитный)", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_ZAZOR_LEFT_RA", L"Зазор левый РА", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_ZAZOR_RIGHT_RA", L"Зазор правый РА", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_TEMP_LEFT", L"Температура левая", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_TEMP_RIGHT", L"Температура правая", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_PPR_TEMP_LEFT", L"Температура левая (ППР)", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_PPR_TEMP_RIGHT", L"Температура правая (ППР)", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_RA_TEMP_LEFT", L"Температура левая (РА)", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_RA_TEMP_RIGHT", L"Температура правая (РА)", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_RAIL_LENGTH_LEFT", L"Длина рельса левая", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_RAIL_LENGTH_RIGHT", L"Длина рельса правая", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_RFID", L"RFID метки", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_SWITCHES_LEFT", L"Стрелки левые", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_SWITCHES_RIGHT", L"Стрелки правые", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_SWITCHES_LEFT_PPR", L"Стрелки левые ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_SWITCHES_RIGHT_PPR", L"Стрелки правые ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_BUTT_STRAP_LEFT", L"Накладки левые ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_BUTT_STRAP_RIGHT", L"Накладки правые ППР", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_GRADIENT", L"Уклон", L"Да", YesNoChoices},
    {L"Каналы измерений", L"USE_GPS", L"Координаты GPS", L"Да", YesNoChoices},
    {L"Привязка пикетажа", L"ENABLE_COORDINATES_CORRECTION", L"Включить привязку пикетажа", L"Да", YesNoChoices},
    {L"Привязка пикетажа", L"COORDINATES_CORRECTION_RFID", L"Метки RFID", L"Нет", YesNoChoices},
    {L"Привязка пикетажа", L"COORDINATES_CORRECTION_GPS", L"Географические координаты", L"Нет", YesNoChoices},
    {L"Привязка пикетажа", L"COORDINATES_CORRECTION_SOURCE", L"Источник географических координат", L"GPS", L"GPS;БИНС"},
    {L"Привязка пикетажа", L"MAX_SWITCH_CORRECTION_DISTANCE", L"Порог идентификации стрелки (м)", L"30"},
    {L"Привязка пикетажа", L"SWITCH_SIDE_CORRECTION", L"Корректировать сторону стрелки", L"Да", YesNoChoices},
    {L"Привязка пикетажа", L"SAVE_CORRECTED_COORDINATE", L"Сохранять скорректированную координату (в файл c4f)", L"Нет",
     YesNoChoices},
    {L"Привязка пикетажа", L"NO_CORRECTION_DELAY", L"Без задержки в начале поездки", L"Да", YesNoChoices},
    {L"Привязка пикетажа", L"NO_ALL_MARKERS", L"Скользящая коррекция", L"Да", YesNoChoices},
    {L"Привязка пикетажа", L"IDENTIFY_KM_BY_GPS", L"Идентификация километров по GPS", L"авто", YesNoAutoChoices},
    {L"Экспресс оценка", L"EXPRESS_WIDEN_THRESHOLD", L"Порог уширений", L"1548.0"},
    {L"Экспресс оценка", L"EXPRESS_NARROW_THRESHOLD", L"Порог сужений", L"1510.0"},
    {L"Экспресс оценка", L"EXPRESS_WEAR_THRESHOLD", L"Порог износа", L"18.0"},
    {L"Экспресс оценка", L"EXPRESS_ZAZOR_THRESHOLD", L"Порог зазора", L"26.0"},
    {L"Измерения", L"ZAZOR_CORRUPT_DETECTION", L"Анализ оптических и магнитных зазоров", L"Да", YesNoChoices},
    {L"Измерения", L"PPR_SOURCE", L"Источник ППР", L"ПЭВМ-1", L"ПЭВМ-1;ПЭВМ-ППР"},
    {L"Измерения", L"USE_TRASH_FILTER", L"Фильтр измерений входного потока", L"Да", YesNoChoices},
    {L"Измерения", L"SHOW_CONTROL_SECTION_EXTRA", L"Оценивать дополнительные параметры на контрольных участках", L"Нет",
     YesNoChoices},
    {L"Измерения", L"USE_P50_CORRECTION", L"Вносить поправку в величину износа на рельсах р50", L"Да", YesNoChoices},
    {L"Измерения", L"GPS_TIME_INTERPOLATION", L"Интерполяция отметок времени GPS", L"Да", YesNoChoices},
    {L"Измерения", L"DATE_TIME_SOURCE", L"Источник времени проезда", L"авто",
     L"системное время;системное время ПЭВМ-1;время GPS;время начала проезда;авто"},
    {L"Измерения", L"VERIFY_TIME", L"Проверка отметок времени ПЭВМ-1 и GPS", L"Да", YesNoChoices},
    {L"Измерения", L"RA_COORD_OFFSET_POSITIVE_SPEED", L"Смещение системной координаты для положительной скорости",
     L"0"},
    {L"Измерения", L"RA_COORD_OFFSET_NEGATIVE_SPEED", L"Смещение системной координаты для отрицательной скорости",
     L"0"},
    {L"Измерения", L"SAVE_CURVE_MARKS", L"Сохранять разметку кривых после поездки", L"Да", YesNoChoices},
    {L"Измерения", L"SAVE_MODEL_CURVES", L"Сохранять также разметку моделей кривых после поездки", L"Нет",
     YesNoChoices},
    {L"Параметры ДС", L"VPS", L"Название ДС", L""},
    {L"Параметры ДС", L"VPS_VENDOR", L"Производитель ДС", L"ТЕРНАВ", L"ТЕРНАВ;РАДИОАВИОНИКА"},
    {L"Параметры ДС", L"VPS_MODEL", L"Модель ДС", L"ВЕЛТА", L"ВЕЛТА;МДК;СВДПС"},
    {L"Параметры ДС", L"VPS_NUMBER", L"Бортовой номер вагона", L""},
    {L"Параметры ДС", L"VPS_EKASUI", L"Идентификатор ЕКАСУИ", L""},
    {L"Параметры ДС", L"CHIEF", L"Начальник смены", L""},
    {L"Параметры ДС", L"ACCOMPANIED", L"Сопровождающие", L""},
    {L"Параметры ДС", L"APPEND_VPS_TO_FILENAME", L"Добавлять название ДС к имени файла", L"Да", YesNoChoices},
    {L"Экспериментальные", L"ENABLE_RST_SIDEWAY_DETECTION", L"Оценивать Рст при съезде на боковой путь", L"Нет",
     YesNoChoices},
    {L"Экспериментальные", L"ENABLE_RST_BOTH_SIDES_DETECTION", L"Оценивать Рст по обеим нитям", L"Нет", YesNoChoices},
    {L"Экспериментальные", L"APPLY_DIFF_WIDTH_OVERSTEPS", L"Вычислять оценку отжатий", L"Нет", YesNoChoices},
    {L"Экспериментальные", L"FORCE_SUMMARY_WEAR", L"Оценивать суммарный износ более 20 мм (2804/р)", L"Да",
     YesNoChoices},
    {L"Экспериментальные", L"MEAN_CALC_EXPERIMENT", L"Экспериментальная функция вычисления средних", L"Да",
     YesNoChoices},
    {L"Экспериментальные", L"LEVEL_WEIGHT_EXPERIMENT",
     L"Экспериментальная функция вычисления весового коэффициента уровня", L"Да", YesNoChoices},
    {L"Экспериментальные", L"JOINT_CALCULATOR", L"Экспериментальная фазировка стыков", L"Да", YesNoChoices},
    {L"Экспериментальные", L"REQUEST_PPR_DATA", L"Запрос данных с машины ППР", L"Нет", YesNoChoices},
    {L"Экспериментальные", L"DETECT_LEVEL_ON_STRAIGHT", L"Поиск возвышения на прямых", L"Нет", YesNoChoices},
    {L"Экспериментальные", L"DETECT_TAP_MISMATCH", L"Оценка несовпадений отводов", L"Нет", YesNoChoices},
    {L"Экспериментальные", L"EXPAND_VISIBLE_RANGE", L"Выводить на ГД участки за границей километра", L"Да",
     YesNoChoices},
};
} // namespace

// Leaves the set at the table's values, so straight after construction INSTRUCTION is "ЦДИ-436/р"
// and IsInstruction436() and UsePassport() are both true.
VDetectOptions::VDetectOptions()
{
    SetDefaults();
}

VDetectOptions::VDetectOptions(const std::wstring& file)
{
    // Comes first so that an option the file leaves out still has a value: a file that names only
    // SCALE leaves WIDTH_SOURCE at "авто".
    SetDefaults();
    // Must follow the defaults. With the two calls swapped, the table would replace what had just
    // been read from the file.
    LoadFile(file);
}

// Runs before the VOptionSet base is destroyed, so the values still exist when they are written.
VDetectOptions::~VDetectOptions()
{
    // Destructors are noexcept unless declared otherwise, so an exception leaving this call would
    // end the program. That is why a failed save has to stop at the log.
    SaveOnDestruction();
}

// Both constructors go through here, which keeps the table the one place where a default is
// written down. A new option needs its row there before a getter asks for its key.
void VDetectOptions::SetDefaults()
{
    FillOptionSet(*this, DetectOptionRows);
}

// Compares with the first choice of the INSTRUCTION row, which is also the default, so this holds
// until the other instruction is chosen.
bool VDetectOptions::IsInstruction436() const
{
    return ValueIs(L"INSTRUCTION", L"ЦДИ-436/р");
}

// Tested separately instead of as the negation of IsInstruction436(): for a text outside the two
// choices both return false, so a caller should not take "not 436" to mean this one.
bool VDetectOptions::IsInstructionCP617() const
{
    return ValueIs(L"INSTRUCTION", L"ЦП-617");
}

// The key has no _PPR suffix, although the row's label counts the channel among the ППР ones. The
// lookup goes by the key, so the spelling here has to follow the table and not the label.
bool VDetectOptions::UseButtStrapLeft() const
{
    return IsYes(L"USE_BUTT_STRAP_LEFT");
}

// The right side has a switch of its own, so one side can be off while the other stays on. The
// same goes for the left and right getters that follow, down to UseZazorRight().
bool VDetectOptions::UseButtStrapRight() const
{
    return IsYes(L"USE_BUTT_STRAP_RIGHT");
}

// Tells only whether the curvature channel is switched on. PLAN_TRUSTED_DATA, which names
// curvature as the reference channel by default, is a separate option and has no effect on the
// result.
bool VDetectOptions::UseCurv() const
{
    return IsYes(L"USE_CURV");
}

// The level can also be picked as the reference channel in PLAN_TRUSTED_DATA, but that choice is
// not looked at here. A caller that depends on both has to ask for both.
bool VDetectOptions::UseLevel() const
{
    return IsYes(L"USE_LEVEL");
}

// Covers the magnetic gap channel alone. USE_ZAZOR_LEFT belongs to UseZazorLeft(), so either
// getter can be true without the other.
bool VDetectOptions::UseMagZazorLeft() const
{
    return IsYes(L"USE_MAG_ZAZOR_LEFT");
}

bool VDetectOptions::UseMagZazorRight() const
{
    return IsYes(L"USE_MAG_ZAZOR_RIGHT");
}

// No source option lists this channel among its choices, so its switch alone decides.
bool VDetectOptions::UsePitLeft() const
{
    return IsYes(L"USE_PIT_LEFT");
}

bool VDetectOptions::UsePitRight() const
{
    return IsYes(L"USE_PIT_RIGHT");
}

// A reference channel of "рихтовка левая" in PLAN_TRUSTED_DATA does not make this true;
// USE_RICH_LEFT has to be "Да" as well.
bool VDetectOptions::UseRichLeft() const
{
    return IsYes(L"USE_RICH_LEFT");
}

bool VDetectOptions::UseRichRight() const
{
    return IsYes(L"USE_RICH_RIGHT");
}

// Reads USE_TEMP_LEFT whatever TEMPERATURE_SOURCE says. The ППР and РА temperature channels have
// their own switches, USE_PPR_TEMP_LEFT and USE_RA_TEMP_LEFT, which do not enter the result.
bool VDetectOptions::UseTempLeft() const
{
    return IsYes(L"USE_TEMP_LEFT");
}

bool VDetectOptions::UseTempRight() const
{
    return IsYes(L"USE_TEMP_RIGHT");
}

// ZAZOR_SOURCE is not consulted: with the source at "ППР" the answer still comes from
// USE_ZAZOR_LEFT, while USE_ZAZOR_LEFT_PPR and USE_ZAZOR_LEFT_RA stay unread. This differs from
// UseWidth() and UseWear(), where source and switch must agree.
bool VDetectOptions::UseZazorLeft() const
{
    return IsYes(L"USE_ZAZOR_LEFT");
}

bool VDetectOptions::UseZazorRight() const
{
    return IsYes(L"USE_ZAZOR_RIGHT");
}

// Pairs each WIDTH_SOURCE value with the switch of the channel it selects and is true when the
// selected channel is on. With the defaults, "авто" and every width switch at "Да", the last pair
// gives true. With USE_WIDTH_BACK at "Нет" the result becomes false, although USE_WIDTH and
// USE_WIDTH_FRONT are still on.
bool VDetectOptions::UseWidth() const
{
    // Looked up once for the five comparisons below. The reference is not kept beyond the call, so
    // a later change of the source shows up at the next call.
    const VOptionVar& source = GetVar(L"WIDTH_SOURCE");
    // The source texts differ from one another, so at most one line can hold. A text that is none
    // of the five gives false, and a sixth choice added to the table would do the same until it
    // gets a line here.
    return (IsYes(L"USE_WIDTH") && source.ValueIs(L"стандарт")) ||
           (IsYes(L"USE_WIDTH_FRONT") && source.ValueIs(L"спереди")) ||
           (IsYes(L"USE_WIDTH_BACK") && source.ValueIs(L"сзади")) ||
           (IsYes(L"USE_WIDTH_PPR") && source.ValueIs(L"ППР")) ||
           // The automatic choice needs both the front and the back channel.
           (IsYes(L"USE_WIDTH_FRONT") && IsYes(L"USE_WIDTH_BACK") && source.ValueIs(L"авто"));
}

// Shared by both rails: the caller passes the two switch keys of its side, and WEAR_SOURCE decides
// which of them counts. With the source at "ППР по рабочей грани", the first switch at "Нет" and
// the second at "Да", the result is false, because the other measurement does not step in for the
// selected one.
bool VDetectOptions::UseWear(const wchar_t* workingFaceSwitch, const wchar_t* pprSwitch) const
{
    const VOptionVar& source = GetVar(L"WEAR_SOURCE");
    // The comparison is with the whole text, which matters here because the choice "ППР" is also
    // the beginning of "ППР по рабочей грани". A match by prefix would let the second switch
    // answer for the first source.
    return (IsYes(workingFaceSwitch) && source.ValueIs(L"ППР по рабочей грани")) ||
           (IsYes(pprSwitch) && source.ValueIs(L"ППР"));
}

bool VDetectOptions::UseWearLeft() const
{
    // The working-face key goes first. Both parameters have the same type, so the compiler would
    // accept them swapped, and each source would then be checked against the other one's switch.
    // USE_WEAR_LEFT and USE_WEAR_EXT_LEFT_PPR play no part.
    return UseWear(L"USE_WEAR_INT_LEFT_PPR", L"USE_WEAR_LEFT_PPR");
}

// Shares WEAR_SOURCE with the left side, so the two rails can differ in their switches but not in
// the kind of wear measurement.
bool VDetectOptions::UseWearRight() const
{
    return UseWear(L"USE_WEAR_INT_RIGHT_PPR", L"USE_WEAR_RIGHT_PPR");
}

// True when any passport curves are wanted, whether from a named source or by automatic choice;
// "нет" gives false.
bool VDetectOptions::UsePassport() const
{
    const VOptionVar& passport = GetVar(L"PASSPORT");
    // Lists the accepted texts instead of testing for "нет", so an unknown text counts as no
    // passport. A new source in the PASSPORT row has to be added here too, or it will read as
    // switched off.
    return passport.ValueIs(L"кривые ВЕЛТА") || passport.ValueIs(L"кривые ДИ") || passport.ValueIs(L"кривые ЕКАСУИ") ||
           passport.ValueIs(L"автоматический выбор");
}

// Holds by default. The automatic choice is a value of its own: while it is set, the getters for
// the three named sources are all false, so a caller has to handle this case before or beside
// them.
bool VDetectOptions::IsPassportAuto() const
{
    return ValueIs(L"PASSPORT", L"автоматический выбор");
}

// True only for the explicit choice of this source. UsePassport() can be true while this is false,
// for example under "кривые ДИ".
bool VDetectOptions::IsPassportVelta() const
{
    return ValueIs(L"PASSPORT", L"кривые ВЕЛТА");
}

bool VDetectOptions::IsPassportEkasui() const
{
    return ValueIs(L"PASSPORT", L"кривые ЕКАСУИ");
}

bool VDetectOptions::IsPassportDI() const
{
    return ValueIs(L"PASSPORT", L"кривые ДИ");
}

// Reads this one switch and not ENABLE_COORDINATES_CORRECTION, so the result says nothing about
// whether correction as a whole is turned on. The default is "Нет", which gives false.
bool VDetectOptions::UseGpsCoordinateCorrection() const
{
    // The test is the reverse of the one for the measurement channels: there an unexpected text
    // means off, here it means on. Replacing it with IsYes() would change the result for such
    // texts.
    return !GetVar(L"COORDINATES_CORRECTION_GPS").IsNo();
}

// Independent of the GPS switch, so both corrections, either one or neither can be on.
bool VDetectOptions::UseRfidCoordinateCorrection() const
{
    return !GetVar(L"COORDINATES_CORRECTION_RFID").IsNo();
}

// The row has no list of choices, so the table does not limit the text and the conversion is done
// on each call. The default "1510.0" becomes 1510.0f, which a float holds exactly.
float VDetectOptions::GetExpressNarrowThreshold() const
{
    // The key is hashed on the first call only. One static can serve all sets because it is
    // computed from the key text and not from this object, and C++ runs the initialisation once
    // even if several threads arrive together.
    static const std::uint64_t hash = OptionHash(L"EXPRESS_NARROW_THRESHOLD");
    // Only the hash is kept between calls, not the option or its value, so a changed threshold
    // takes effect at the next call.
    return GetVarByHash(hash).GetFloat();
}

// Defaults to 18.0. The limits named in the labels of SHOW_WEAR_OVER_15MM and FORCE_SUMMARY_WEAR,
// 15 and 20 mm, belong to other options and do not move with this one.
float VDetectOptions::GetExpressWearThreshold() const
{
    // Each threshold getter needs a static of its own; a common one would keep the hash of
    // whichever key came first.
    static const std::uint64_t hash = OptionHash(L"EXPRESS_WEAR_THRESHOLD");
    return GetVarByHash(hash).GetFloat();
}

// With the defaults, 1548.0 here and 1510.0 for narrowing, a band of 38 mm lies between the two
// thresholds. They are read independently, so their order depends on whoever sets them.
float VDetectOptions::GetExpressWidenThreshold() const
{
    // The literal has to equal the table's key letter for letter. The compiler cannot tell a
    // misspelled key from a right one.
    static const std::uint64_t hash = OptionHash(L"EXPRESS_WIDEN_THRESHOLD");
    return GetVarByHash(hash).GetFloat();
}

// Defaults to 26.0. It is one value for both rails, and ZAZOR_SOURCE does not influence it.
float VDetectOptions::GetExpressZazorThreshold() const
{
    static const std::uint64_t hash = OptionHash(L"EXPRESS_ZAZOR_THRESHOLD");
    return GetVarByHash(hash).GetFloat();
}

// Picks one of three numbers by the text of SCALE. The arguments follow the order of the choices
// in the table, and since all are doubles, a wrong order would compile and only show up on the
// sheets.
double VDetectOptions::SheetScale(double main, double extra1, double extra2) const
{
    const VOptionVar& scale = GetVar(L"SCALE");
    if (scale.ValueIs(L"дополнительный 2"))
        return extra2;
    if (scale.ValueIs(L"дополнительный 1"))
        return extra1;
    // Serves as the fallback as well: a text that is neither additional scale gives the main one,
    // so a caller gets one of its own three numbers in each case.
    return main;
}

// The horizontal scale is halved by "дополнительный 1" but returns to the main value for
// "дополнительный 2": 40, 20, 40.
double VDetectOptions::GetSheetScaleX() const
{
    return SheetScale(40, 20, 40);
}

// Unlike the horizontal scale, this one stays halved for "дополнительный 2". That setting
// therefore gives 40 for X and 10 here, against 40 and 20 for the main one.
double VDetectOptions::GetSheetScaleFineY() const
{
    return SheetScale(20, 10, 10);
}

// Twice the fine vertical scale at each setting: 40 to 20, 20 to 10 and 20 to 10. To keep that
// ratio, both getters have to be changed together.
double VDetectOptions::GetSheetScaleCoarseY() const
{
    return SheetScale(40, 20, 20);
}
