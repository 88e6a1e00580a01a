/*
 * Checks the text lines written for a scored km (score, restriction counts, restriction reasons)
 * and the speeds that VKmMaxSpeedCalculator collects from a run of kms. The kms are mostly put
 * together by KmWith from chosen oversteps, and the texts are then read from them. Both the km's
 * own instruction and the INSTRUCTION option matter, so tests of ЦП-617 set the option before
 * asking for a text.
 */
#include <gtest/gtest.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/kmscore/VKmDataBuild.h"
#include "calclib/kmscore/VKmMaxSpeedCalculator.h"
#include "calclib/kmscore/tests/KmTestSupport.h"
#include "calclib/overstep/OverstepText.h"

namespace
{
const VSpeeds Fast{VSpeed(120), VSpeed(80)};
const VSpeeds Restricted{VSpeed(40), VSpeed(40)};

bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

class KmTexts : public testing::Test
{
protected:
    void SetUp() override { InstallKmTestSituation(); }

    VKESPKmData ScoredKm() const
    {
        return KmWith(INSTRUCTION_436, Fast, {KmOverstep(13, 2, 10), KmOverstep(56, 2, 3), KmOverstep(4, 2, 5)});
    }
};
} // namespace

TEST_F(KmTexts, ScoreLineOf436WithAndWithoutTheExtraPenalty)
{
    // The tail is shared by both lines below: switching the extra penalty off takes its 5 points
    // from the sum, 18 to 13, but leaves the degree counts alone. Of the three degree 2 oversteps
    // only two are counted in it.
    const std::wstring tail =
        L"Кол.ст. - 1:0; 2:2; 3:0; 4:0; Кол.огр. 0/0 Огр. " + FormatSpeeds(VSpeeds()) + L" Скор.0";
    EXPECT_EQ(ScoredKm().GetScoreText(1), L"Балл: 18 (Осн: 10 Крив: 3 Доп: 5)" + tail);
    VScopedDetectOption extra(L"SHOW_EXTRA_PENALTY", L"Нет");
    EXPECT_EQ(ScoredKm().GetScoreText(1), L"Балл: 13 (Осн: 10 Крив: 3)" + tail);
    EXPECT_TRUE(StartsWith(ScoredKm().GetScoreText(2), L"Балл - 5 Кол.огр. 0/0 "));
}

TEST_F(KmTexts, MarkedKmStopsTheScoreLine)
{
    // The km still holds three oversteps with points, but one marker among them replaces the whole
    // score line; the reason appears in the restriction text instead.
    VKESPKmData km = ScoredKm();
    km.oversteps.push_back(KmOverstep(KM_NO_SPEEDS_TYPE, 0));
    EXPECT_EQ(km.GetScoreText(1), L"Оценка км прекращена ");
    EXPECT_EQ(km.GetRestrictionText(MainTypeCodes()), L"не заданы установленные скорости ");
}

TEST_F(KmTexts, UnscoredKmUnderCp617IsLoggedAndLeftOutOfTheLine)
{
    // The option gives the line its ЦП-617 form, while the km's unknown instruction leaves it
    // unscored: the points part is missing and an error names the km. An empty km that is scored
    // shows 10 points, so a missing score cannot be taken for a clean km.
    VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
    VKESPKmData km = KmWith(INSTRUCTION_UNKNOWN, Fast, {});
    km.km = 101;
    VLogCapture log;
    EXPECT_TRUE(StartsWith(km.GetScoreText(1), L"Кол.ст. - 2:0; 3:0; 4:0; Кол.огр. 0 "));
    EXPECT_TRUE(log.Has(LogLevelError, L"101км: оценка километра не была произведена"));
    VKESPKmData scored = KmWith(INSTRUCTION_CP617, Fast, {});
    EXPECT_TRUE(StartsWith(scored.GetScoreText(1), L"Балл: 10 Кол.ст. - 2:0;"));
}

TEST_F(KmTexts, RestrictionCountsOf436ByCategory)
{
    VSpeeds speeds = Fast;
    speeds.SetSpeed(5, VSpeed(200));
    speeds.SetSpeed(12, VSpeed(90));
    // The set speeds of categories 5 and 12 are not restricted, so their counts stay 0. Under
    // ЦП-515 the same overstep counts once, although it restricts two categories.
    auto o = KmOverstep(13, 3, 0, Restricted);
    VKESPKmData km = KmWith(INSTRUCTION_436, speeds, {o});
    // стр, passenger, fast freight 140 and 120, freight: the overstep restricts categories 0 and 1.
    EXPECT_EQ(km.GetRestrictionCountsText(1), L"стр0/1/0/0/1");
    km.instruction = INSTRUCTION_CP515;
    EXPECT_EQ(km.GetRestrictionCountsText(1), L"1");
}

