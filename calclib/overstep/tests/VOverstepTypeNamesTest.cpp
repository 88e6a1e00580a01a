/*
 * Checks the lookups between overstep type codes and their texts, and the table file that lists
 * them. A code carries the base type in its low 16 bits and flags in higher bits, and the tests
 * take the two parts separately and then together in a file line. Unknown codes and names give
 * empty or zero results, not errors.
 */
#include "calclib/overstep/VOverstepTypeNames.h"
#include "baselib/platform/WidePaths.h"

#include "baselib/folders/tests/TempFolder.h"

#include <gtest/gtest.h>

#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

TEST(OverstepTypeNames, CodesOutsideTheTableGiveEmptyTexts)
{
    EXPECT_EQ(GetOverstepTypeShortName(0xFFFF), L"");
    EXPECT_EQ(GetOverstepTypeEkasuiCode(0xFFFF), L"");
    EXPECT_EQ(GetOverstepTypeShortName(1), L"Уш");
}

TEST(OverstepTypeNames, ShortNameLookupIsExactAndZeroWhenAbsent)
{
    EXPECT_EQ(GetOverstepTypeByShortName(L""), 0u);
    EXPECT_EQ(GetOverstepTypeByShortName(L"нет такого"), 0u);
    EXPECT_EQ(GetOverstepTypeByShortName(L"Уш"), 1u);
    // One trailing space is enough to miss: the name is not trimmed before the comparison.
    EXPECT_EQ(GetOverstepTypeByShortName(L"Уш "), 0u);
}

TEST(OverstepTypeNames, FlagTextsFollowBitOrderAndBaseTypeIsTheLow16Bits)
{
    const VOverstepTypeCode code = 0x1000000 | 0x2000000 | 5;
    EXPECT_EQ(GetOverstepTypeFlagsText(code), L"м ис ");
    // Bit 24 is printed before bit 26 although the operands stand the other way round.
    EXPECT_EQ(GetOverstepTypeFlagsText(0x4000000 | 0x1000000), L"м гр ");
    EXPECT_EQ(GetOverstepTypeFlagsText(5), L"");
    EXPECT_EQ(GetOverstepBaseType(code), 5u);
    // Bit 16 is cut off along with the flag: 0x4012345 leaves 0x2345.
    EXPECT_EQ(GetOverstepBaseType(0x4012345), 0x2345u);
}

TEST(OverstepTypeNames, TableFileHasOneLinePerEntryInCodeOrder)
{
    TempFolder folder;
    const std::wstring path = platform::ToWide(folder.Path() / "types.csv");
    ASSERT_TRUE(WriteOverstepTypeTable(path));
    std::ifstream in(folder.Path() / "types.csv");
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), OVERSTEP_TYPE_SHORT_NAMES.size());
    EXPECT_EQ(lines[0], "0,  , ");
    // 0x1000005: short name, the flag of bit 24 and its classifier code.
    const std::string expected =
        std::to_string(0x1000005) + ", " + WStringToString(GetOverstepTypeShortName(0x1000005) + L" м , 090008003013");
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
}

TEST(OverstepTypeNames, TableFileInAMissingFolderFails)
{
    TempFolder folder;
    // The folder "no" is never created, so the file cannot be opened.
    EXPECT_FALSE(WriteOverstepTypeTable(platform::ToWide(folder.Path() / "no" / "types.csv")));
}
