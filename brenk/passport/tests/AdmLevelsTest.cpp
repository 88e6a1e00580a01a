// The kinds of the administrative units that both passport imports read from a package's TYPE texts.

#include <gtest/gtest.h>

#include "baselib/strlib/Strings.h"
#include "brenk/passport/AdmLevels.h"

TEST(AdmKinds, TypeTextsGiveTheKindItsLevelAndItsDistanceName)
{
    struct Case
    {
        std::wstring type;
        VAdmKind kind;
        int level;
    };
    const Case cases[] = {
        {L"ИЧ", AdmIch, 0}, {L"ПЧ", AdmPch, 0}, {L"ПЧУ", AdmPchu, 1}, {L"ПД", AdmPd, 2}, {L"ПДБ", AdmPdb, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.type));
        ASSERT_EQ(AdmKindOf(c.type), c.kind);
        EXPECT_EQ(AdmKindNames()[c.kind], c.type);
        EXPECT_EQ(AdmLevelOf(c.kind), c.level);
        // A unit's kind again from its level and, for a distance, its enu_dist_name_id.
        EXPECT_EQ(AdmUnitKind(c.level, c.level == 0 ? AdmDistanceName(c.kind) : 0), c.kind);
    }
    EXPECT_EQ(AdmDistanceName(AdmIch), 2);
    EXPECT_EQ(AdmDistanceName(AdmPch), 1);
}

TEST(AdmKinds, OtherTextsAreNoKind)
{
    for (const std::wstring type : {L"", L"пч", L"ИЧ ", L"ПЧУ2", L"NULL"})
    {
        SCOPED_TRACE(WStringToUtf8(type));
        EXPECT_EQ(AdmKindOf(type), std::nullopt);
    }
}
