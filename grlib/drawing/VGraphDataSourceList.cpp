/*
 * Builds the table that pairs data expressions with the captions a user picks, and looks it up in
 * either direction. The constructor joins three groups through Add: the fixed rows, rows generated
 * from a range of parameter codes, and the camera rows. Both lookups walk the rows from the front,
 * compare whole texts and return a reference into the list. GetGraphDataSourceList hands out one
 * shared const instance, so texts found through it can be held by reference while the process
 * runs.
 */
#include "grlib/drawing/VGraphDataSourceList.h"

#include <boost/format.hpp>

#include "c4flib/paramdesc/parameters.h"

namespace
{

// Expression and caption of the fixed rows before the parameters of the axle-box accelerations.
const VGraphDataSourceList::Row FixedRows[] = {
        {L"PARAMETER(WIDTH)", L"ШК (стандарт) [мм]"},
        {L"PARAMETER(WIDTH_FRONT)", L"ШК (спереди/салон) [мм]"},
        {L"PARAMETER(WIDTH_BACK)", L"ШК (сзади/дизель) [мм]"},
        {L"PARAMETER(KURS)", L"Курс [рад]"},
        {L"PARAMETER(GRADIENT)", L"Уклон [‰]"},
        {L"PARAMETER(LEVEL)", L"Уровень [мм]"},
        {L"PARAMETER(MID_LEVEL)", L"Ср. уровень [мм]"},
        {L"PARAMETER(PIT_LEFT)", L"Просадка левая [мм]"},
        {L"PARAMETER(PIT_RIGHT)", L"Просадка правая [мм]"},
        {L"PARAMETER(CURV)", L"Кривизна (ПЭВМ-1) [мм]"},
        {L"PARAMETER(CURV_FROM_KURS)", L"Кривизна [мм]"},
        {L"PARAMETER(MID_CURV)", L"Ср. кривизна (ПЭВМ-1) [мм]"},
        {L"PARAMETER(MID_CURV_FROM_KURS)", L"Ср. кривизна [мм]"},
        {L"PARAMETER(DIST_LONG)", L"Перекос длинный [мм]"},
        {L"PARAMETER(RICH_LEFT)", L"Рихтовка левая [мм]"},
        {L"PARAMETER(RICH_RIGHT)", L"Рихтовка правая [мм]"},
        {L"PARAMETER(SPEED)", L"Скорость ВПС [км/ч]"},
        {L"PARAMETER(TEMP_LEFT)", L"Темпеpатуpа левого pельса [°C]"},
        {L"PARAMETER(TEMP_RIGHT)", L"Темпеpатуpа правого pельса [°C]"},
        {L"PARAMETER(PPR_TEMP_LEFT)", L"Темпеpатуpа левого pельса (ППР) [°C]"},
        {L"PARAMETER(PPR_TEMP_RIGHT)", L"Темпеpатуpа правого pельса (ППР) [°C]"},
        {L"PARAMETER(RA_TEMP_LEFT)", L"Темпеpатуpа левого pельса (РА) [°C]"},
        {L"PARAMETER(RA_TEMP_RIGHT)", L"Темпеpатуpа правого pельса (РА) [°C]"},
        {L"PARAMETER(ZAZOR_LEFT)", L"Зазоp левого pельса (опт.) [мм]"},
        {L"PARAMETER(ZAZOR_RIGHT)", L"Зазоp правого pельса (опт.) [мм]"},
        {L"PARAMETER(MAG_ZAZOR_LEFT)", L"Зазоp левого рельса (магн.) [мм]"},
        {L"PARAMETER(MAG_ZAZOR_RIGHT)", L"Зазоp правого рельса (магн.) [мм]"},
        {L"PARAMETER(PPR_ZAZOR_LEFT)", L"Зазоp левого рельса (ППР) [мм]"},
        {L"PARAMETER(PPR_ZAZOR_RIGHT)", L"Зазоp правого рельса (ППР) [мм]"},
        {L"PARAMETER(RA_ZAZOR_LEFT)", L"Зазоp левого рельса (РА) [мм]"},
        {L"PARAMETER(RA_ZAZOR_RIGHT)", L"Зазоp правого рельса (РА) [мм]"},
        {L"PARAMETER(JOINTS_LEFT)", L"Зазоp левого рельса [мм]"},
        {L"PARAMETER(JOINTS_RIGHT)", L"Зазоp правого рельса [мм]"},
        {L"PARAMETER(RAIL_LEN_LEFT)", L"Длина рельса (левая нить)"},
        {L"PARAMETER(RAIL_LEN_RIGHT)", L"Длина рельса (правая нить)"},
        {L"PARAMETER(WEAR_LEFT)", L"Износ левого pельса [мм]"},
        {L"PARAMETER(WEAR_RIGHT)", L"Износ правого pельса [мм]"},
        {L"PARAMETER(UNI_WEAR)", L"Объединенный износ по нагруженной нити [мм]"},
        {L"PARAMETER(UNI_WEAR_UNLOADED)", L"Объединенный износ по ненагруженной нити [мм]"},
        {L"PARAMETER(WIDTH_CORRECTION_WEAR)", L"Износ учитываемый при оценке ШК [мм]"},
        {L"PARAMETER(UGON_LEFT)", L"Угон левого рельса [мм]"},
        {L"PARAMETER(UGON_RIGHT)", L"Угон правого рельса [мм]"},
        {L"PARAMETER(SLEEPERS)", L"Шпалы"},
        {L"PARAMETER(BEACONS_LEFT)", L"Сдвижки маячных меток (левая нить) [мм]"},
        {L"PARAMETER(BEACONS_RIGHT)", L"Сдвижки маячных меток (правая нить) [мм]"},
        {L"PARAMETER(UNI_WEAR_SENSOR)", L"Объединенный износ (ПЭВМ-1) [мм]"},
        {L"PARAMETER(USK_VERT)", L"Вертикальное ускорение [м/c2]"},
        {L"PARAMETER(USK_HOR)", L"Горизонтальное ускорение [м/с2]"},
        {L"PARAMETER(USK_LINEAR)", L"Продольное ускорение [м/с2]"},
        {L"PARAMETER(KREN)", L"Гироскопный крен [рад]"},
        {L"PARAMETER(TANGAGE)", L"Гироскопный тангаж [рад]"},
        {L"ANP_REAL(0)", L"Анп Пасс."},
        {L"ANP_REAL(4)", L"Анп Сапсан"},
        {L"ANP_REAL(5)", L"Анп Стриж"},
        {L"ANP_REAL(6)", L"Анп Ласточка"},
        {L"ANP_REAL(7)", L"Анп Аллегро"},
        {L"ANP_REAL(8)", L"Анп Аллегро с наклоном кузова"},
        {L"ANP_REAL(9)", L"Анп Невский экспресс"},
        {L"PSI_REAL(0)", L"Пси Пасс."},
        {L"PSI_REAL(4)", L"Пси Сапсан"},
        {L"PSI_REAL(5)", L"Пси Стриж"},
        {L"PSI_REAL(6)", L"Пси Ласточка"},
        {L"PSI_REAL(7)", L"Пси Аллегро"},
        {L"PSI_REAL(8)", L"Пси Аллегро с наклоном кузова"},
        {L"PSI_REAL(9)", L"Пси Невский экспресс"},
        {L"PARAMETER(CLIMBING_SPEED)", L"Скорость подъема колеса"},
        {L"PARAMETER(PPR_WIDTH)", L"ППР: ШК [мм]"},
        {L"PARAMETER(PPR_NAK_LEFT)", L"ППР: Наклон левый [рад*100]"},
        {L"PARAMETER(PPR_NAK_RIGHT)", L"ППР: Наклон правый [рад*100]"},
        {L"PARAMETER(PPR_POD_LEFT)", L"ППР: Подуклонка левая [рад*100]"},
        {L"PARAMETER(PPR_POD_RIGHT)", L"ППР: Подуклонка правая [рад*100]"},
        {L"PARAMETER(PPR_IZN_LEFT)", L"ППР: Износ левый [мм]"},
        {L"PARAMETER(PPR_IZN_RIGHT)", L"ППР: Износ правый [мм]"},
        {L"PARAMETER(PPR_IZN_INT_LEFT)", L"ППР: Износ левый по рабочей грани [мм]"},
        {L"PARAMETER(PPR_IZN_INT_RIGHT)", L"ППР: Износ правый по рабочей грани [мм]"},
        {L"PARAMETER(PPR_IZN_EXT_LEFT)", L"ППР: Износ левый по нерабочей грани [мм]"},
        {L"PARAMETER(PPR_IZN_EXT_RIGHT)", L"ППР: Износ правый по нерабочей грани [мм]"},
        {L"PARAMETER(PPR_IZN_VERT_LEFT)", L"ППР: Износ левый вертикальный [мм]"},
        {L"PARAMETER(PPR_IZN_VERT_RIGHT)", L"ППР: Износ правый вертикальный [мм]"},
        {L"PARAMETER(PPR_ZAZOR_LEFT)", L"ППР: Зазор левый [мм]"},
        {L"PARAMETER(PPR_ZAZOR_RIGHT)", L"ППР: Зазор правый [мм]"},
        {L"PARAMETER(EQUIVALENT_CONICITY)", L"ППР: Эквивалентная конусность"},
        {L"SPALA_MARKER", L"RFID метки"},
        {L"MARK(0xFFFF)", L"Все отметки"},
        {L"MARK(0x00FC)", L"Метки оператора"},
        {L"MARK(0x0900)", L"Стрелки левые (ППР)"},
        {L"MARK(0x0600)", L"Стрелки правые (ППР)"},
        {L"MARK(0x0F03)", L"Отметки стрелок"},
        {L"MARK(0x0040)", L"Отметки километров"},
        {L"MARK(0x9000)", L"Накладки"},
        {L"MARK(0x8000)", L"Накладки левые"},
        {L"MARK(0x1000)", L"Накладки правые"},
        {L"PARAMETER(ACTIVE_WIDTH)", L"Ширина колеи [мм]"},
        {L"PARAMETER(PROFILE)", L"Профиль [см]"},
        {L"PARAMETER(DIFF_PROFILE)", L"Отклонения профиля от паспортного положения [мм]"},
        {L"PARAMETER(JAGGY_PROFILE)", L"Вертикальные неровности [мм]"},
        {L"PARAMETER(PLAN_OFFSET)", L"Отклонения плана от паспортного положения [м]"},
        {L"PARAMETER(JAGGY_PLAN)", L"Горизонтальные неровности [мм]"},
        {L"TRAIL_QUERY(SSSP_KM)", L"СССП по километрам [км/ч]"},
        {L"TRAIL_QUERY(SSSP_PK)", L"СССП по пикетам [км/ч]"},
        {L"TRAIL_QUERY(Co_KM)", L"Co по километрам"},
        {L"TRAIL_QUERY(Co_PK)", L"Co по пикетам"},
        {L"APRINFO_SPEED_SECTIONS", L"Участки скоростей по приказу [км/ч]"},
        {L"APRINFO_CURVE_SECTIONS", L"Границы кривых"},
        {L"APRINFO_RADIUS_SECTIONS", L"Радиусы кривых"},
        {L"APRINFO_CURVES", L"Паспортные линии (план)"},
        {L"APRINFO_LEVEL", L"Паспортные линии (уровень)"},
        {L"APRINFO_BRIDGE_SECTIONS", L"Мосты"},
        {L"APRINFO_TUNNEL_SECTIONS", L"Тоннели"},
        {L"APRINFO_CROSSING_SECTIONS", L"Переезды"},
        {L"QUERY(SPEED_SECTIONS)", L"Участки скоростей по приказу из БД [км/ч]"},
        {L"QUERY(NORMA_LEVEL)", L"Норма возвышения из БД [мм]"},
        {L"QUERY(DISTANTION_SECTIONS)", L"Участки дистанций из БД"},
        {L"QUERY(CLASSIFICATION)", L"Класс/категория/груз-ть из БД"},
        {L"QUERY(STATION_SECTIONS)", L"Участки станций из БД"},
        {L"QUERY(PEREGON_SECTIONS)", L"Перегоны из БД"},
        {L"QUERY(BRIDGE_SECTIONS)", L"Участки мостов из БД"},
        {L"QUERY(TUNNEL_SECTIONS)", L"Участки тоннелей из БД"},
        {L"QUERY(CROSSINGS)", L"Переезды из БД"},
        {L"QUERY(SWITCHES)", L"Стрелки из БД"},
        {L"QUERY(CHAMFERED_JOINTS)", L"Уравнительные приборы из БД"},
        {L"QUERY(INSULATED_JOINTS)", L"Изолирующие стыки из БД"},
        {L"QUERY(CROSSTIE_TYPE)", L"Тип шпал из БД"},
        {L"QUERY(RAIL_TYPE)", L"Тип рельсов из БД"},
        {L"QUERY(BRACE_TYPE)", L"Тип скреплений из БД"},
        {L"QUERY(BOLTSLOT)", L"Диаметр отверстий в рельсах из БД"},
        {L"QUERY(LONG_RAILS_LEFT)", L"Плети бесстыкового пути (левые) из БД"},
        {L"QUERY(LONG_RAILS_RIGHT)", L"Плети бесстыкового пути (правые) из БД"},
        {L"PARAMETER(SHNL02)", L"Короткие неровности левого рельса на базе 0.2м [мм]"},
        {L"PARAMETER(SHNL07)", L"Короткие неровности левого рельса на базе 0.7м [мм]"},
        {L"PARAMETER(SHNL15)", L"Короткие неровности левого рельса на базе 1.5м [мм]"},
        {L"PARAMETER(SHNR02)", L"Короткие неровности правого рельса на базе 0.2м [мм]"},
        {L"PARAMETER(SHNR07)", L"Короткие неровности правого рельса на базе 0.7м [мм]"},
        {L"PARAMETER(SHNR15)", L"Короткие неровности правого рельса на базе 1.5м [мм]"},
        {L"PARAMETER(NER_SHORT_LEFT)", L"ППР: Короткие неровности левого рельса на базе 0.2м [мм]"},
        {L"PARAMETER(NER_MID_LEFT)", L"ППР: Короткие неровности левого рельса на базе 0.7м [мм]"},
        {L"PARAMETER(NER_LONG_LEFT)", L"ППР: Короткие неровности левого рельса на базе 1.5м [мм]"},
        {L"PARAMETER(NER_SHORT_RIGHT)", L"ППР: Короткие неровности правого рельса на базе 0.2м [мм]"},
        {L"PARAMETER(NER_MID_RIGHT)", L"ППР: Короткие неровности правого рельса на базе 0.7м [мм]"},
        {L"PARAMETER(NER_LONG_RIGHT)", L"ППР: Короткие неровности правого рельса на базе 1.5м [мм]"},
        {L"PARAMETER(STEP_VERTICAL_LEFT)", L"Ступеньки вертикальные левые [мм]"},
        {L"PARAMETER(STEP_HORIZONTAL_LEFT)", L"Ступеньки горизонтальные левые [мм]"},
        {L"PARAMETER(STEP_VERTICAL_RIGHT)", L"Ступеньки вертикальные правые [мм]"},
        {L"PARAMETER(STEP_HORIZONTAL_RIGHT)", L"Ступеньки горизонтальные правые [мм]"},
};

// The rows after them.
const VGraphDataSourceList::Row LastRows[] = {
        {L"CAMERA_UNDERCARRIAGE_LEFT", L"Подвагонная камера (левая)"},
        {L"CAMERA_UNDERCARRIAGE_RIGHT", L"Подвагонная камера (правая)"},
};

} // namespace

