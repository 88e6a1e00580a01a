// The evaluation of a repair on the real server: the sample rides of the test kit on the test passport, before and
// after the finished repair of km 8 to 9 (project 1), registered in the database; the re-decoding of the repaired
// range with the project page, the steps up to the estimate document, the rollback of every failing step, and the
// year-after СССП added to a stored estimate.

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <type_traits>
#include <variant>

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/RideWriter.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "calclib/detectors/VChainCurveWearBuilder.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/overstep/VKESPKmData.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "grlib/elements/CurveCardRenderer.h"
#include "repair/estimate/RepairEstimateDocument.h"
#include "repair/estimate/VRepairEstimate.h"

namespace
{
constexpr std::int64_t PROJECT = 1;

// The factory of the run's progress windows, which records into the one the test keeps; the window answers
// "cancelled" after the given number of questions.
VProgressFactory Recording(VRecordingProgress*& shown, int cancelAfter = 1 << 30)
{
    return [&shown, cancelAfter](int, const wchar_t*, VProgressCancel)
    {
        auto window = std::make_unique<VRecordingProgress>(cancelAfter);
        shown = window.get();
        return std::unique_ptr<VProgressInterface>(std::move(window));
    };
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class RepairEstimateDb : public DbWriter
{
protected:
    void SetUp() override
    {
        DbWriter::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        VExportOptions::Instance().SetDefaults();
        VExportOptions::SetInitialized();
        // The test kit's sample rides carry every gauge channel; the standard one is evaluated.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        Exec("delete from repair_estim");
        Exec("delete from msr_trail");
        // The repair reaches into km 9 up to m 600, so that the re-decoding gives both its kilometres (a test may have
        // moved its end further).
        Exec("update repair_project set end_km = 9, end_m = 600 where id = 1");
        Exec("update repair_speeds set end_m = 600 where repair_project_id = 1");
        Exec("update repair_norma_level set end_m = 600 where repair_project_id = 1");
        const std::vector<testkit::VSampleRide> samples = testkit::SampleRides();
        before = Write(samples[0], "до ремонта.c4f");
        after = Write(samples[1], "после ремонта.c4f");
        CompleteRideAfter(after);
    }
    void TearDown() override
    {
        VDetectOptions::Instance().SetDefaults();
        VCalcOptions::Instance().SetDefaults();
        for (const std::wstring& output : outputs)
            std::filesystem::remove_all(platform::ToPath(output));
        DbWriter::TearDown();
    }

    VFileName Write(const testkit::VSampleRide& sample, const std::string& name)
    {
        const std::filesystem::path path = folder / name;
        sample.ride.Write(path);
        return VFileName(platform::ToWide(path));
    }

    // What a ride after the repair has once the admin program worked on it and the kit does not record: the
    // gradient (2 per mille), and so the profile, with its marks and slopes, and the irregularities of profile and plan.
    static void CompleteRideAfter(const VFileName& file)
    {
        VDataSet ride;
        ASSERT_TRUE(ride.Open(file.GetFullName(), VFileOpenMode::ReadWrite)) << WStringToUtf8(ride.GetLastError());
        ASSERT_TRUE(ride.Load(PRM_ABS_COORD));
        SetRideSeries(ride, PRM_GRADIENT, [](double) { return 2.0f; });
        ASSERT_TRUE(ride.Load(PRM_PROFILE)) << WStringToUtf8(ride.GetLastError());
        SetRideSeries(ride, PRM_JAGGY_PROFILE, [](double) { return 2.0f; });
        SetRideSeries(ride, PRM_JAGGY_PLAN, [](double) { return 3.0f; });
        ASSERT_TRUE(ride.AutomarkProfile(nullptr));
        ride.MarkChanged(PRM_PROF_MARKS);
        ASSERT_TRUE(ride.Save(file.GetFullName())) << WStringToUtf8(ride.GetLastError());
    }

    // The ride's msr_trail row, as the request makes it before the run.
    std::int64_t Register(const VFileName& file)
    {
        auto ride = std::make_shared<VDataSet>();
        EXPECT_TRUE(ride->Open(file.GetFullName(), VFileOpenMode::Read));
        EXPECT_TRUE(ride->Load(PRM_ABS_COORD));
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        EXPECT_EQ(RegisterRideInDatabase(db, transaction, ride), L"");
        const std::int64_t id = FindRideTrailId(db, transaction, file);
        db->Commit(transaction);
        return id;
    }

    // An estimate stored and committed by the result writer: the one a re-evaluation replaces.
    void StoreOldEstimate(std::int64_t trailId)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        VRepairResultWriter writer(*db, transaction, PROJECT);
        VRepairArea area;
        area.range = VRange(8100, 9100);
        VRepairAreaKm km;
        km.km = 8;
        area.kms = {km};
        ASSERT_TRUE(writer.WriteEstimate()) << WStringToUtf8(writer.GetError());
        ASSERT_TRUE(writer.WriteArea(area, trailId, false)) << WStringToUtf8(writer.GetError());
        db->Commit(transaction);
    }

    std::int64_t Rows(const std::string& sql) { return QueryInteger(*db, sql); }

    void KeepOutput(const VRepairEstimate& estimate)
    {
        if (!estimate.GetRedecodingResultFolder().empty())
            outputs.push_back(estimate.GetRedecodingResultFolder());
    }

    VFileName before;
    VFileName after;
    std::vector<std::wstring> outputs;
};
} // namespace

