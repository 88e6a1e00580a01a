// The evaluation of a repair of 20 km on the real server, from the call of the run to its commit: the test kit's
// recording-car rides before and after the repair, registered in a scratch suite database. The aim is under 5 s.
//
// The passport: direction 12346 "Москва - Владимир", main way 1 of kilometres 1 to 25 (1000 m each), speeds
// 120/80, a curve every 3 km; the finished repair of km 3 m 1 to km 23 m 1 with its speeds, level norm, curves and
// kilometre rows. The ride after has a pit or a rich on every third kilometre and the profile, its marks and the
// irregularities of profile and plan that the admin program adds; the ride before has the faults the repair removed.
// The repaired range is re-decoded (REPAIR_GEOMETRY_AFTER_REPAIR "Да").
//
// Needs the server settings of the db tests (`. scripts/services`); the rides are written into the benchmark's
// folder, which is removed at the end, and the report folder into the run's scratch home (bench/BenchRun.h).

#include "DbBenchSupport.h"
#include "LongRide.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/dataset/testkit/SampleRepair.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VExportOptions.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "repair/estimate/VRepairEstimate.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace
{
using benchsupport::Clock;
using benchsupport::SecondsSince;

constexpr std::int32_t KILOMETRES = 25;
constexpr std::int32_t REPAIR_FIRST_KM = 3;
constexpr std::int32_t REPAIR_LAST_KM = 23;
constexpr std::int32_t CURVE_SPACING_KM = 3;
constexpr double AIM_SECONDS = 5;
constexpr std::int64_t PROJECT = 900;

// Kilometre km begins at its metre 1, at 1000 × km + 1, as in the database's passports.
double PassportCoord(std::int32_t km, double m)
{
    return 1000.0 * km + m;
}

std::string KmM(double coord)
{
    const auto km = static_cast<std::int32_t>((coord - 1) / 1000);
    std::ostringstream text;
    text << km << ", " << coord - 1000.0 * km;
    return text.str();
}

// The rides' passport: the kilometres, the speeds and the curves, which the database passport repeats.
testkit::VSyntheticRide PassportRide()
{
    testkit::VSyntheticRide ride = testkit::RecordingCarRide();
    ride.ClearPassport();
    ride.directionCode = 12346;
    ride.directionName = L"Москва - Владимир";
    ride.wayText = "1";
    ride.SetKilometres(1, std::vector<double>(KILOMETRES, 1000));
    ride.SetOrigin(PassportCoord(1, 1), 1);
    ride.AddSpeed({ride.GetStart(), ride.GetStart() + ride.GetLength(), 120, 80});
    for (std::int32_t km = 2; km < KILOMETRES; km += CURVE_SPACING_KM)
    {
        testkit::VSyntheticCurve curve;
        curve.start = PassportCoord(km, 200);
        curve.radius = km % 2 ? 600 : 800;
        curve.level = km % 2 ? 120 : 90;
        curve.orientation = km % 2 ? -1 : 1;
        ride.AddCurve(curve);
    }
    return ride;
}

// The passport of the rides' way and the repair project, as statements.
std::vector<std::string> PassportSql(const testkit::VSyntheticRide& ride)
{
    const std::string way = "1, 1, " + std::to_string(KILOMETRES) + ", 1000";
    std::vector<std::string> sql = {
        "insert into adm_direction (id, code, name, enu_dir_type_id) values (2, '12346', 'Москва - Владимир', 0)",
        "insert into adm_way (id, adm_direction_id, code) values (2, 2, '1')",
        "insert into tpl_dist_section_period (id, adm_way_id, start_date) values (2, 2, '2020-01-01')",
        "insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, enu_dist_name_id, start_km, "
        "start_m, end_km, end_m) values (2, 1, 1, " + way + ")",
        "insert into tpl_pdb_section_period (id, adm_way_id, start_date) values (2, 2, '2020-01-01')",
        "insert into tpl_pdb_section (tpl_pdb_section_period_id, adm_pdb_id, start_km, start_m, end_km, end_m) "
        "values (2, 1, " + way + ")",
        "insert into apr_speed_period (id, adm_way_id, start_date) values (2, 2, '2020-01-01')",
        "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
        "values (2, " + way + ", 120, 80, 80)",
        "insert into apr_curve_period (id, adm_way_id, start_date) values (2, 2, '2020-01-01')",
        "insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
        "enu_repair_type_id, category_br, category_ar, name) values (" + std::to_string(PROJECT) + ", 2, " +
            std::to_string(REPAIR_FIRST_KM) + ", 1, " + std::to_string(REPAIR_LAST_KM) +
            ", 1, '2025-05-20', '2025-05-30', 1, 1, 2, 'капитальный ремонт 20 км')",
        "insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values (" +
            std::to_string(PROJECT) + ", " + std::to_string(REPAIR_FIRST_KM) + ", 1, " +
            std::to_string(REPAIR_LAST_KM) + ", 1, 120, 80)",
        "insert into repair_norma_level (repair_project_id, start_km, start_m, end_km, end_m, enu_norma_level_id) "
        "values (" + std::to_string(PROJECT) + ", " + std::to_string(REPAIR_FIRST_KM) + ", 1, " +
            std::to_string(REPAIR_LAST_KM) + ", 1, 2)",
    };
    std::int32_t number = 0;
    for (const testkit::VSyntheticCurve& curve : ride.GetCurves())
    {
        const std::string id = std::to_string(100 + number);
        const std::string side = std::to_string(curve.orientation);
        const std::string circle = KmM(curve.start + curve.transitionIn) + ", " + std::to_string(curve.circle);
        sql.push_back("insert into apr_curve (id, apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, "
                      "crv_end_km, crv_end_m, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m) values (" + id +
                      ", 2, " + side + ", 0, " + KmM(curve.start) + ", " + KmM(curve.End()) + ", " +
                      KmM(curve.start) + ", " + KmM(curve.End()) + ")");
        sql.push_back("insert into apr_elcurve (apr_curve_id, radius, lvl, width, wear, crv_start_km, crv_start_m, "
                      "crv_len, lvl_start_km, lvl_start_m, lvl_len) values (" + id + ", " +
                      std::to_string(curve.radius) + ", " + std::to_string(curve.level) + ", 1520, 0, " + circle +
                      ", " + circle + ")");
        ++number;
        if (curve.start > PassportCoord(REPAIR_FIRST_KM, 1) && curve.End() < PassportCoord(REPAIR_LAST_KM, 1))
            sql.push_back("insert into repair_curves (repair_project_id, start_km, start_m, end_km, end_m, prradius, "
                          "prlevel, enu_norma_width_id, prlength1, prlength2, enu_side_id, num_curve, col_radius) "
                          "values (" + std::to_string(PROJECT) + ", " + KmM(curve.start) + ", " + KmM(curve.End()) +
                          ", " + std::to_string(curve.radius) + ", " + std::to_string(curve.level) + ", 1, " +
                          std::to_string(curve.transitionIn) + ", " + std::to_string(curve.transitionOut) + ", " +
                          side + ", " + std::to_string(number) + ", 1)");
    }
    for (std::int32_t km = REPAIR_FIRST_KM; km < REPAIR_LAST_KM; ++km)
        sql.push_back("insert into repair_oversteps (repair_project_id, km, ove2, ove3, ove4) values (" +
                      std::to_string(PROJECT) + ", " + std::to_string(km) + ", " + std::to_string(km % 4) + ", " +
                      std::to_string(km % 3) + ", " + std::to_string(km % 2) + ")");
    return sql;
}

void Require(bool ok, const VDataSet& ride, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string(what) + ": " + WStringToUtf8(ride.GetLastError()));
}

