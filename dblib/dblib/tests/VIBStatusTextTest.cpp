#include "dblib/dblib/VIBStatusText.h"

#include <gtest/gtest.h>

#include "baselib/strlib/Strings.h"

#include <clocale>
#include <utility>

namespace
{
class IBStatusText : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// A failure vector whose messages are the given texts, each as its own interpreted message.
struct MessageVector
{
    explicit MessageVector(std::initializer_list<const char*> texts)
    {
        status[0] = isc_arg_gds;
        status[1] = isc_random;
        size_t i = 2;
        for (const char* text : texts)
        {
            status[i++] = isc_arg_string;
            status[i++] = reinterpret_cast<ISC_STATUS>(text);
            if (i + 3 < ISC_STATUS_LENGTH && text != *(texts.end() - 1))
            {
                status[i++] = isc_arg_gds;
                status[i++] = isc_random;
            }
        }
        status[i] = isc_arg_end;
    }
    VIBStatusVector status{};
};
} // namespace

TEST_F(IBStatusText, SucceededCallReadsSuccess)
{
    VIBStatusVector status{};
    status[0] = 1;
    status[1] = 0;
    EXPECT_FALSE(StatusFailed(status));
    EXPECT_EQ(StatusVectorToText(status), "Success!");
}

TEST_F(IBStatusText, MessagesAreJoinedEachFollowedByABlank)
{
    MessageVector vector{"first", "second"};
    EXPECT_TRUE(StatusFailed(vector.status));
    EXPECT_EQ(StatusVectorToText(vector.status), "first second ");
}

TEST_F(IBStatusText, ConstraintNameBecomesItsMessageInAnyCase)
{
    MessageVector vector{"violation of UNIQUE KEY constraint \"unq_Road_Code\" on table \"ROAD\""};
    EXPECT_EQ(StatusVectorToText(vector.status),
              "violation of UNIQUE KEY constraint \"Код дороги должен быть уникальным\" on table \"ROAD\" ");
}

