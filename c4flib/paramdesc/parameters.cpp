/*
 * Holds the fixed catalogue of parameters and answers lookups in both directions: from a code to
 * its data type, names and unit, and from a data type or a name back to a code.
 * BuildParameterDescriptions feeds the constant rows one by one into a VParameterDescriptionTable,
 * whose Add stores each row and enters it in three reverse indexes. GetParameterDescriptions
 * builds one such table for the process, and the free functions at the end put their questions to
 * it. Code 0 stands for the unknown parameter, so a failed lookup gives an ordinary answer: a
 * reverse search returns 0, and an unlisted code gets the row of code 0.
 */
#include "c4flib/paramdesc/parameters.h"

#include "baselib/strlib/VException.h"

namespace
{

// Integers and pointers to literals need no constructor at run time, so the array below is in
// place before any dynamic initialisation starts. That lets a static initialiser of another unit
// trigger the build early; with std::wstring members the rows might not be constructed yet at that
// moment. The values are given by position, and neighbours of the same type can be swapped without
// a compile error.
struct VParameterRow
{
    // The key of the row. It has to be unique, because Add ignores a later row whose code is
    // already present. Lookups go by this value, not by the position in the array.
    std::int32_t code;
    // Many rows share the value 0, among them codes 3, 6 and 78, so 0 does not lead back to them:
    // the reverse search for it gives the lowest code that has it, which is 0.
    std::int32_t dataType;
    // Need not be unique: codes 157 and 158 both carry CORRUPT_EXT_BLOCK. It must not be null, and
    // neither may the two pointers below, since a std::wstring is constructed from each of them.
    const wchar_t* codeName;
    const wchar_t* displayName;
    // Text to be kept letter for letter. The units of codes 49 and 51 look the same on screen but
    // differ in one letter, so comparing them as strings finds them unequal.
    const wchar_t* unit;
};

// The rows of all parameter codes: code, block data type, key, display name, unit.
// Units are exact: "м/c2" has a Latin c except for code 51, "°C" a Latin C.
const VParameterRow PARAMETER_ROWS[] = {
    {0, 0, L"", L"Неизвестный параметр", L""},
    {1, 10, L"APRINFO", L"Априорная информация", L""},
    {2, 229, L"APRINFO_2", L"Априорная информация - новый формат", L""},
    {3, 0, L"SITUATION", L"Ситуация", L""},
    {4, 11, L"ABS_COORD", L"Абсолютная координата", L"м"},
    {5, 12, L"WAY_COORD", L"Путевая координата", L"км+м"},
    {6, 0, L"CORRUPT", L"Сбои измерений", L""},
    {7, 100, L"SPEED", L"Скорость вагона", L"км/ч"},
    {8, 133, L"COMMENT", L"Комментарии", L""},
    {9, 221, L"OPTIONS", L"Настройки", L""},
    {10, 211, L"DPP", L"Счетчик импульсов ДПП", L""},
    {11, 209, L"KADR_COUNT", L"Счетчик кадров", L""},
    {12, 16, L"OVRS2", L"Отступления (v.2)", L""},
    {13, 210, L"OVRS3", L"Отступления", L""},
    {14, 21, L"OP_MARKS", L"Метки оператора", L""},
    {15, 130, L"MAG_ZAZOR", L"Магнитные зазоры", L""},
    {16, 19, L"UGON_LEFT", L"Угон левого рельса", L"мм"},
    {17, 20, L"UGON_RIGHT", L"Угон правого рельса", L"мм"},
    {18, 159, L"RFID", L"Метки шпал", L""},
    {19, 22, L"LINE_MARKS", L"Разметка прямых", L""},
    {20, 131, L"SIDEWAYS", L"Боковые пути", L""},
    {21, 132, L"HISTORY", L"История операций", L""},
    {22, 15, L"CURVE_MARKS", L"Кривые", L""},
    {23, 154, L"MODEL_CURVES", L"Модельные кривые", L""},
    {24, 17, L"PROF_MARKS", L"Метки профиля", L""},
    {25, 157, L"CONTROL_AREA", L"Контрольные участки", L""},
    {26, 101, L"KURS", L"Курсовой угол", L"рад"},
    {27, 156, L"KURS_BACKUP", L"Резервная копия курсового угла", L"рад"},
    {28, 102, L"GRADIENT", L"Уклон", L"‰"},
    {29, 103, L"LEVEL", L"Возвышение", L"мм"},
    {30, 107, L"CURV", L"Кривизна", L"мм"},
    {31, 104, L"WIDTH", L"ШК (стандарт)", L"мм"},
    {32, 135, L"WIDTH_FRONT", L"ШК (спереди/салон)", L"мм"},
    {33, 136, L"WIDTH_BACK", L"ШК (сзади/дизель)", L"мм"},
    {34, 106, L"PIT_LEFT", L"Просадка левая", L"мм"},
    {35, 105, L"PIT_RIGHT", L"Просадка правая", L"мм"},
    {36, 108, L"DIST_SHORT", L"Перекос короткий", L"мм"},
    {37, 109, L"DIST_LONG", L"Перекос длинный", L"мм"},
    {38, 111, L"RICH_LEFT", L"Рихтовка левая", L"мм"},
    {39, 110, L"RICH_RIGHT", L"Рихтовка правая", L"мм"},
    {40, 112, L"TEMP_LEFT", L"Температура левого рельса", L"°C"},
    {41, 116, L"TEMP_RIGHT", L"Температура правого рельса", L"°C"},
    {42, 113, L"ZAZOR_LEFT", L"Зазор левый", L"мм"},
    {43, 117, L"ZAZOR_RIGHT", L"Зазор правый", L"мм"},
    {44, 205, L"MAG_ZAZOR_LEFT", L"Зазор левый (Магнитный датчик)", L"мм"},
    {45, 206, L"MAG_ZAZOR_RIGHT", L"Зазор правый (Магнитный датчик)", L"мм"},
    {46, 114, L"WEAR_LEFT", L"Износ левый", L"мм"},
    {47, 118, L"WEAR_RIGHT", L"Износ правый", L"мм"},
    {48, 137, L"UNI_WEAR_SENSOR", L"Объединенный износ (ПЭВМ-1)", L"мм"},
    {49, 129, L"USK_VERT", L"Ускорение вертикальное", L"м/c2"},
    {50, 128, L"USK_HOR", L"Ускорение горизонтальное", L"м/c2"},
    {51, 220, L"USK_LINEAR", L"Ускорение продольное", L"м/с2"},
    {52, 145, L"LATITUDE", L"Широта", L""},
    {53, 146, L"LONGITUDE", L"Долгота", L""},
    {54, 127, L"SHORT_GRADIENT", L"Короткий уклон", L""},
    {55, 115, L"KN_LEFT", L"Короткие неровности правые", L""},
    {56, 119, L"KN_RIGHT", L"Короткие неровности левые", L""},
    {57, 147, L"GPS_TIME", L"Время GPS", L""},
    {58, 202, L"GPS_LATITUDE", L"Широта GPS", L""},
    {59, 201, L"GPS_LONGITUDE", L"Долгота GPS", L""},
    {60, 203, L"GPS_ALTITUDE", L"Возвышение GPS", L""},
    {61, 204, L"TEST_4", L"Отладочный №4", L""},
    {62, 207, L"TEST_7", L"Отладочный №7", L""},
    {63, 208, L"TEST_8", L"Отладочный №8", L""},
    {64, 160, L"PPR_WAY", L"ППР: Пройденный путь", L""},
    {65, 161, L"PPR_WIDTH", L"ППР: ШК", L"мм"},
    {66, 162, L"PPR_NAK_LEFT", L"ППР: Наклон левый", L"рад*100"},
    {67, 163, L"PPR_NAK_RIGHT", L"ППР: Наклон правый", L"рад*100"},
    {68, 164, L"PPR_POD_LEFT", L"ППР: Подуклонка левая", L"рад*100"},
    {69, 165, L"PPR_POD_RIGHT", L"ППР: Подуклонка правая", L"рад*100"},
    {70, 166, L"PPR_IZN_LEFT", L"ППР: Износ левый", L"мм"},
    {71, 167, L"PPR_IZN_RIGHT", L"ППР: Износ правый", L"мм"},
    {72, 212, L"PPR_IZN_EXT_LEFT", L"ППР: Износ нерабочей грани левый", L"мм"},
    {73, 213, L"PPR_IZN_EXT_RIGHT", L"ППР: Износ нерабочей грани правый", L"мм"},
    {74, 214, L"PPR_IZN_INT_LEFT", L"ППР: Износ рабочей грани левый", L"мм"},
    {75, 215, L"PPR_IZN_INT_RIGHT", L"ППР: Износ рабочей грани правый", L"мм"},
    {76, 218, L"PPR_IZN_VERT_LEFT", L"ППР: Износ вертикальный левый", L"мм"},
    {77, 219, L"PPR_IZN_VERT_RIGHT", L"ППР: Износ вертикальный правый", L"мм"},
    {78, 0, L"MID_LEVEL", L"Среднее возвышение", L"мм"},
    {79, 0, L"MID_CURV", L"Средняя кривизна", L"мм"},
    {80, 0, L"MID_WIDTH", L"Среднее ШК", L"мм"},
    {81, 0, L"MID_RICH_LEFT", L"Средняя рихтовка левая", L"мм"},
    {82, 0, L"MID_RICH_RIGHT", L"Средняя рихтовка правая", L"мм"},
    {83, 0, L"PROFILE", L"Профиль", L"см"},
    {84, 0, L"UNI_WEAR", L"Износ по упорной нити", L"мм"},
    {85, 0, L"UNI_WEAR_UNLOADED", L"Износ по неупорной нити", L"мм"},
    {86, 0, L"SUM_WEAR", L"Суммарный износ по упорной нити", L"мм"},
    {87, 0, L"WIDTH_CORRECTION_WEAR", L"Износ для вычисления поправки ШК", L"мм"},
    {88, 0, L"REDUCED_WEAR_LEFT", L"Приведенный износ левый", L"мм"},
    {89, 0, L"REDUCED_WEAR_RIGHT", L"Приведенный износ правый", L"мм"},
    {90, 0, L"STATISTICS", L"Статистика", L""},
    {91, 0, L"PLAN", L"План", L""},
    {92, 0, L"IDEAL_PLAN", L"Идеальный план", L""},
    {93, 0, L"PLAN_ELEM_LIST", L"Элементы плана", L""},
    {94, 0, L"DIFF_PROFILE", L"Отклонения от идеального профиля", L"см"},
    {95, 0, L"MODEL_IDEAL_PLAN", L"Идеальный план по модельной разметке", L""},
    {96, 0, L"PLAN_OFFSET", L"Отклонения от идеального плана", L"см"},
    {97, 0, L"MODEL_PLAN_ELEM_LIST", L"Элементы плана по модельной разметке", L""},
    {98, 0, L"ANP_REAL", L"Непогашенное ускорение", L""},
    {99, 0, L"ANP_MODEL_PSP", L"Непогашенное ускорение модель пасп.", L""},
    {100, 0, L"JAGGY_ACCELERATION_HORIZONTAL", L"Ускорение горизонтальное (по неровностям)", L""},
    {101, 0, L"JAGGY_ACCELERATION_VERTICAL", L"Ускорение вертикальное (по неровностям)", L""},
    {102, 0, L"JAGGY_PROFILE", L"Неровности профиля", L"см"},
    {103, 0, L"LEVEL_ZLINE", L"Нулевая линия по уровню", L""},
    {104, 0, L"PROFILE_SLOPE_ELEMENT", L"Уклон на элементе", L""},
    {105, 0, L"PROFILE_SLOPE_KM", L"Уклон на километре", L""},
    {106, 0, L"PROFILE_SLOPE_PK", L"Уклон на пикете", L""},
    {107, 0, L"PROFILE_SLOPE_HPK", L"Уклон на половине пикета", L""},
    {108, 0, L"PROFILE_SLOPE_FICTION", L"Уклон для вычисления неровностей", L""},
    {109, 0, L"MODEL_PLAN_OFFSET", L"Отклонения от идеального плана (пасп.)", L"см"},
    {110, 0, L"LINES", L"Прямые", L""},
    {111, 0, L"JAGGY_PLAN", L"Неровности плана", L"мм"},
    {112, 0, L"APROX_PROFILE", L"Идеальный профиль", L""},
    {113, 0, L"COURSE", L"Курс (скорректированный)", L""},
    {114, 0, L"COURSE_LEFT", L"Курс (по левой рихтовке)", L""},
    {115, 0, L"COURSE_RIGHT", L"Курс (по правой рихтовке)", L""},
    {116, 0, L"IDEAL_COURSE", L"Курс (идеальный)", L""},
    {117, 0, L"CURV_FROM_KURS", L"Кривизна из курса", L""},
    {118, 0, L"MID_CURV_FROM_KURS", L"Среднее кривизны из курса", L""},
    {119, 0, L"AWMA_CURV", L"AWMA кривизны", L""},
    {120, 0, L"AWMA_LEVEL", L"AWMA уровня", L""},
    {121, 0, L"AWMA_CURV_LOW", L"AWMA кривизны без учета скоростных поездов", L""},
    {122, 0, L"AWMA_LEVEL_LOW", L"AWMA уровня без учета скоростных поездов", L""},
    {123, 0, L"DIFF_LEVEL", L"Отклонения уровня от разметки", L""},
    {124, 0, L"DIFF_LEVEL_MODEL", L"Отклонения уровня от разметки модели", L""},
    {125, 0, L"JAGGY_PROFILE_OVERSTEP", L"Сверхнормативные неровности профиля", L""},
    {126, 0, L"JAGGY_PLAN_OVERSTEP", L"Сверхнормативные неровности плана", L""},
    {127, 0, L"ACCELERATION_HORIZONTAL_OVERSTEP", L"Горизонтальные ускорения вызванные неровностями", L""},
    {128, 0, L"ACCELERATION_VERTICAL_OVERSTEP", L"Вертикальные ускорения вызванные неровностями", L""},
    {129, 0, L"DIFF_WIDTH_OVERSTEP", L"Ослабленные скрепления", L""},
    {130, 0, L"DIFF_WIDTH", L"РШК", L""},
    {131, 0, L"NSHAB_SDMI", L"Параметр Nshab для СДМИ", L""},
    {132, 0, L"ZSHP_SDMI", L"Параметр Zshp для СДМИ", L""},
    {133, 0, L"KRIV_L_SDMI", L"Параметр Kriv_l для СДМИ", L""},
    {134, 0, L"KRIV_R_SDMI", L"Параметр Kriv_r для СДМИ", L""},
    {135, 0, L"KRIV_L_F_SDMI", L"Параметр Kriv_l_f для СДМИ", L""},
    {136, 0, L"KRIV_R_F_SDMI", L"Параметр Kriv_r_f для СДМИ", L""},
    {137, 0, L"BALLAST_DEPTH_PERCENT", L"Процент заполнения шпальных ящиков", L""},
    {138, 0, L"CURVE_SECTIONS", L"Участки кривых", L""},
    {139, 0, L"LEVEL_WEIGHT", L"Весовой коэффициент для разметки уровня", L""},
    {140, 0, L"WEIGHTED_LEVEL", L"Взвешенный уровень", L""},
    {141, 0, L"CANTING_LEFT_OVERSTEPS", L"Подуклонка левая (отступления)", L""},
    {142, 0, L"CANTING_RIGHT_OVERSTEPS", L"Подуклонка правая (отступления)", L""},
    {143, 0, L"EQUIVALENT_CONICITY_OVERSTEP", L"Эквивалентная конусность (отступления)", L""},
    {144, 0, L"PR_NGR_AREAS", L"Характеристики ПР/НПК по участкам пути", L""},
    {145, 0, L"CLIMBING_SPEED", L"Скорость подъема колеса", L""},
    {146, 0, L"PSI_REAL", L"Скорость нарастания непогашенного ускорения", L""},
    {147, 0, L"WAY_MARKERS", L"Метки на пути", L""},
    {148, 0, L"WAY_MARKERS_DEVIATION", L"Оклонения метки от априорного положения", L""},
    {149, 0, L"EXT_WEAR_LEFT_OVERSTEPS", L"Боковой износ нерабочей грани левый (отступления)", L""},
    {150, 0, L"EXT_WEAR_RIGHT_OVERSTEPS", L"Боковой износ нерабочей грани правый (отступления)", L""},
    {151, 0, L"BALLAST_ARM_LEFT_OVERSTEPS", L"Плечо балластной призмы левое (отступления)", L""},
    {152, 0, L"BALLAST_ARM_RIGHT_OVERSTEPS", L"Плечо балластной призмы правое (отступления)", L""},
    {153, 0, L"BALLAST_DEPTH_OVERSTEP", L"Глубина заполнения шпальных ящиков (отступления)", L""},
    {154, 0, L"CONTROL_SECTION_OVERSTEP", L"Контрольные участки", L""},
    {155, 13, L"CORRUPT_BLOCK", L"Основной блок отбраковок", L""},
    {156, 158, L"HAND_CORRUPT_BLOCK", L"Основной блок ручных отбраковок", L""},
    {157, 216, L"CORRUPT_EXT_BLOCK", L"Дополнительный блок отбраковок", L""},
    {158, 217, L"CORRUPT_EXT_BLOCK", L"Дополнительный блок ручных отбраковок", L""},
    {159, 222, L"SHNL02", L"Короткие неровности левого рельса на базе 0.2м", L"мм"},
    {160, 223, L"SHNR02", L"Короткие неровности правого рельса на базе 0.2м", L"мм"},
    {161, 224, L"SHNL07", L"Короткие неровности левого рельса на базе 0.7м", L"мм"},
    {162, 225, L"SHNR07", L"Короткие неровности правого рельса на базе 0.7м", L"мм"},
    {163, 226, L"SHNL15", L"Короткие неровности левого рельса на базе 1.5м", L"мм"},
    {164, 227, L"SHNR15", L"Короткие неровности правого рельса на базе 1.5м", L"мм"},
    {165, 228, L"PICTURES", L"Изображения подвагонных камер", L""},
    {166, 285, L"PPR_GRAPH", L"Диаграммы поперечных сечений рельса", L""},
    {167, 230, L"PPR_FILE_CODE", L"ППР: Код файла", L""},
    {168, 231, L"PPR_KADR_CODE", L"ППР: Код кадра", L""},
    {169, 232, L"PPR_DPP", L"ППР: ДПП", L""},
    {170, 0, L"RAIL_SWITCHES", L"Стрелки (износ рамного рельса)", L""},
    {171, 233, L"RAIL_LEN_LEFT", L"Длина рельса (левая нить)", L"м"},
    {172, 234, L"RAIL_LEN_RIGHT", L"Длина рельса (правая нить)", L"м"},
    {173, 0, L"RAILS_LEFT", L"Рельсы (левая нить)", L""},
    {174, 0, L"RAILS_RIGHT", L"Рельсы (правая нить)", L""},
    {175, 237, L"COMPLEX_JOINTS", L"Комплексная оценка стыка", L""},
    {176, 0, L"SLEEPER_LIST", L"Состояние балласта", L""},
    {177, 235, L"GPS_STATUS", L"Статус СНС", L""},
    {178, 0, L"TIMESTAMP", L"Отметки времени", L"с"},
    {179, 0, L"TILT", L"Крен тележки", L""},
    {180, 0, L"USK_SUMMARY", L"Модуль суммарного ускорения кузова", L"м/c2"},
    {181, 0, L"SUMMARY_ACCELERATION_OVERSTEPS", L"Превышения порога модуля суммарного ускорения кузова", L""},
    {182, 0, L"USK_INTEGRAL", L"Полное ускорение кузова", L"м/c2"},
    {183, 0, L"COMFORT_INDICATOR_DISCRETE", L"Показатель комфорта при дискретных событиях", L""},
    {184, 0, L"COMFORT_INDICATOR_DISCRETE_OVERSTEPS", L"Превышения порога показателя комфорта при дискретных событиях",
     L""},
    {185, 236, L"KREN", L"Гироскопный крен", L"рад"},
    {186, 282, L"TANGAGE", L"Гироскопный тангаж", L"рад"},
    {187, 0, L"MID_LEVEL_HS", L"Среднее возвышение для высоких скоростей", L"мм"},
    {188, 0, L"MID_CURV_HS", L"Средняя кривизна для высоких скоростей", L"мм"},
    {189, 238, L"JOINT_DEFECTS", L"Дефекты стыков", L""},
    {190, 239, L"HEADER_ADDON", L"Дополнительный блок строковых параметров", L""},
    {191, 240, L"USK_BUKS_X_LEFT", L"Ускорения на буксе по оси X (левая нить)", L"м/c2"},
    {192, 241, L"USK_BUKS_Y_LEFT", L"Ускорения на буксе по оси Y (левая нить)", L"м/c2"},
    {193, 242, L"USK_BUKS_Z_LEFT", L"Ускорения на буксе по оси Z (левая нить)", L"м/c2"},
    {194, 243, L"USK_BUKS_X_RIGHT", L"Ускорения на буксе по оси X (правая нить)", L"м/c2"},
    {195, 244, L"USK_BUKS_Y_RIGHT", L"Ускорения на буксе по оси Y (правая нить)", L"м/c2"},
    {196, 245, L"USK_BUKS_Z_RIGHT", L"Ускорения на буксе по оси Z (правая нить)", L"м/c2"},
    {197, 0, L"USK_BUKS_SUM_LEFT", L"Ускорение на буксе лев. рельса, приведенное", L"м/c2"},
    {198, 0, L"USK_BUKS_SUM_RIGHT", L"Ускорение на буксе прав. рельса, приведенное", L"м/c2"},
    {199, 0, L"IMPULSE_LEFT_OVERSTEP02", L"Импульсные неровности левые 0.2 м", L"мм"},
    {200, 0, L"IMPULSE_RIGHT_OVERSTEP02", L"Импульсные неровности правые 0.2 м", L"мм"},
    {201, 0, L"IMPULSE_LEFT_OVERSTEP07", L"Импульсные неровности левые 0.7 м", L"мм"},
    {202, 0, L"IMPULSE_RIGHT_OVERSTEP07", L"Импульсные неровности правые 0.7 м", L"мм"},
    {203, 0, L"IMPULSE_LEFT_OVERSTEP10", L"Импульсные неровности левые 1.0 м", L"мм"},
    {204, 0, L"IMPULSE_RIGHT_OVERSTEP10", L"Импульсные неровности правые 1.0 м", L"мм"},
    {205, 0, L"IMPULSE_LEFT_OVERSTEP15", L"Импульсные неровности левые 1.5 м", L"мм"},
    {206, 0, L"IMPULSE_RIGHT_OVERSTEP15", L"Импульсные неровности правые 1.5 м", L"мм"},
    {207, 0, L"RAIL_JAGGY_KM_LIST", L"Покилометровые характеристики коротких неровностей", L""},
    {208, 246, L"TRACKMEASURE", L"Путеизмерительная лента", L""},
    {209, 247, L"STEP_VERTICAL_LEFT", L"Ступенька вертикальная левая", L"мм"},
    {210, 248, L"STEP_VERTICAL_RIGHT", L"Ступенька вертикальная правая", L"мм"},
    {211, 249, L"STEP_HORIZONTAL_LEFT", L"Ступенька горизонтальная левая", L"мм"},
    {212, 250, L"STEP_HORIZONTAL_RIGHT", L"Ступенька горизонтальная правая", L"мм"},
    {213, 251, L"NER_SHORT_LEFT", L"Короткие неровности на левой нити", L"мм"},
    {214, 252, L"NER_SHORT_RIGHT", L"Короткие неровности на правой нити", L"мм"},
    {215, 253, L"NER_MID_LEFT", L"Средние неровности на левой нити", L"мм"},
    {216, 254, L"NER_MID_RIGHT", L"Средние неровности на правой нити", L"мм"},
    {217, 255, L"NER_LONG_LEFT", L"Длинные неровности на левой нити", L"мм"},
    {218, 256, L"NER_LONG_RIGHT", L"Длинные неровности на правой нити", L"мм"},
    {219, 257, L"LSF_NAME_LEFT", L"Код lsf для левого борта", L""},
    {220, 259, L"LSF_INDEX_LEFT", L"Номер кадра lsf для левого борта", L""},
    {221, 260, L"LSF_NAME_RIGHT", L"Код lsf для правого борта", L""},
    {222, 261, L"LSF_INDEX_RIGHT", L"Номер кадра lsf для правого борта", L""},
    {223, 262, L"ZEROLINE_PLAN", L"Нулевая линия на плане", L""},
    {224, 263, L"ZEROLINE_LEVEL", L"Нулевая линия на уровне", L""},
    {225, 264, L"ZEROLINE_RICH_LEFT", L"Нулевая линия на левой рихтовке", L""},
    {226, 265, L"ZEROLINE_RICH_RIGHT", L"Нулевая линия на правой рихтовке", L""},
    {227, 266, L"REPAIR_ESTIMATION", L"Результат оценки ремонта", L""},
    {228, 267, L"BALLAST_ARM_LEFT", L"Плечо балластной призмы, левый канал", L""},
    {229, 268, L"BALLAST_ARM_RIGHT", L"Плечо балластной призмы, правый канал", L""},
    {230, 269, L"SLEEPER_BOX_DEPTH_LEFT", L"Глубина заполнения шпальных ящиков, левый канал", L""},
    {231, 270, L"SLEEPER_BOX_DEPTH_RIGHT", L"Глубина заполнения шпальных ящиков, правый канал", L""},
    {232, 271, L"RKV_LEFT", L"Датчик РК, вертикальная составляющая, левый", L""},
    {233, 272, L"RKV_RIGHT", L"Датчик РК, вертикальная составляющая, правый", L""},
    {234, 273, L"BK_LEFT", L"Датчик БК, левый", L""},
    {235, 274, L"BK_RIGHT", L"Датчик БК, правый", L""},
    {236, 275, L"BEACONS_LEFT", L"Сдвижка маячных меток, левый канал", L""},
    {237, 276, L"BEACONS_RIGHT", L"Сдвижка маячных меток, правый канал", L""},
    {238, 277, L"SLEEPERS", L"Шпалы", L""},
    {239, 0, L"ACTIVE_WIDTH", L"Ширина колеи", L"мм"},
    {240, 278, L"RA_SYSCOORD", L"Системная координата МДК", L""},
    {241, 279, L"PPR_ZAZOR_LEFT", L"Зазор левый (ППР)", L"мм"},
    {242, 280, L"PPR_ZAZOR_RIGHT", L"Зазор правый (ППР)", L"мм"},
    {243, 281, L"EQUIVALENT_CONICITY", L"Эквивалентная конусность", L""},
    {244, 283, L"LOCAL_TIME", L"Время импорта измерения", L""},
    {245, 284, L"RIDE_TIME", L"Время в кадре (от ПЭВМ-1)", L""},
    {246, 286, L"AXIOM_AX", L"Аксиома (AX)", L""},
    {247, 287, L"AXIOM_AY", L"Аксиома (AY)", L""},
    {248, 288, L"AXIOM_AZ", L"Аксиома (AZ)", L""},
    {249, 289, L"AXIOM_SDAX", L"Аксиома (SDAX)", L""},
    {250, 290, L"AXIOM_SDAY", L"Аксиома (SDAY)", L""},
    {251, 291, L"AXIOM_SDAZ", L"Аксиома (SDAZ)", L""},
    {252, 292, L"AXIOM_SPEED", L"Аксиома (скорость)", L""},
    {253, 293, L"PPR_TEMP_LEFT", L"Температура левого рельса (ППР)", L"°C"},
    {254, 294, L"PPR_TEMP_RIGHT", L"Температура правого рельса (ППР)", L"°C"},
    {255, 0, L"RAIL_MOVEMENT", L"Угон плетей бесстыкового пути (по обеим нитям)", L""},
    {256, 295, L"RA_ZAZOR_LEFT", L"Зазор Радиоавионика, левая нить", L"мм"},
    {257, 296, L"RA_ZAZOR_RIGHT", L"Зазор Радиоавионика, правая нить", L"мм"},
    {258, 297, L"RA_TEMP_LEFT", L"Температура Радиоавионика, левая нить", L"°C"},
    {259, 298, L"RA_TEMP_RIGHT", L"Температура Радиоавионика, правая нить", L"°C"},
    {260, 299, L"RA_PICTURES", L"Изображения подвагонных камер (Радиоавионика)", L""},
    {261, 0, L"JOINTS_LEFT", L"Стыки, левая нить", L"мм"},
    {262, 0, L"JOINTS_RIGHT", L"Стыки, правая нить", L"мм"},
    {263, 300, L"RA_RAILGAP", L"Стыки (Радиоавионика)", L""},
    {264, 0, L"ZAZOR_LEFT_FROM_CONFIG", L"Зазор левый, по настройкам комплекса", L"мм"},
    {265, 0, L"ZAZOR_RIGHT_FROM_CONFIG", L"Зазор правый, по настройкам комплекса", L"мм"},
};

// The last resort of GetRow, for a table that has no row of code 0, such as one that is still
// empty. GetRow returns a reference, so the row must outlive the call; a static local does, and it
// is constructed at the first use, whichever unit's initialiser that comes from.
const VParameterDescription& UnknownParameter()
{
    // The same values as the row of code 0 in PARAMETER_ROWS, so a caller gets the same answer
    // whether or not the table was filled. A change to one of the two has to be made to the other
    // as well.
    static const VParameterDescription row{0, 0, L"", L"Неизвестный параметр", L""};
    return row;
}

// Keeps the lowest code for a value of a reverse index.
template <class Index, class Key> void IndexLowest(Index& index, const Key& key, std::int32_t code)
{
    // emplace leaves an existing entry alone and returns it, so one search serves both cases. Take
    // the display name shared by codes 25 and 154: if 25 comes first, 154 is not inserted and,
    // being larger, changes nothing; if 154 comes first, 25 replaces it. The index ends at 25
    // either way, so the result does not depend on the order in which rows are added.
    auto [it, inserted] = index.emplace(key, code);
    if (!inserted && code < it->second)
        it->second = code;
}

// The search shared by the three reverse indexes. The key is passed on as given: a name is neither
// trimmed nor changed in case before it is looked up.
template <class Index, class Key> std::int32_t FindIn(const Index& index, const Key& key)
{
    auto it = index.find(key);
    // 0 is also the code of the unknown parameter, so the result can go straight into GetRow
    // without a check. A caller that must tell a miss from a hit compares it with 0.
    return it == index.end() ? 0 : it->second;
}

} // namespace

