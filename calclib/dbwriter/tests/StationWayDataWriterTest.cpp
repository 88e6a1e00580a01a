// The station curves of a registered station ride on the real server: entered, entered again in place of the
// first ones, kept by a cancel, refused for a ride that is not registered, and reached through the ride run.

#include "calclib/dbwriter/StationWayDataWriter.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/RideWriter.h"
#include "calclib/dbwriter/StationRides.h"
#include "calclib/dbwriter/VTableWriterFrame.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"

#include <algorithm>

namespace
{
class StationWayData : public DbWriter
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DbWriter::SetUp());
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        // The passport's rows took the first ids by hand; each test starts above the rows of the tests before.
        static int tests = 0;
        const std::string start = std::to_string(100000 * ++tests);
        for (const char* table : {"stw_trail", "stw_opmark", "stw_plan_elem"})
            Exec(std::string("alter table ") + table + " alter id restart with " + start);
    }

    // A station ride on way 3 of park "Парк А" of station 230000 with one right curve of R 600 marked.
    VFileName WriteStationRide(const std::string& name)
    {
        VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(1, {1000, 1000, 1000});
        ride.SetStationRide(230000, L"Купавна", L"Парк А");
        ride.wayText = "3";
        testkit::VSyntheticCurve passport;
        passport.start = 1200;
        passport.radius = 600;
        ride.AddCurve(passport);
        const std::filesystem::path path = folder / name;
        ride.Write(path);
        const VFileName file(StringToWString(path.string()));

        VDataSet data;
        EXPECT_TRUE(data.Open(file.GetFullName(), VFileOpenMode::Read));
        EXPECT_TRUE(data.Load(PRM_ABS_COORD));
        VCurve curve;
        const double at[] = {passport.start, passport.start + passport.transitionIn,
                             passport.End() - passport.transitionOut, passport.End()};
        for (int i = 0; i < 4; ++i)
        {
            const bool inside = i == 1 || i == 2;
            curve.AddPlanMark(ride.GetFrame(at[i]), inside ? 50000.0 / passport.radius : 0);
            curve.AddLevelMark(ride.GetFrame(at[i]), inside ? passport.level : 0);
        }
        VCurveList& curves = data.GetCurveList(PRM_CURVE_MARKS);
        curves.Append(curve);
        curves.loaded = true;
        data.MarkChanged(PRM_CURVE_MARKS);
        EXPECT_TRUE(data.Save(L"")) << WStringToString(data.GetLastError());
        return file;
    }

    // Rows of the ride's station plan elements and of the curves on them.
    std::int64_t Elements(const std::wstring& name)
    {
        return Count("select count(*) from stw_plan_elem e join stw_trail t on e.stw_trail_id = t.id "
                     "where t.filename = ?",
                     name);
    }
    // Registers the station ride and writes its station curves once.
    void RegisterAndWrite(const VFileName& file)
    {
        ASSERT_EQ(WriteStationRideToDatabase(db, file, nullptr), L"");
        ASSERT_EQ(WriteStationWayDataToDatabase(file, db, nullptr), L"");
    }

    // The id of the ride's latest station plan element.
    std::int64_t LastElement(const std::wstring& name)
    {
        return Count("select max(e.id) from stw_plan_elem e join stw_trail t on e.stw_trail_id = t.id "
                     "where t.filename = ?",
                     name);
    }
    std::int64_t Curves(const std::wstring& name)
    {
        return Count("select count(*) from stw_curve c join stw_plan_elem e on c.stw_plan_elem_id = e.id "
                     "join stw_trail t on e.stw_trail_id = t.id where t.filename = ?",
                     name);
    }
};
} // namespace