TEST_F(RepairEstimateDb, TheRepairedRangeIsRedecodedIntoTheProjectKilometresAndItsPage)
{
    const std::int64_t trailBefore = Register(before);
    Register(after);
    StoreOldEstimate(trailBefore);
    std::filesystem::path tapeImages;
    {
        VRecordingProgress* shown = nullptr;
        VRepairEstimate estimate(db, PROJECT, Recording(shown));
        ASSERT_TRUE(estimate.Run(before, after)) << WStringToUtf8(estimate.GetError());
        KeepOutput(estimate);
        // The ride after has no curve marking: the result names it.
        EXPECT_EQ(estimate.GetNotice(), L"в файле после ремонта после ремонта.c4f нет разметки кривых, кривые не оценены");

        // Kilometres 8 and 9 of the project: km 8 with the pit of 20 mm at m 500 (degree 2), km 9 with the rich of
        // 30 mm at m 500 (degree 4, restricting the project's 120 km/h to 60).
        struct Row
        {
            std::int64_t km, degree2, degree3, degree4, points, grade;
            std::int32_t speed;
        };
        const Row expected[] = {{8, 1, 0, 0, 7, 4, 120}, {9, 0, 0, 1, 100, 2, 60}};
        const std::vector<VRepairKmEstimate>& kms = estimate.GetProject().kmEstimates;
        ASSERT_EQ(kms.size(), std::size(expected));
        for (std::size_t i = 0; i < kms.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(kms[i].km, expected[i].km);
            EXPECT_EQ(kms[i].degree2, expected[i].degree2);
            EXPECT_EQ(kms[i].degree3, expected[i].degree3);
            EXPECT_EQ(kms[i].degree4, expected[i].degree4);
            EXPECT_EQ(kms[i].points, expected[i].points);
            EXPECT_EQ(kms[i].grkEstimate, expected[i].grade);
            EXPECT_EQ(kms[i].permittedSpeed, VSpeed(expected[i].speed));
        }
        const VRepairArea& area = estimate.GetAreaAfter();
        ASSERT_EQ(area.redecodedKms.size(), 2u);
        EXPECT_FALSE(area.redecodedOversteps.empty());
        // The GRK tape of the range, handed back to the estimate document (which takes the pictures over), and its
        // files for the kilometre rows.
        EXPECT_TRUE(area.redecodedPictures.empty());
        EXPECT_GT(estimate.GetDocument().GetInt(L"grkfpo.tapedup.recCount", 0), 0);
        EXPECT_TRUE(std::filesystem::exists(platform::ToPath(area.redecodingFolder) / "graph" / "G_8_0.tmp"));
        // The GRK speed search over the kilometres of the range.
        ASSERT_TRUE(area.grkMaxSpeeds.contains(8) && area.grkMaxSpeeds.contains(9)) << area.grkMaxSpeeds.size();
        // The rich of km 9 holds its speed below that of the pit of km 8.
        EXPECT_EQ(area.grkMaxSpeeds.at(8).GetMaxSpeed(), VSpeed(60));
        EXPECT_EQ(area.grkMaxSpeeds.at(9).GetMaxSpeed(), VSpeed(40));
        // The project page in the result folder shows the new kilometre rows.
        const std::string page =
            ReadText(platform::ToPath(estimate.GetRedecodingResultFolder()) / "repair_project.html");
        EXPECT_NE(page.find("Информация о проектных данных ремонта"), std::string::npos);
        EXPECT_NE(page.find("Оценка км"), std::string::npos);
        // The tape images wait for the estimate's rows while it lives.
        ASSERT_FALSE(area.redecodingFolder.empty());
        tapeImages = platform::ToPath(area.redecodingFolder);
        EXPECT_TRUE(std::filesystem::is_directory(tapeImages));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->Showed(L"Загрузка данных :: Файл после ремонта :: Перешифровка участка ремонта"));
        EXPECT_TRUE(shown->Showed(L"Оценка ремонта :: Экспорт данных"));
        // The estimate document: its page in the report folder and its block in the ride file after the repair.
        EXPECT_EQ(estimate.GetDocument().GetInt(L"repair.start.km", -1), 8);
        EXPECT_TRUE(std::filesystem::exists(platform::ToPath(
            RepairEstimatePageName(VDirectory::Instance().GetReportDir(), after.GetFullName()).GetFullName())));
        estimate.Commit();
    }
    EXPECT_FALSE(std::filesystem::exists(tapeImages));
    VDataSet stored;
    ASSERT_TRUE(stored.Open(after.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(stored.Load(PRM_REPAIR_ESTIMATION)) << WStringToUtf8(stored.GetLastError());
    EXPECT_EQ(stored.GetRepairEstimation().tree.GetInt(L"repair.start.km", -1), 8);
    // The new estimate replaced the old one: its sections are those of the two rides.
    EXPECT_EQ(Rows("select count(*) from repair_estim where repair_project_id = 1"), 1);
    EXPECT_EQ(Rows("select count(distinct s.msr_trail_id) from repair_sections s join repair_estim e "
                   "on s.repair_estim_id = e.id where e.repair_project_id = 1"),
              2);
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
}

// The GRK speed search runs on a thread of its own beside the re-decoding: a re-decoding that throws (its spooler
// folder is a file) leaves the run rolled back with the search waited for, and the next run evaluates the repair.
TEST_F(RepairEstimateDb, ARedecodingThatThrowsBesideTheSpeedSearchRollsTheRunBack)
{
    const std::int64_t trailBefore = Register(before);
    Register(after);
    StoreOldEstimate(trailBefore);
    const std::filesystem::path spooler = platform::ToPath(VDirectory::Instance().GetSpoolerDir().GetFullName());
    const std::filesystem::path kept = spooler.parent_path() / "Очередь в стороне";
    const bool existed = std::filesystem::exists(spooler);
    if (existed)
        std::filesystem::rename(spooler, kept);
    std::ofstream(spooler) << "не папка";
    {
        VRepairEstimate estimate(db, PROJECT);
        EXPECT_THROW(estimate.Run(before, after), VException);
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    }
    std::filesystem::remove(spooler);
    if (existed)
        std::filesystem::rename(kept, spooler);
    EXPECT_EQ(Rows("select count(*) from repair_estim where repair_project_id = 1"), 1);
    EXPECT_EQ(Rows("select count(*) from repair_sections"), 1);

    VRepairEstimate estimate(db, PROJECT);
    ASSERT_TRUE(estimate.Run(before, after)) << WStringToUtf8(estimate.GetError());
    KeepOutput(estimate);
    EXPECT_TRUE(estimate.GetAreaAfter().grkMaxSpeeds.contains(8));
    estimate.Commit();
    EXPECT_EQ(Rows("select count(*) from repair_sections"), 2);
}

namespace
{
// What a run gives that the two orders of the re-decoding and the speed search could make differ: the GRK speeds,
// the project's kilometre rows, the re-decoded oversteps and the estimate document but for its clock stamps.
struct VRunResults
{
    std::map<std::int32_t, VSpeeds> speeds;
    std::vector<std::vector<std::int64_t>> kmRows;
    std::size_t oversteps = 0;
    std::map<std::wstring, VTagValue::VData> document;
};

VRunResults ResultsOf(const VRepairEstimate& estimate)
{
    VRunResults results{
        estimate.GetAreaAfter().grkMaxSpeeds, {}, estimate.GetAreaAfter().redecodedOversteps.size(), {}};
    for (const VRepairKmEstimate& km : estimate.GetProject().kmEstimates)
        results.kmRows.push_back(
            {km.km, km.degree2, km.degree3, km.degree4, km.points, km.grkEstimate, km.permittedSpeed.GetValue()});
    for (const auto& [key, value] : estimate.GetDocument().GetEntries())
    {
        VTagValue::VData data = value.data;
        if (std::holds_alternative<VDateTime>(data))
            continue;
        if (auto* picture = std::get_if<VPicture>(&data))
            picture->time = VDateTime();
        results.document.emplace(key, std::move(data));
    }
    return results;
}

bool SameValue(const VTagValue::VData& a, const VTagValue::VData& b)
{
    return a.index() == b.index() && std::visit(
                                         [&](const auto& value)
                                         {
                                             using T = std::decay_t<decltype(value)>;
                                             // The clock stamps are left out of the results.
                                             if constexpr (std::is_same_v<T, VDateTime>)
                                                 return true;
                                             else
                                                 return value == std::get<T>(b);
                                         },
                                         a);
}
} // namespace

// The speed search runs beside the re-decoding only while the frame records of both fit the memory set aside; a
// longer repair runs them one after the other, and either way the run gives the same results.
TEST_F(RepairEstimateDb, TheSpeedSearchBesideTheRedecodingOrAfterItGivesTheSameResults)
{
    Register(before);
    Register(after);
    std::vector<VRunResults> runs;
    for (const std::size_t bytes : {std::size_t{512} << 20, std::size_t{0}})
    {
        SCOPED_TRACE(bytes);
        VRecordingProgress* shown = nullptr;
        VRepairEstimate estimate(db, PROJECT, Recording(shown));
        estimate.SetSideBySideRecordBytes(bytes);
        ASSERT_TRUE(estimate.Run(before, after)) << WStringToUtf8(estimate.GetError());
        KeepOutput(estimate);
        runs.push_back(ResultsOf(estimate));
        ASSERT_EQ(runs.back().speeds.size(), 2u);
        ASSERT_EQ(runs.back().kmRows.size(), 2u);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->Showed(L"Загрузка данных :: Файл после ремонта :: Перешифровка участка ремонта"));
        EXPECT_TRUE(shown->Showed(L"Загрузка данных :: Файл после ремонта :: Расчет максимальной скорости по ГРК"));
    }
    EXPECT_EQ(runs[0].speeds, runs[1].speeds);
    EXPECT_EQ(runs[0].kmRows, runs[1].kmRows);
    EXPECT_EQ(runs[0].oversteps, runs[1].oversteps);
    EXPECT_GT(runs[0].document.size(), 10u);
    for (const auto& [key, data] : runs[0].document)
    {
        const auto other = runs[1].document.find(key);
        ASSERT_NE(other, runs[1].document.end()) << WStringToUtf8(key);
        EXPECT_TRUE(SameValue(other->second, data)) << WStringToUtf8(key);
    }
    EXPECT_EQ(runs[0].document.size(), runs[1].document.size());
}