// A new table is empty: until rows are added, the reverse searches give 0 and GetRow gives the row
// of UnknownParameter.
VParameterDescriptionTable::VParameterDescriptionTable() = default;

// Takes the row by value, so that its strings can be moved into the table at the end instead of
// being copied again. Code 0 is stored like any other and from then on serves as the fallback of
// GetRow.
void VParameterDescriptionTable::Add(VParameterDescription row)
{
    // The first row of a code wins. The test stands before the indexes are touched: if a rejected
    // row were indexed, its name would lead to a code whose stored row carries another name.
    if (rows.contains(row.code))
        return;
    // The three indexes hold only codes, so a hit in one of them needs a second lookup through
    // GetRow to reach the row itself.
    IndexLowest(byDataType, row.dataType, row.code);
    IndexLowest(byCodeName, row.codeName, row.code);
    IndexLowest(byDisplayName, row.displayName, row.code);
    // Has to come last. The move empties the strings of row, and the indexes above must read them
    // while they are still filled.
    rows.emplace(row.code, std::move(row));
}

// Tells a listed code from an unlisted one, which GetRow does not: it answers both with a row.
// CheckParameterDescriptions relies on this difference.
bool VParameterDescriptionTable::Contains(std::int32_t code) const
{
    return rows.contains(code);
}