TEST_F(StationWayData, CurvesAreEnteredAndReplacedByTheNextWriting)
{
    const VFileName file = WriteStationRide("O'Hara station.s4f");
    const std::wstring name = file.GetName();
    EXPECT_EQ(WriteStationWayDataToDatabase(file, db, nullptr), L"Необходимо занести поездку в базу");
    ASSERT_EQ(WriteStationRideToDatabase(db, file, nullptr), L"");

    VRecordingProgress first;
    ASSERT_EQ(WriteStationWayDataToDatabase(file, db, &first), L"");
    const std::int64_t elements = Elements(name);
    EXPECT_GE(elements, 1);
    EXPECT_EQ(Curves(name), 1);
    EXPECT_FALSE(first.Showed(L"Удаление занесенных кривых"));
    EXPECT_TRUE(first.Showed(L"Получение априорной информации из базы"));
    EXPECT_TRUE(first.Showed(L"Подтверждение транзакции"));

    VRecordingProgress second;
    ASSERT_EQ(WriteStationWayDataToDatabase(file, db, &second), L"");
    EXPECT_TRUE(second.Showed(L"Удаление занесенных кривых"));
    EXPECT_EQ(Elements(name), elements);
    EXPECT_EQ(Curves(name), 1);

    // A cancel seen by the curves writer keeps the curves of the writing before, the delete undone.
    const std::int64_t before = LastElement(name);
    VRecordingProgress cancel(1);
    EXPECT_EQ(WriteStationWayDataToDatabase(file, db, &cancel), OperationCanceledMarker);
    EXPECT_TRUE(cancel.Showed(L"Откат измерений"));
    EXPECT_EQ(LastElement(name), before);
    EXPECT_EQ(Curves(name), 1);
}

namespace
{
// What the run showed on line 1 and bar 1 of its progress window.
struct VRunShown
{
    std::vector<std::wstring> lines;
    unsigned range = 0;
    unsigned place = 0;
};

// The run's progress window, which keeps what it shows on line 1 and bar 1 past its end with the run.
class VRunProgress : public VRecordingProgress
{
public:
    VRunProgress(VRunShown& shown, int cancelAfter) : VRecordingProgress(cancelAfter), shown(shown) {}
    void SetRange(unsigned bar, unsigned value) override
    {
        if (bar == 1)
            shown.range = value;
    }
    void SetPosition(unsigned bar, unsigned value) override
    {
        if (bar == 1)
            shown.place = value;
    }
    void Step(unsigned bar) override
    {
        if (bar == 1)
            ++shown.place;
    }
    void SetMessage(unsigned line, const std::wstring& text) override
    {
        if (line == 1)
            shown.lines.push_back(text);
    }

private:
    VRunShown& shown;
};

// The factory of the run's window, answering "cancelled" from the question after the given number on.
VProgressFactory Showing(VRunShown& shown, int cancelAfter = 1 << 30)
{
    return [&shown, cancelAfter](int, const wchar_t*, VProgressCancel)
    { return std::unique_ptr<VProgressInterface>(std::make_unique<VRunProgress>(shown, cancelAfter)); };
}
} // namespace