// The order of the three groups is the order of the rows, so moving a loop moves its entries in
// the dialog. The middle loop makes one row per code from PRM_USK_BUKS_X_LEFT to
// PRM_USK_BUKS_Z_RIGHT inclusive and relies on those codes being consecutive: a new code between
// the two gets a row without further work, one outside them does not. The expression is the code's
// name inside PARAMETER(), the caption its display name followed by the unit in square brackets.
VGraphDataSourceList::VGraphDataSourceList()
{
    // FixedRows holds std::wstring objects built during static initialisation, so a list must not
    // be constructed from another file's static initialiser, which may run earlier.
    for (const Row& row : FixedRows)
        Add(row.expression, row.caption);
    // The axle-box accelerations take their captions from the parameter table.
    for (std::int32_t code = PRM_USK_BUKS_X_LEFT; code <= PRM_USK_BUKS_Z_RIGHT; ++code)
        Add((boost::wformat(L"PARAMETER(%1%)") % GetParameterCodeName(code)).str(),
            (boost::wformat(L"%1% [%2%]") % GetParameterDisplayName(code) % GetParameterUnit(code)).str());
    // The camera expressions carry no parameter code and are plain texts; this loop stays last to
    // keep them at the end of the list.
    for (const Row& row : LastRows)
        Add(row.expression, row.caption);
}