// Accepts any integer, negative ones included, and always has a row to return. The reference
// points into the table or to the static row of UnknownParameter, so it must not be kept longer
// than the table lives.
const VParameterDescription& VParameterDescriptionTable::GetRow(std::int32_t code) const
{
    auto it = rows.find(code);
    if (it != rows.end())
        return it->second;
    // Second choice: the table's own row of code 0. In the built table, GetRow(999) finds nothing
    // above and ends here, with the same row as GetRow(0). The code field of the result then reads
    // 0 and not 999, which shows that the fallback was taken.
    it = rows.find(0);
    return it != rows.end() ? it->second : UnknownParameter();
}

// For the built table, 100 gives 7 and 285 gives 166. A type that no row has gives 0, and so does
// type 0 itself.
std::int32_t VParameterDescriptionTable::FindByDataType(std::int32_t dataType) const
{
    return FindIn(byDataType, dataType);
}

// A key shared by several rows gives the lowest of their codes, so CORRUPT_EXT_BLOCK gives 157 and
// code 158 cannot be reached by its key.
std::int32_t VParameterDescriptionTable::FindByCodeName(const std::wstring& codeName) const
{
    return FindIn(byCodeName, codeName);
}

// Works on the display texts, so a changed text in PARAMETER_ROWS also changes what this search
// finds. The display name of code 154 leads to 25, which carries the same text.
std::int32_t VParameterDescriptionTable::FindByDisplayName(const std::wstring& displayName) const
{
    return FindIn(byDisplayName, displayName);
}

