#include "dblib/dblib/VIBStatusText.h"

#include <gtest/gtest.h>

#include "baselib/strlib/Strings.h"

#include <clocale>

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

TEST_F(IBStatusText, EveryConstraintHasItsOwnMessage)
{
    const auto& messages = ConstraintMessages();
    EXPECT_EQ(messages.size(), 266u);
    for (const auto& [name, message] : messages)
    {
        SCOPED_TRACE(WStringToString(name));
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find(L'_'), std::wstring::npos);
    }
}