// Stores copies of both texts, so the temporaries that the constructor formats may go afterwards.
// A repeated caption or expression is accepted, but the lookup by that text then answers from the
// row added first.
void VGraphDataSourceList::Add(const std::wstring& expression, const std::wstring& caption)
{
    // The vector may reallocate here, which invalidates references that the lookups returned
    // earlier; rows therefore have to be added before texts are handed out.
    rows.push_back({expression, caption});
}

// Turns the chosen caption into the expression to store: "СССП по пикетам [км/ч]" gives
// TRAIL_QUERY(SSSP_PK). Characters are compared by code, with no trimming or case folding, so the
// unit in brackets belongs to the key, and a Latin letter does not match the Cyrillic one that
// looks like it. "Шпалы" is found, "шпалы" is not.
const std::wstring& VGraphDataSourceList::FindExpression(const std::wstring& caption) const
{
    for (const Row& row : rows)
        if (row.caption == caption)
            return row.expression;
    // The result is a reference, so a member is returned and not a temporary. It is the same
    // object that GetNotFound gives, and nothing assigns to it, so it stays empty.
    return notFound;
}

// The way back from FindExpression is not exact, as an expression may stand in more than one row.
// PARAMETER(PPR_ZAZOR_LEFT) comes first with "Зазоp левого рельса (ППР) [мм]" and later with "ППР:
// Зазор левый [мм]"; looking up the second caption and then its expression ends at the first
// caption. Reordering FixedRows would change which of them is returned.
const std::wstring& VGraphDataSourceList::FindCaption(const std::wstring& expression) const
{
    // Expressions are compared as text, not by meaning: MARK(0x0040) is found, MARK(0x40) is not.
    for (const Row& row : rows)
        if (row.expression == expression)
            return row.caption;
    // A miss is an ordinary outcome and throws nothing; the caller decides what to show for an
    // expression outside the table.
    return notFound;
}

// The reference is const, so callers cannot Add rows and invalidate the texts that others hold.
const VGraphDataSourceList& GetGraphDataSourceList()
{
    // The language runs this initialisation once even when several threads call at the same time.
    // If the constructor throws, the list counts as not built and the next call tries again.
    static const VGraphDataSourceList list;
    return list;
}