// The program asked to end amid the re-decoding (the progress window answers cancelled from then on): the
// re-decoding and the speed search stop where they are, beside each other or one after the other, and the run
// stores nothing of what they left: the old estimate stays.
TEST_F(RepairEstimateDb, ARunStoppedByTheProgramsEndStoresNothing)
{
    const std::int64_t trailBefore = Register(before);
    Register(after);
    StoreOldEstimate(trailBefore);
    for (const std::size_t bytes : {std::size_t{512} << 20, std::size_t{0}})
    {
        SCOPED_TRACE(bytes);
        VRecordingProgress* shown = nullptr;
        VRepairEstimate estimate(db, PROJECT, Recording(shown, 10));
        estimate.SetSideBySideRecordBytes(bytes);
        EXPECT_FALSE(estimate.Run(before, after));
        KeepOutput(estimate);
        EXPECT_EQ(estimate.GetError(), L"Оценка ремонта прервана");
        EXPECT_TRUE(estimate.GetAreaAfter().redecodedKms.empty());
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
        if (bytes == 0)
        {
            EXPECT_TRUE(estimate.GetAreaAfter().grkMaxSpeeds.empty());
        }
    }
    EXPECT_EQ(Rows("select count(*) from repair_estim where repair_project_id = 1"), 1);
    EXPECT_EQ(Rows("select count(*) from repair_sections"), 1);
}