// A file whose curves the database refuses, a file that is not registered and a registered file gone from its
// folder are errors of the run, none counts as written and each keeps its curves; the file after them is written
// and counted, and the bar ends at the number of files.
TEST_F(StationWayData, RideRunCountsAsWrittenOnlyTheStationFilesItCommitted)
{
    const VFileName refused = WriteStationRide("refused run station.s4f");
    const VFileName unregistered = WriteStationRide("unregistered station.s4f");
    const VFileName gone = WriteStationRide("gone station.s4f");
    const VFileName file = WriteStationRide("run station.s4f");
    ASSERT_NO_FATAL_FAILURE(RegisterAndWrite(refused));
    ASSERT_NO_FATAL_FAILURE(RegisterAndWrite(gone));
    std::filesystem::remove(folder / "gone station.s4f");
    ASSERT_EQ(WriteStationRideToDatabase(db, file, nullptr), L"");
    const std::int64_t before = LastElement(refused.GetName());
    Exec("create trigger tg_test_refuse_station for stw_curve before insert as begin if ((select e.stw_trail_id "
         "from stw_plan_elem e where e.id = new.stw_plan_elem_id) = (select id from stw_trail where filename = "
         "'refused run station.s4f')) then new.stw_plan_elem_id = null; end");
    std::vector<VFileName> written;
    VRunShown shown;
    const std::wstring summary =
        WriteRideToDatabase(db, {refused, unregistered, gone, file}, true, false, {}, written, Showing(shown));
    Exec("drop trigger tg_test_refuse_station");
    EXPECT_EQ(summary.rfind(L"1: refused run station.s4f\n", 0), 0u) << WStringToString(summary);
    EXPECT_NE(summary.find(L"STW_PLAN_ELEM_ID"), std::wstring::npos) << WStringToString(summary);
    EXPECT_TRUE(summary.ends_with(L"\n\n2: unregistered station.s4f\nНеобходимо занести поездку в базу\n\n"
                                  L"3: gone station.s4f\nНе удалось открыть файл\n\n"))
        << WStringToString(summary);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].GetName(), file.GetName());
    EXPECT_EQ(Curves(file.GetName()), 1);
    EXPECT_EQ(LastElement(refused.GetName()), before);
    EXPECT_EQ(Curves(refused.GetName()), 1);
    EXPECT_EQ(Curves(gone.GetName()), 1);
    ASSERT_EQ(shown.lines.size(), 4u);
    EXPECT_EQ(shown.lines[3], L"Файл 4 из 4 :: run station.s4f :: пропущено 3");
    EXPECT_EQ(shown.range, 4u);
    EXPECT_EQ(shown.place, 4u);

    // Cancelled as the file's writing starts: the run ends and the file does not count as written.
    written.clear();
    EXPECT_EQ(WriteRideToDatabase(db, {file}, true, false, {}, written, Showing(shown, 1)),
              L"1: run station.s4f\nОперация прервана\n");
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(Curves(file.GetName()), 1);
}

TEST_F(StationWayData, RefusedCurveKeepsThePlanElementsOfTheWritingBefore)
{
    const VFileName file = WriteStationRide("refused station curve.s4f");
    const std::wstring name = file.GetName();
    ASSERT_NO_FATAL_FAILURE(RegisterAndWrite(file));
    const std::int64_t before = LastElement(name);
    const std::int64_t elements = Elements(name);
    Exec("alter table stw_curve add constraint chk_test_station_curve check (id < 0)");
    VRecordingProgress progress;
    const std::wstring result = WriteStationWayDataToDatabase(file, db, &progress);
    Exec("alter table stw_curve drop constraint chk_test_station_curve");
    EXPECT_NE(result.find(L"CHK_TEST_STATION_CURVE"), std::wstring::npos) << WStringToString(result);
    EXPECT_FALSE(progress.Showed(L"Подтверждение транзакции"));
    EXPECT_EQ(LastElement(name), before);
    EXPECT_EQ(Elements(name), elements);
    EXPECT_EQ(Curves(name), 1);
}

TEST_F(StationWayData, RefusedCommitIsAnErrorAndKeepsThePlanElementsOfTheWritingBefore)
{
    const VFileName file = WriteStationRide("refused station commit.s4f");
    const std::wstring name = file.GetName();
    ASSERT_NO_FATAL_FAILURE(RegisterAndWrite(file));
    const std::int64_t before = LastElement(name);
    std::wstring result;
    {
        VRefusedCommits refused(*db, "stw_plan_elem");
        VRecordingProgress progress;
        result = WriteStationWayDataToDatabase(file, db, &progress);
        EXPECT_TRUE(progress.Showed(L"Подтверждение транзакции"));
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    }
    EXPECT_NE(result.find(L"TEST_COMMIT_REFUSED"), std::wstring::npos) << WStringToString(result);
    EXPECT_EQ(LastElement(name), before);
    EXPECT_EQ(Curves(name), 1);
}
