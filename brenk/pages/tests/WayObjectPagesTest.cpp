// The master rows of a main way's object pages restrict the grids below them, each master row named by its own
// identifier: a period its curves, a curve its elementary curves (also one without its start metre), a speed project
// variant or a train type's period its speeds, though another row shows the same texts.

#include "brenk/pages/tests/TablePagesFixture.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::wstring>;

class WayObjectPagesTest : public TablePagesTest
{
protected:
    void Show(const std::wstring& grid)
    {
        ShowObjectPage(*pages, grid);
        Choose(Grid(L"Направления"), 0);
        Choose(Grid(L"Главные пути"), 0);
    }
};
} // namespace

TEST_F(WayObjectPagesTest, PeriodAndCurveChosenRestrictTheCurvesAndTheirElementaryCurves)
{
    Show(L"Кривые ВЕЛТА: кривые");
    VDBGrid* periods = Grid(L"Кривые ВЕЛТА");
    VDBGrid* curves = Grid(L"Кривые ВЕЛТА: кривые");
    VDBGrid* elementary = Grid(L"Кривые ВЕЛТА: элементарные кривые");

    // The newer period: two curves starting on one kilometre, the first without its start metre and side; the
    // first curve's elementary curve.
    Choose(periods, 0);
    EXPECT_EQ(Column(*curves, 0), (Texts{L"", L"правая"}));
    EXPECT_EQ(Column(*curves, 1), (Texts{L"12", L"12"}));
    EXPECT_EQ(Column(*elementary, 0), Texts{L"900"});
    // The older period's curve and its elementary curve follow the choice.
    Choose(periods, 1);
    EXPECT_EQ(Column(*curves, 1), Texts{L"40"});
    EXPECT_EQ(Column(*elementary, 0), Texts{L"1000"});

    Choose(periods, 0);
    Choose(curves, 1);
    EXPECT_EQ(Column(*elementary, 0), Texts{L"600"});
    Choose(curves, 0);
    EXPECT_EQ(Column(*elementary, 0), Texts{L"900"});

    // The curve without its start metre is changed alone.
    ChangeRow(curves, 3, L"14");
    EXPECT_EQ(Held("select a.crv_end_km from apr_curve a inner join apr_curve_period p on p.id = a.apr_curve_period_id "
                   "where p.start_date = '2023-01-01' order by a.id"),
              (Texts{L"13", L"14"}));
    EXPECT_EQ(Column(*elementary, 0), Texts{L"900"});

    // A curve being added passes nothing down.
    curves->SetEditMode(VGridEditMode::Adding);
    Choose(curves, 0);
    curves->SetEditMode(VGridEditMode::Browsing);
    EXPECT_EQ(elementary->GetNumberRows(), 0);
    EXPECT_FALSE(elementary->GetContextMenu().IsEnabled(VDBGrid::ID_ADD_RECORD));
}

// The elementary curves are rows of the chosen way too, though their grid is named by the chosen curve alone: while
// another program's import replaces the way's curves, a change of one is refused at once with the reason, nothing
// written, instead of waiting for the import's rows as long as the transaction may; once the import has ended, it
// goes in.
TEST_F(WayObjectPagesTest, AnElementaryCurveChangedWhileAnImportReplacesTheWaysCurvesIsRefusedAtOnce)
{
    Show(L"Кривые ВЕЛТА: кривые");
    Choose(Grid(L"Кривые ВЕЛТА"), 0);
    Choose(Grid(L"Кривые ВЕЛТА: кривые"), 0);
    VDBGrid* elementary = Grid(L"Кривые ВЕЛТА: элементарные кривые");
    ASSERT_EQ(Column(*elementary, 0), Texts{L"900"});
    const std::string radius =
        "select cast(radius as integer) from apr_elcurve where crv_start_km = 12 and crv_start_m = 300";
    const auto other = VSuiteDatabase::Instance().Connect();
    VIBTransaction import;
    other->StartTransaction(import);
    other->ExecuteImmediate(import, "delete from apr_curve_period where start_date = '2023-01-01'");
    Choose(elementary, 0);
    const std::vector<std::wstring> boxes = RefusedEdit(elementary, WXK_F2, {L"950"});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"путь занят другой программой"), std::wstring::npos) << WStringToUtf8(boxes[0]);
    EXPECT_EQ(Held(radius), Texts{L"900"});
    other->Rollback(import);
    other->Disconnect();
    elementary->Reload();
    Choose(elementary, 0);
    ChangeRow(elementary, 0, L"950");
    EXPECT_EQ(Held(radius), Texts{L"950"});
}

TEST_F(WayObjectPagesTest, ZeroLinePeriodChosenFillsThePlanAndTheLevel)
{
    Show(L"Кривые ДИ: план");
    Choose(Grid(L"Кривые ДИ"), 0);
    EXPECT_EQ(Column(*Grid(L"Кривые ДИ: план"), 0), (Texts{L"правая", L""}));
    EXPECT_EQ(Column(*Grid(L"Кривые ДИ: план"), 7), (Texts{L"600", L"800"}));
    EXPECT_EQ(Column(*Grid(L"Кривые ДИ: уровень"), 6), (Texts{L"100", L"80"}));
}

TEST_F(WayObjectPagesTest, SpeedProjectVariantOrTrainPeriodChosenRestrictsItsSpeeds)
{
    Show(L"Планируемые скорости: объекты");
    VDBGrid* variants = Grid(L"Планируемые скорости");
    VDBGrid* planned = Grid(L"Планируемые скорости: объекты");
    ASSERT_EQ(Column(*variants, 0), (Texts{L"Вариант 1", L"Вариант 1"}));
    Choose(variants, 1);
    EXPECT_EQ(Column(*planned, 0), Texts{L"200"});
    Choose(variants, 0);
    EXPECT_EQ(Column(*planned, 0), Texts{L"100"});

    // Deleting the first variant's speed leaves the second variant's.
    ASSERT_TRUE(DeleteRow(planned, L"100"));
    EXPECT_EQ(Held("select start_km from speed_speeds order by id"), Texts{L"200"});

    variants->SetEditMode(VGridEditMode::Adding);
    Choose(variants, 1);
    variants->SetEditMode(VGridEditMode::Browsing);
    EXPECT_EQ(planned->GetNumberRows(), 0);

    // Two periods of one start date are told apart by their train types.
    Show(L"Скорости по приказу (скоростные поезда): объекты");
    VDBGrid* trainPeriods = Grid(L"Скорости по приказу (скоростные поезда)");
    ASSERT_EQ(Column(*trainPeriods, 2), (Texts{L"сапсан", L"стриж"}));
    Choose(trainPeriods, 1);
    EXPECT_EQ(Column(*Grid(L"Скорости по приказу (скоростные поезда): объекты"), 4), (Texts{L"160", L"180"}));
    Choose(trainPeriods, 0);
    EXPECT_EQ(Column(*Grid(L"Скорости по приказу (скоростные поезда): объекты"), 4), Texts{L"200"});
}