// The ride after with the curve marking of its curve of km 10, entered with its curves as the request enters it:
// the repair over that curve stores its curve row and the row of its one circular part, numbered in the repair.
TEST_F(RepairEstimateDb, ARideAfterWithItsCurveMarkingStoresTheCurvesOfTheRepair)
{
    // As the program's main does: the wear of the curves and their cards.
    InstallChainCurveWearBuilder();
    InstallCurveCardRenderer();
    Exec("update repair_project set end_km = 10, end_m = 900 where id = 1");
    ASSERT_TRUE(testkit::WriteCurveMarking(platform::ToPath(after.GetFullName()), testkit::SampleRides()[1].ride));
    std::vector<VFileName> written;
    EXPECT_EQ(WriteRideToDatabase(db, {before, after}, false, false, {1, 3}, written, {}), L"");
    ASSERT_EQ(written.size(), 2u);
    {
        VRepairEstimate estimate(db, PROJECT);
        ASSERT_TRUE(estimate.Run(before, after)) << WStringToUtf8(estimate.GetError());
        KeepOutput(estimate);
        EXPECT_EQ(estimate.GetNotice(), L"");
        estimate.Commit();
    }
    const std::string curves = "from repair_curve_estim c join repair_sections s on s.id = c.repair_sections_id "
                               "join repair_estim e on e.id = s.repair_estim_id where e.repair_project_id = 1";
    EXPECT_EQ(Rows("select count(*) " + curves), 1);
    EXPECT_EQ(Rows("select min(c.number_in_repair) " + curves), 1);
    EXPECT_EQ(Rows("select count(*) from repair_elcurve_estim l join repair_curve_estim c "
                   "on c.id = l.repair_curve_estim_id join repair_sections s on s.id = c.repair_sections_id "
                   "join repair_estim e on e.id = s.repair_estim_id where e.repair_project_id = 1"),
              1);
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
}