// Puts one row together from separate values. code and dataType have the same type and stand side
// by side, so a call with the two exchanged compiles and files the row under the wrong code. A
// code the table already knows is ignored, without any sign to the caller.
void AddParameterDescription(VParameterDescriptionTable& table, std::int32_t code, std::int32_t dataType,
                             const std::wstring& codeName, const std::wstring& displayName, const std::wstring& unit)
{
    table.Add(VParameterDescription{code, dataType, codeName, displayName, unit});
}

// Adds to whatever the table already holds. Rows put in beforehand stay as they are, because Add
// skips the codes it finds, so a caller can set a row of its own before this call but cannot
// replace one after it.
void BuildParameterDescriptions(VParameterDescriptionTable& table)
{
    // The literals become std::wstring arguments here, and the table keeps its own copies,
    // independent of the array.
    for (const VParameterRow& row : PARAMETER_ROWS)
        AddParameterDescription(table, row.code, row.dataType, row.codeName, row.displayName, row.unit);
}

// The one table that the functions below share. It is built at the first call, wherever that comes
// from, and the same reference is returned from then on.
const VParameterDescriptionTable& GetParameterDescriptions()
{
    // The language runs this initialiser once, and a thread that arrives during the build waits
    // for it to end. If the build throws, the static stays uninitialised and the next call tries
    // again. Nothing called from the initialiser may call GetParameterDescriptions, since entering
    // it again during the build is undefined behaviour; BuildParameterDescriptions therefore works
    // on the table it is given.
    static const VParameterDescriptionTable table = []
    {
        // Add changes the table, so the rows go into a local that is not const, and the shared
        // table becomes visible only when complete. It is const from then on, and a caller can no
        // longer add rows to it.
        VParameterDescriptionTable built;
        BuildParameterDescriptions(built);
        return built;
    }();
    return table;
}

