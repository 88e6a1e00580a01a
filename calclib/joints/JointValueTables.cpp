/*
 * Holds the fixed tables of codes with their texts and the lookup that turns a code into its text.
 * The tables are vectors, so each keeps its rows in the order they are written, which is also the
 * order of the choice lists. A row's position says nothing of its code: rows are found by
 * comparing codes.
 */
#include "calclib/joints/JointValueTables.h"

#include <algorithm>

const VJointValueTable JointBarDefectValues = {
    {0, L"Дефект отсутствует"},
    {1, L"Надрыв или трещина одной накладки"},
    {2, L"Надрыв или трещина 2-х накладок"},
    {3, L"Излом хотя бы одной накладки"},
};

// Code 4 is written with an en dash after the 6.
const VJointValueTable MissingBoltValues = {
    {1, L"Наличие всех болтов"},
    {2, L"Отсутствие 1 болта на конце рельса при 4-х дырных накладках"},
    {3, L"Отсутствие 2-х болтов на конце рельса при 6 дырных накладках"},
    {4, L"6\u2013дырные накладки: Отсутствие 3-х болтов на конце рельса"},
    {5, L"4-х дырные накладки: Отсутствие 2-х болтов на конце рельса"},
};

// Rows follow the growing length of the splash, so -1, the longest, stands last; sorting by code
// would move it to the top of the list.
const VJointValueTable BallastSplashValues = {
    {0, L"Отсутствие выплеска"},
    {1, L"Длина выплеска менее 10 м"},
    {-1, L"Длина выплеска равна или более 10 м"},
};

const VJointValueTable TurnedSleeperValues = {
    {0, L"Отсутствие развернутых шпал"},
    {1, L"Наличие развернутых шпал"},
};

const VJointValueTable BallastAmountValues = {
    {1, L"В нормативных параметрах"},
    {2, L"Недостаточное количество балласта"},
    {3, L"Избыточное количество балласта"},
};

const VJointValueTable DefectPresenceValues = {
    {0, L"Дефект отсутствует"},
    {1, L"Дефект присутствует"},
};

// Code 0 is a real kind here; the undetermined state is -1.
const VJointValueTable JointKindValues = {
    {-1, L"Не определено"},
    {1, L"Изолирующий"},
    {0, L"Болтовой"},
    {2, L"Сварной"},
};

const VJointValueTable JointBarKindValues = {
    {-1, L"Не определено"},
    {1, L"Шестидырная"},
    {2, L"Четырехдырная"},
};

// Code 1 is written with the Latin K.
const VJointValueTable FasteningKindValues = {
    {1, L"K2"},        {2, L"БП"},          {3, L"ЖБ"},    {4, L"ЖБР"},    {5, L"ЖБР-65"}, {6, L"ЖБР-65Ш"},
    {7, L"АРС"},       {8, L"Пандрол-350"}, {9, L"Д2"},    {10, L"Д4"},    {11, L"КД"},    {12, L"КПП"},
    {13, L"ФОССЛО"},   {14, L"ДО"},         {15, L"КБ"},   {16, L"ЖБРшд"}, {17, L"СМ-1"},  {18, L"ЖБР-65ПШМ"},
    {19, L"ЖБР-65ПШ"}, {20, L"КБ краб"},    {21, L"СБ-3"},
};

const VJointValueTable SleeperKindValues = {
    {1, L"ЖБ (до 96)"},
    {2, L"ЖБ"},
    {3, L"Дерев."},
    {4, L"Дерев. сост."},
    {5, L"Метал."},
    {6, L"Брусья м/д"},
    {7, L"Брусья м/жб"},
    {8, L"Метал. поперечины"},
    {9, L"Брусья п. дерев."},
    {10, L"Брусья п. дерев. клееные"},
    {11, L"Плиты и блоки жб для пути"},
    {12, L"Плиты безбал. мост. полотна"},
    {13, L"Плиты жб стрел."},
    {14, L"Брусья п. жб"},
    {15, L"Шпалы жб пж."},
    {16, L"Комб. решётка"},
    {17, L"ЖБ (до 2005)"},
};

// With BallastSplashValues, code -1 gives the text of the third row, while code 2 matches no row
// and gives the fallback text.
std::wstring JointValueText(const VJointValueTable& table, std::int32_t code)
{
    // The scan stops at the first match, so a code entered twice in a table would show only its
    // earlier text.
    const auto found =
        std::find_if(table.begin(), table.end(), [code](const VJointValue& value) { return value.code == code; });
    // The text is returned as a copy, so the caller holds no reference into the table.
    return found != table.end() ? found->text : L"Некорректное значение";
}