// The ride after with its curve marking, but entered without its curves: its curve has no plan element to hang on.
// The repair's curve is left out and named in the result, and the rest of the estimate is stored.
TEST_F(RepairEstimateDb, ACurveOfARideAfterEnteredWithoutItsCurvesIsNamedAndTheRestIsStored)
{
    InstallChainCurveWearBuilder();
    InstallCurveCardRenderer();
    Exec("update repair_project set end_km = 10, end_m = 900 where id = 1");
    ASSERT_TRUE(testkit::WriteCurveMarking(platform::ToPath(after.GetFullName()), testkit::SampleRides()[1].ride));
    std::vector<VFileName> written;
    EXPECT_EQ(WriteRideToDatabase(db, {before, after}, false, false, {3}, written, {}), L"");
    ASSERT_EQ(written.size(), 2u);
    {
        VRepairEstimate estimate(db, PROJECT);
        ASSERT_TRUE(estimate.Run(before, after)) << WStringToUtf8(estimate.GetError());
        KeepOutput(estimate);
        const std::wstring& notice = estimate.GetNotice();
        EXPECT_EQ(notice.rfind(L"в файле после ремонта после ремонта.c4f кривая ", 0), 0u) << WStringToUtf8(notice);
        EXPECT_TRUE(notice.ends_with(L") не занесена: не найден её элемент плана")) << WStringToUtf8(notice);
        estimate.Commit();
    }
    EXPECT_EQ(Rows("select count(*) from repair_curve_estim"), 0);
    EXPECT_EQ(Rows("select count(*) from repair_estim where repair_project_id = 1"), 1);
    EXPECT_GT(Rows("select count(*) from repair_km_estim"), 0);
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
}