namespace
{
// Builds the process-wide table during static initialisation, before any thread but the main one exists;
// the accessor above also serves static initialisers of other units that run earlier.
[[maybe_unused]] const VParameterDescriptionTable& builtAtStart = GetParameterDescriptions();
} // namespace

// Looks for gaps that would otherwise go unnoticed, because GetRow answers a missing code with the
// row of the unknown parameter. It checks only that a row exists, not what its names, unit or data
// type are. The table is an argument, so one that was built separately can be checked too.
void CheckParameterDescriptions(const VParameterDescriptionTable& table)
{
    // Starts at 1, since a missing code 0 is made good by UnknownParameter, and stops before
    // PARAMETER_CODE_COUNT. The rows above run from 0 to 265 without a gap, so they satisfy a
    // count of up to 266; raising it further needs a row for each new code.
    for (std::int32_t code = 1; code < PARAMETER_CODE_COUNT; ++code)
    {
        // Asks Contains and not GetRow, whose fallback would make every code look present. The
        // message carries the number of the missing code.
        if (!table.Contains(code))
            LOCATION_ERROR(L"Параметр " + std::to_wstring(code) + L" не имеет описания");
    }
}

// A result of 0 has two meanings: the code is not listed, or it is listed with data type 0, as
// code 3 is. Code 7 gives 100.
std::int32_t GetParameterDataType(std::int32_t code)
{
    return GetParameterDescriptions().GetRow(code).dataType;
}