TEST_F(IBStatusText, OnlyWholeNamesAreReplaced)
{
    struct Case
    {
        std::wstring text;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {L"UNQ_CURVE_PERIOD", L"Период действия кривых должен быть уникален в пределах пути"},
        {L"UNQ_CURVE", L"Кривая должна быть уникальной в пределах периода действия"},
        {L"PDCODE_NOT_SPACE.", L"Код ПД не должен быть пустым символом или пробелом."},
        {L"XUNQ_CURVE UNQ_CURVE2 UNQ_CURVE_", L"XUNQ_CURVE UNQ_CURVE2 UNQ_CURVE_"},
        {L"имяUNQ_PARKимя", L"имяПарк должен быть уникальным в пределах станцииимя"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(WStringToString(c.text));
        EXPECT_EQ(ReplaceConstraintNames(c.text), c.expected);
    }
}

TEST_F(IBStatusText, ConstraintsAnswerWithTheirQuotedMessages)
{
    // The messages as the users of the database know them, word for word (misprints included).
    const std::pair<const wchar_t*, const wchar_t*> quoted[] = {
        {L"UNQ_VERSION_VERSION", L"Номер версии программы должен быть уникальным"},
        {L"UNQ_ROAD_CODE", L"Код дороги должен быть уникальным"},
        {L"UNQ_NOD_CODE", L"Код НОД должен быть уникальным в пределах одной дороги"},
        {L"VALID_DISTANTION_NOD_ID", L"НОД, к которому привязана дистанция, должен относиться к той же дороге"},
        {L"UNQ_TRAIL", L"Поездка может быть добавлена только один раз"},
        {L"UNQ_OVRSTPS",
         L"Отступления должны быть уникальны по типу, координате, значению и степени в пределах поездки"},
        {L"NON_STD_KM_VALUE", L"Длина нестандартного километра должна быть в пределах от 1 до 10000"},
        {L"GORS_NST_KM_VALUE", L"Длина нестандартного километра должна быть в пределах от 0 до 10000"},
        {L"NST_KM_START_M", L"Начальный метр нестандартного километра не должен быть меньше единицы"},
        {L"VALID_NST_KM", L"Конечный метр нестандартного километра должен быть больше начального"},
        {L"LEN_PK_VALUE", L"Длина нестандартного пикета должна быть в пределах от 0 до 1000"},
        {L"NON_STD_PK_VALUE", L"Номер нестандартного пикета может быть в пределах от 1 до 10"},
        {L"AVG_WIDTH_VALUE", L"Значение ШК на контрольном участке должно быть в пределах от 1500 до 1600 включительно"},
        {L"AVG_LEVEL_VALUE",
         L"Значение уровня на контрольном участке должно быть в пределах от -200 до 200 включительно"},
        {L"SKO_WIDTH_VALUE", L"Значение ССКО ШК должно быть неотрицательным"},
        {L"APR_ELCURVE_LVL_VALUE", L"Возвышение не должно быть больше 150 мм"},
        {L"REPAIR_CURVE_RADIUS", L"Радиус проектной кривой должен быть положительным"},
        {L"CHECK_TESTRUN_SPEED1_VALUE", L"Скорость не должна превышать 60 км/ч для ВПО, 50 км/ч для ВПО или ВПР, 60 "
                                        L"км/ч для ВПО+ВПР, 70 км/ч для ВПО+ВПР+ДСП"},
        {L"CHECK_APR_SPEED_SPEEDS_VALUE", L"Скорость не должна превышать 160 км/ч для пассажирских, 160 км/ч для "
                                          L"грузовых, 90 км/ч для порожних поездов"},
        {L"CHECK_SPEED_TR_SPEED_VALUE", L"Скорость не должна превышать 350 км/ч для высокоскоростных поездов"},
        {L"CHECK_APR_TEMPSPEED_V_VALUE",
         L"Скорость не должна превышать 140 км/ч для пассажирских, 90 км/ч для грузовых, 90 км/ч для порожних поездов"},
        {L"CHECK_SPEED_SPEEDS_V_VALUE",
         L"Скорость не должна превышать 140 км/ч для пассажирских, 90 км/ч для грузовых поездов"},
        {L"CHECK_REPAIR_SPEEDS_V_VALUE",
         L"Скорость не должна превышать 250 км/ч для пассажирских, 140 км/ч для грузовых поездов"},
        {L"CHECK_GORS_SPD_VALUE", L"Скорости по приказу не могут быть слишком большими"},
        {L"UNQ_ISSO", L"Координата начала участка ИССО д.б. уникальными в переделах одного пути и типа"},
        {L"CHECK_REPAIR_SECTION", L"Координаты начала участка ремотна должны быть меньше координат конца"},
        {L"UNQ_RAILS_LENGTH", L"Рельсовая нить должнв быть уникальна по начальной координате в пределах кривой"},
        {L"UNQ_SWITCH_PERIOD", L"Период действия стрелок должен быть уникален в пределах пути"},
        {L"VALID_SWITCH_PERIOD", L"Дата начала периода действия стрелок должна быть меньше даты окончания действия"},
        {L"UNQ_SPEED", L"Участок скорости по приказу должен быть уникальным в пределах периода действия"},
        {L"CHECK_SPEED_SECTION", L"Координаты начала участка скоростей по приказу должны быть меньше координат конца"},
        {L"RCODE_NOT_SPACE", L"Код дороги не должен быть пустым символом или пробелом"},
        {L"RNAME_NOT_SPACE", L"Название дороги не должно быть пустым символом или пробелом"},
        {L"UNQ_SSSP_KM", L"Данные по СССП должны быть уникальны в пределах километра и поездки"},
        {L"UNQ_SSSP_PICKET", L"Данные по СССП должны быть уникальны в пределах пикета, километра и поездки"},
    };
    const auto& messages = ConstraintMessages();
    for (const auto& [name, message] : quoted)
    {
        SCOPED_TRACE(WStringToString(name));
        const auto found = messages.find(name);
        ASSERT_NE(found, messages.end());
        EXPECT_EQ(WStringToString(found->second), WStringToString(message));
    }
    // 267 pairs, one name given twice: the first message of a name stays.
    EXPECT_EQ(messages.size(), 266u);
}