// What the ride after has once the admin program worked on it: the gradient (2 per mille) and so the profile, with
// its marks, and the irregularities of profile and plan.
void CompleteRideAfter(const VFileName& file)
{
    VDataSet ride;
    Require(ride.Open(file.GetFullName(), VFileOpenMode::ReadWrite), ride, "ride after");
    Require(ride.Load(PRM_ABS_COORD), ride, "ride after");
    testkit::SetSeries(ride, PRM_GRADIENT, 2.0f);
    Require(ride.Load(PRM_PROFILE), ride, "profile");
    testkit::SetSeries(ride, PRM_JAGGY_PROFILE, 2.0f);
    testkit::SetSeries(ride, PRM_JAGGY_PLAN, 3.0f);
    Require(ride.AutomarkProfile(nullptr), ride, "profile marks");
    ride.MarkChanged(PRM_PROF_MARKS);
    Require(ride.Save(file.GetFullName()), ride, "ride after");
}

struct BenchSuite : benchsupport::VDbBenchSuite
{
    BenchSuite() : VDbBenchSuite("repair-estimate")
    {
        const std::filesystem::path folder = longride::Folder() / "files";
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        VCalcOptions::Instance().GetVar(L"REPAIR_GEOMETRY_AFTER_REPAIR").SetValue(L"Да");
        VExportOptions::Instance().SetDefaults();
        VExportOptions::SetInitialized();
        // The recording car's rides carry every gauge channel; the standard one is evaluated.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");

        testkit::VSyntheticRide first = PassportRide();
        testkit::VSyntheticRide second = first;
        second.rideDate = VDateTime{2025, 6, 2, 11, 15, 0, 0};
        for (std::int32_t km = REPAIR_FIRST_KM; km < REPAIR_LAST_KM; ++km)
        {
            first.AddDefect({PRM_PIT_LEFT, PassportCoord(km, 400), 10, 25});
            first.AddDefect({PRM_LEVEL, PassportCoord(km, 700), 20, 20});
            if (km % 3 == 0)
                second.AddDefect({km % 2 ? PRM_PIT_LEFT : PRM_RICH_RIGHT, PassportCoord(km, 500), 10, 20});
        }
        before = VFileName(platform::ToWide(folder / "до ремонта.c4f"));
        after = VFileName(platform::ToWide(folder / "после ремонта.c4f"));
        first.Write(platform::ToPath(before.GetFullName()));
        second.Write(platform::ToPath(after.GetFullName()));
        CompleteRideAfter(after);

        VIBTransaction transaction;
        VIBTransactionGuard scope(*database, database->StartTransaction(transaction));
        for (const std::string& sql : PassportSql(first))
            database->ExecuteImmediate(transaction, sql.c_str());
        for (const VFileName& file : {before, after})
        {
            auto ride = std::make_shared<VDataSet>();
            Require(ride->Open(file.GetFullName(), VFileOpenMode::Read) && ride->Load(PRM_ABS_COORD), *ride, "ride");
            const std::wstring registered = RegisterRideInDatabase(database, transaction, ride);
            if (!registered.empty())
                throw std::runtime_error(WStringToUtf8(registered));
        }
        scope.Commit();
    }