TEST_F(KmTexts, RestrictionTextNamesPicketsAndTheSumOverTheThreshold)
{
    VKESPKmDataPtr km = MakeKmData(101, 1000, VSituation::Instance(), INSTRUCTION_436);
    // It begins 343 m into a km that starts at 1000 m, hence picket 4.
    auto o = KmOverstep(13, 3, 0, Restricted, 1343, 1347);
    o->value = 25;
    o->length = 12;
    o->AddComment(L"кривая");
    km->AddOverstep(o);
    const std::wstring text = km->GetRestrictionText(MainTypeCodes());
    EXPECT_TRUE(StartsWith(text, L"пк4 V=" + FormatSpeeds(Restricted) + L" " + o->GetTypeText() + L" 25/12 кривая "))
        << text;

    // 201 points at 60 km/h (threshold 200), nothing restricting.
    const VKESPKmData slow = KmWith(INSTRUCTION_436, VSpeeds(VSpeed(60), VSpeed(50)), {KmOverstep(13, 2, 201)});
    EXPECT_EQ(slow.GetRestrictionText(MainTypeCodes()), L"сумм. ");
    // Exactly 200 points is not over the threshold, so the text is empty.
    const VKESPKmData under = KmWith(INSTRUCTION_436, VSpeeds(VSpeed(60), VSpeed(50)), {KmOverstep(13, 2, 200)});
    EXPECT_EQ(under.GetRestrictionText(MainTypeCodes()), L"");
}

TEST_F(KmTexts, GapsAndCurveOverstepsInTheirSetsText)
{
    auto gap = KmOverstep(21, 2);
    gap->value = 30;
    gap->AddComment(L"у стр.к 5");
    auto curve = KmOverstep(76, 2);
    curve->value = 12;
    curve->length = 40;
    const VKESPKmData km = KmWith(INSTRUCTION_436, Fast, {gap, curve});
    // Each set of codes picks only its own overstep from the km. The gap is written with its value
    // alone, the curve overstep with value and length.
    EXPECT_EQ(km.GetRestrictionText(ExtraTypeCodes()), gap->GetTypeText() + L" 30 у стр.к 5");
    EXPECT_EQ(km.GetRestrictionText(CurveTypeCodes()), curve->GetTypeText() + L" 12/40 ");
}

TEST_F(KmTexts, MaxSpeedsKeepTheSetSpeedsOfMainExcellentKms)
{
    VKmMaxSpeedCalculator calculator;
    auto make = [](std::int32_t number, VSpeeds speeds, std::vector<VBasicOverstepPtr> oversteps)
    {
        auto km = boost::shared_ptr<VKESPKmData>(new VKESPKmData(KmWith(INSTRUCTION_436, speeds, oversteps)));
        // KmWith leaves the number unset, and the calculator's result is looked up by it.
        km->km = number;
        return km;
    };
    // Rated 4 by the main group; the curve group is clean.
    calculator.Put(make(100, Fast, {KmOverstep(13, 2, 10)}));
    // Main group clean; the curve restriction does not count here.
    calculator.Put(make(101, Fast, {KmOverstep(56, 2, 0, Restricted)}));
    calculator.Put(make(102, Fast, {}));
    // Km 102 comes twice and ends up with 100/70, which is both the later and the lower of its two
    // speeds.
    calculator.Put(make(102, VSpeeds(VSpeed(100), VSpeed(70)), {}));
    const auto speeds = calculator.GetMaxSpeeds();
    EXPECT_FALSE(speeds.contains(100));
    EXPECT_EQ(speeds.at(101), Fast);
    EXPECT_EQ(speeds.at(102), VSpeeds(VSpeed(100), VSpeed(70)));
}

TEST_F(KmTexts, ScoreLineUnderCp617TellsPassportGeometry)
{
    VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
    // No fact intervals in the ride's situation: every km is judged on the passport.
    for (int group : {1, 2})
    {
        // Both groups carry the passport mark at the end of the line, after the speeding count.
        const std::wstring text = KmWith(INSTRUCTION_CP617, Fast, {}).GetScoreText(group);
        EXPECT_TRUE(text.ends_with(L" Скор.0 [паспорт]")) << group;
    }
    // A marked km keeps its short line.
    VKESPKmData marked = KmWith(INSTRUCTION_CP617, Fast, {});
    marked.oversteps.push_back(KmOverstep(KM_CORRUPT_TYPE, 0));
    EXPECT_EQ(marked.GetScoreText(1), L"Оценка км прекращена ");
}