// Undoes GetParameterDataType only for a type that one row has: code 7 gives 100 and 100 gives 7
// again, but code 78 gives 0 and 0 gives code 0.
std::int32_t GetParameterIdByDataType(std::int32_t dataType)
{
    return GetParameterDescriptions().FindByDataType(dataType);
}

// Expects the display name, despite the short function name; the key, such as SPEED, belongs to
// GetParameterIdByCodeName. A key passed here by mistake is not reported and simply gives 0.
std::int32_t GetParameterIdByName(const std::wstring& displayName)
{
    return GetParameterDescriptions().FindByDisplayName(displayName);
}

// Going from a code to its key and back need not return the same code: 158 gives
// CORRUPT_EXT_BLOCK, and that gives 157.
std::int32_t GetParameterIdByCodeName(const std::wstring& codeName)
{
    return GetParameterDescriptions().FindByCodeName(codeName);
}

// Returns a reference into the shared table, with no copy made. It stays valid until the statics
// are destroyed at the end of the process, which also holds for the two functions below. Code 5
// gives "км+м", a compound unit and not a single one.
const std::wstring& GetParameterUnit(std::int32_t code)
{
    return GetParameterDescriptions().GetRow(code).unit;
}

// Code 7 gives SPEED. An unlisted code gives the key of row 0, so a caller that writes keys out
// should first make sure that the code is known.
const std::wstring& GetParameterCodeName(std::int32_t code)
{
    return GetParameterDescriptions().GetRow(code).codeName;
}

// An unlisted code gives the text of row 0, which can be shown to a user as it is. Since codes 25
// and 154 have the same text, it does not identify a parameter; the code has to be kept beside it.
const std::wstring& GetParameterDisplayName(std::int32_t code)
{
    return GetParameterDescriptions().GetRow(code).displayName;
}