    VFileName before;
    VFileName after;
};

// The run's progress window: the time from each stage message of line 0 to the next stage message (the messages of
// the parameters within a stage count to it), by the counter name of the stage.
class VStageTimes : public VProgressInterface
{
public:
    void SetRange(unsigned, unsigned) override {}
    void SetPosition(unsigned, unsigned) override {}
    void Step(unsigned) override {}
    void SetMessage(unsigned line, const std::wstring& text) override
    {
        static const std::map<std::wstring, std::string> stages = {
            {L"Удаление устаревших данных", "delete_s"},
            {L"Загрузка данных :: Файл до ремонта", "load_before_s"},
            {L"Загрузка данных :: Файл после ремонта", "load_after_s"},
            {L"Загрузка данных :: Файл после ремонта :: Перешифровка участка ремонта", "redecode_s"},
            {L"Загрузка данных :: Файл после ремонта :: Расчет максимальной скорости по ГРК", "grk_speeds_s"},
            {L"Оценка ремонта :: Файл до ремонта", "estimate_before_s"},
            {L"Оценка ремонта :: Файл после ремонта", "estimate_after_s"},
            {L"Оценка ремонта :: Экспорт данных", "document_and_rows_s"},
            {L"Оценка ремонта :: Экспорт кривых", "curves_s"},
            {L"Оценка ремонта :: Экспорт данных ПУ-32 участка ремонта", "count_oversteps_s"},
        };
        const auto stage = stages.find(text);
        if (line == 0 && stage != stages.end())
            Switch(stage->second);
    }
    void SetTitle(const std::wstring&) override {}
    bool IsCancelled() override { return false; }
    void Update() override {}

    // Ends the stage running and begins the named one.
    void Switch(const std::string& name)
    {
        const auto now = Clock::now();
        if (!current.empty())
            (*seconds)[current] += benchsupport::Seconds(now - since);
        current = name;
        since = now;
    }

    std::map<std::string, double>* seconds = nullptr;

private:
    std::string current;
    Clock::time_point since;
};

BenchSuite& Suite()
{
    static BenchSuite suite;
    return suite;
}

void RepairEstimate20Km(benchmark::State& state)
{
    BenchSuite& suite = Suite();
    double total = 0;
    std::size_t kms = 0;
    std::size_t redecoded = 0;
    std::map<std::string, double> stages;
    VStageTimes* times = nullptr;
    const VProgressFactory progress = [&](int, const wchar_t*, VProgressCancel)
    {
        auto window = std::make_unique<VStageTimes>();
        window->seconds = &stages;
        times = window.get();
        return std::unique_ptr<VProgressInterface>(std::move(window));
    };
    for (auto _ : state)
    {
        VRepairEstimate estimate(suite.database, PROJECT, progress);
        const auto start = Clock::now();
        const bool estimated = estimate.Run(suite.before, suite.after);
        if (estimated)
        {
            times->Switch("commit_s");
            estimate.Commit();
            times->Switch("");
        }
        const double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        if (!estimated)
        {
            state.SkipWithError(WStringToUtf8(estimate.GetError()).c_str());
            return;
        }
        kms = estimate.GetAreaAfter().kms.size();
        redecoded = estimate.GetAreaAfter().redecodedKms.size();
    }
    state.counters["seconds"] = total / static_cast<double>(state.iterations());
    state.counters["aim_seconds"] = AIM_SECONDS;
    state.counters["repair_kms"] = static_cast<double>(kms);
    state.counters["redecoded_kms"] = static_cast<double>(redecoded);
    for (const auto& [stage, seconds] : stages)
        state.counters[stage] = seconds / static_cast<double>(state.iterations());
}
} // namespace

BENCHMARK(RepairEstimate20Km)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