TEST_F(RepairEstimateDb, AFailingStepRollsTheRunBack)
{
    VCalcOptions::Instance().GetVar(L"REPAIR_GEOMETRY_AFTER_REPAIR").SetValue(L"Нет");
    const std::int64_t trailBefore = Register(before);
    StoreOldEstimate(trailBefore);
    // A file of the registered name that is no ride file.
    std::filesystem::create_directories(folder / "испорчен");
    std::ofstream(folder / "испорчен" / "до ремонта.c4f") << "не файл поездки";
    const VFileName broken(platform::ToWide(folder / "испорчен" / "до ремонта.c4f"));
    struct Case
    {
        const char* name;
        VFileName before, after;
        std::wstring error;
    };
    // The ride after is not registered: its trail id 0 is refused, not written as rows of trail 0.
    const Case cases[] = {
        {"not registered", before, after, L"Файл после ремонта должен быть занесен в базу"},
        {"no ride after", VFileName(), after, L"Файл после ремонта должен быть занесен в базу"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VRepairEstimate estimate(db, PROJECT);
        EXPECT_FALSE(estimate.Run(c.before, c.after));
        EXPECT_EQ(estimate.GetError(), c.error);
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
        EXPECT_EQ(Rows("select count(*) from repair_estim where repair_project_id = 1"), 1);
    }

    // A service that throws (the file layer on a file that is no ride file) leaves the run rolled back.
    {
        VRepairEstimate estimate(db, PROJECT);
        EXPECT_THROW(estimate.Run(broken, after), VException);
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
        EXPECT_EQ(Rows("select count(*) from repair_estim where repair_project_id = 1"), 1);
    }

    Register(after);
    // The ride after as the car wrote it, under the registered name: it has no profile marks.
    {
        std::filesystem::create_directories(folder / "как записан");
        const VFileName raw = Write(testkit::SampleRides()[1], "как записан/после ремонта.c4f");
        VRepairEstimate estimate(db, PROJECT);
        EXPECT_FALSE(estimate.Run(before, raw));
        EXPECT_EQ(estimate.GetError().rfind(L"Файл после ремонта: Не загружен параметр: Метки профиля", 0), 0u)
            << WStringToUtf8(estimate.GetError());
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
        EXPECT_EQ(Rows("select count(*) from repair_estim where repair_project_id = 1"), 1);
    }

    // Both rides registered, but the report folder is a file: the page cannot be written and the run rolls back.
    const std::filesystem::path reports = platform::ToPath(VDirectory::Instance().GetReportDir().GetFullName());
    const std::filesystem::path kept = reports.parent_path() / "Отчёты в стороне";
    std::filesystem::rename(reports, kept);
    std::ofstream(reports) << "не папка";
    VRepairEstimate estimate(db, PROJECT);
    const bool ran = estimate.Run(before, after);
    std::filesystem::remove(reports);
    std::filesystem::rename(kept, reports);
    EXPECT_FALSE(ran);
    EXPECT_EQ(estimate.GetError().rfind(L"Не удалось записать файл", 0), 0u) << WStringToUtf8(estimate.GetError());
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    EXPECT_EQ(Rows("select count(*) from repair_sections"), 1);
    // Without the re-decoding the project keeps the kilometre rows it was loaded with (km 8: 3, 2, 1).
    ASSERT_EQ(estimate.GetProject().kmEstimates.size(), 1u);
    EXPECT_EQ(estimate.GetProject().kmEstimates[0].degree2, 3);
    EXPECT_TRUE(estimate.GetAreaAfter().redecodedKms.empty());
    EXPECT_FALSE(estimate.GetAreaBefore().kms.empty());
    EXPECT_FALSE(estimate.GetAreaAfter().kms.empty());
}

TEST_F(RepairEstimateDb, TheYearAfterAddsTheSsspOfTheProjectKilometresToTheStoredEstimate)
{
    const std::int64_t trailBefore = Register(before);
    StoreOldEstimate(trailBefore);
    const VFileName yearAfter = after;

    // Not registered yet.
    {
        VRepairEstimate estimate(db, PROJECT);
        EXPECT_FALSE(estimate.EstimateYearAfter(yearAfter));
        EXPECT_EQ(estimate.GetError(), L"Файл через год после ремонта должен быть занесен в базу");
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    }
    const std::int64_t trail = Register(yearAfter);
    // An estimate that is not committed stores nothing.
    {
        VRepairEstimate estimate(db, PROJECT);
        ASSERT_TRUE(estimate.EstimateYearAfter(yearAfter)) << WStringToUtf8(estimate.GetError());
    }
    EXPECT_EQ(Rows("select count(*) from repair_sssp_in_year"), 0);
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);

    VRecordingProgress* shown = nullptr;
    VRepairEstimate estimate(db, PROJECT, Recording(shown));
    ASSERT_TRUE(estimate.EstimateYearAfter(yearAfter)) << WStringToUtf8(estimate.GetError());
    const std::vector<VRepairAreaKm>& kms = estimate.GetYearAfterKms();
    ASSERT_EQ(kms.size(), 2u);
    EXPECT_EQ(kms[0].km, 8);
    EXPECT_EQ(kms[1].km, 9);
    // The СССП of the ride's km statistics.
    ASSERT_TRUE(kms[0].sssp && kms[1].sssp);
    EXPECT_NEAR(*kms[0].sssp, 244.8, 0.1);
    EXPECT_NEAR(*kms[1].sssp, 250, 0.1);
    estimate.Commit();
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->Showed(L"Завершение работы"));
    EXPECT_EQ(Rows("select count(*) from repair_sssp_in_year y join repair_estim e on y.repair_estim_id = e.id "
                   "where e.repair_project_id = 1 and y.msr_trail_id = " +
                   std::to_string(trail)),
              2);
    EXPECT_EQ(Rows("select min(num_km) * 100 + max(num_km) from repair_sssp_in_year"), 809);
    EXPECT_EQ(Rows("select cast(sum(sssp) as integer) from repair_sssp_in_year"), 495);
}

// A run cut before its commit leaves the ride file after as the database has it: the estimate goes into the file only
// with the committed rows.
TEST_F(RepairEstimateDb, TheRideFileGetsTheEstimateOnlyWithTheCommittedRows)
{
    VCalcOptions::Instance().GetVar(L"REPAIR_GEOMETRY_AFTER_REPAIR").SetValue(L"Нет");
    Register(before);
    Register(after);
    const auto storedKm = [this]
    {
        VDataSet stored;
        EXPECT_TRUE(stored.Open(after.GetFullName(), VFileOpenMode::Read));
        return stored.Load(PRM_REPAIR_ESTIMATION) ? stored.GetRepairEstimation().tree.GetInt(L"repair.start.km", -1)
                                                  : -1;
    };
    VRepairEstimate estimate(db, PROJECT);
    ASSERT_TRUE(estimate.Run(before, after)) << WStringToUtf8(estimate.GetError());
    KeepOutput(estimate);
    EXPECT_EQ(storedKm(), -1);
    EXPECT_EQ(estimate.Commit(), L"");
    EXPECT_EQ(storedKm(), 8);
    EXPECT_EQ(Rows("select count(*) from repair_estim where repair_project_id = 1"), 1);
}

// A ride file after that cannot take the estimate once the rows are committed (its disk is full: no file of the
// process may grow) is told of by the commit and stays whole as it was; the rerun, with room again, writes the file
// and puts its rows in place of the first run's.
TEST_F(RepairEstimateDb, ARideFileThatCannotTakeTheCommittedEstimateIsToldOfAndTheRerunWritesIt)
{
    VCalcOptions::Instance().GetVar(L"REPAIR_GEOMETRY_AFTER_REPAIR").SetValue(L"Нет");
    const std::filesystem::path path = platform::ToPath(after.GetFullName());
    const std::string whole = ReadText(path);
    Register(before);
    Register(after);
    const auto storedKm = [this]
    {
        VDataSet stored;
        EXPECT_TRUE(stored.Open(after.GetFullName(), VFileOpenMode::Read));
        return stored.Load(PRM_REPAIR_ESTIMATION) ? stored.GetRepairEstimation().tree.GetInt(L"repair.start.km", -1)
                                                  : -1;
    };
    {
        VRepairEstimate estimate(db, PROJECT);
        ASSERT_TRUE(estimate.Run(before, after)) << WStringToUtf8(estimate.GetError());
        KeepOutput(estimate);
        rlimit room{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &room), 0);
        const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit full{whole.size(), room.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        const std::wstring told = estimate.Commit();
        setrlimit(RLIMIT_FSIZE, &room);
        std::signal(SIGXFSZ, ignored);
        EXPECT_NE(told, L"") << "the file that did not take the estimate";
    }
    EXPECT_EQ(Rows("select count(*) from repair_estim where repair_project_id = 1"), 1);
    EXPECT_TRUE(ReadText(path) == whole) << "the file stays as it was";
    EXPECT_EQ(storedKm(), -1);

    const std::int64_t first = Rows("select max(id) from repair_estim");
    VRepairEstimate rerun(db, PROJECT);
    ASSERT_TRUE(rerun.Run(before, after)) << WStringToUtf8(rerun.GetError());
    KeepOutput(rerun);
    EXPECT_EQ(rerun.Commit(), L"");
    EXPECT_EQ(storedKm(), 8);
    EXPECT_EQ(Rows("select count(*) from repair_estim where repair_project_id = 1"), 1);
    EXPECT_GT(Rows("select max(id) from repair_estim"), first);
}
