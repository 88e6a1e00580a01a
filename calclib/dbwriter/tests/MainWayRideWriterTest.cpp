// A synthetic ride entered into a scratch suite database, entered again, partly deleted and deleted, with the
// rows checked table by table; a step made to fail and a cancelled step.

#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/RideDataStatus.h"
#include "calclib/dbwriter/RideDeletion.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <clocale>
#include <filesystem>
#include <memory>

namespace
{
using testkit::VSyntheticRide;

class VCountingProgress : public VProgressInterface
{
public:
    explicit VCountingProgress(int cancelAfter) : cancelAfter(cancelAfter) {}
    void SetRange(unsigned, unsigned) override {}
    void SetPosition(unsigned, unsigned) override {}
    void Step(unsigned) override {}
    void SetMessage(unsigned, const std::wstring&) override {}
    void SetTitle(const std::wstring&) override {}
    bool IsCancelled() override { return ++asked > cancelAfter; }
    void Update() override {}

private:
    int cancelAfter;
    int asked = 0;
};

class DbWriter : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        try
        {
            Suite() = std::make_unique<VScratchDatabase>("dbwriter", VScratchCharset::Utf8);
            const auto settings = VTestDbSettings::FromEnvironment();
            SetServiceAdminAccount({settings.user, settings.password});
            VIBDatabase database;
            database.Connect(settings.server.c_str(), Suite()->Path().c_str(), settings.user.c_str(),
                             settings.password.c_str(), VConnectLogging::Quiet);
            for (const std::string& script : {std::string(TG_SQL_DIR) + "/create.sql",
                                              std::string(TG_SQL_DIR) + "/insert.sql", std::string(TG_PASSPORT_SQL)})
            {
                VIBTransaction transaction;
                database.StartTransaction(transaction);
                database.RunSqlFile(transaction, script, VScriptErrors::Stop);
                database.Commit(transaction);
            }
        }
        catch (const VException& error)
        {
            Failure() = WStringToString(error.GetFullText());
        }
        catch (const std::exception& error)
        {
            Failure() = error.what();
        }
    }
    static void TearDownTestSuite() { Suite().reset(); }

    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        ASSERT_EQ(Failure(), "");
        const auto settings = VTestDbSettings::FromEnvironment();
        db = boost::make_shared<VIBDatabase>();
        db->Connect(settings.server.c_str(), Suite()->Path().c_str(), settings.user.c_str(),
                    settings.password.c_str(), VConnectLogging::Quiet);
        folder = std::filesystem::temp_directory_path() / ("dbwriter-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        GetProgramLog().SetLevel(LogLevelDebug);
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
    }
    void TearDown() override
    {
        db->Disconnect();
        std::filesystem::remove_all(folder);
    }

    // A ride on kilometres 1 to 10 of the passport's way, with the standard operator marks.
    VFileName WriteRide(const std::string& name)
    {
        VSyntheticRide ride;
        ride.SetKilometres(1, std::vector<double>(9, 1000));
        ride.directionCode = 12345;
        ride.wayText = "1";
        const std::filesystem::path path = folder / name;
        ride.Write(path);
        marks = ride.GetOpMarks().size();
        return VFileName(StringToWString(path.string()));
    }

    std::int64_t Count(const std::string& sql, const std::wstring& name)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        VIBField param;
        const std::string bytes = WStringToCp1251(name);
        param.Assign(SQL_TEXT, bytes.c_str(), static_cast<int>(bytes.size()));
        VIBDataHandlerParameter result;
        db->QueryWithParams(transaction, sql.c_str(), {param}, result);
        db->Commit(transaction);
        return result.GetField(0, 0).IsNull() ? -1 : result.GetField(0, 0).GetInt();
    }
    std::int64_t RowsOf(const std::string& table, const std::wstring& name)
    {
        return Count("select count(*) from " + table +
                         " t join msr_trail r on t.msr_trail_id = r.id where r.filename = ?",
                     name);
    }
    std::int64_t Column(const std::string& column, const std::wstring& name)
    {
        return Count("select " + column + " from msr_trail where filename = ?", name);
    }
    void Exec(const std::string& sql)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        db->ExecuteImmediate(transaction, sql.c_str());
        db->Commit(transaction);
    }
    static bool LogHas(const std::wstring& text)
    {
        const VProgramLog& log = GetProgramLog();
        for (std::size_t i = log.GetVisibleCount(); i-- > 0;)
            if (log.GetVisibleRecord(i).GetText().find(text) != std::wstring::npos)
                return true;
        return false;
    }

    boost::shared_ptr<VIBDatabase> db;
    std::filesystem::path folder;
    std::size_t marks = 0;

private:
    static std::unique_ptr<VScratchDatabase>& Suite()
    {
        static std::unique_ptr<VScratchDatabase> database;
        return database;
    }
    static std::string& Failure()
    {
        static std::string failure;
        return failure;
    }
};
} // namespace

TEST_F(DbWriter, RideIsEnteredEnteredAgainPartlyDeletedAndDeleted)
{
    const VFileName file = WriteRide("O'Brien ride.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {4}, written), L"");
    EXPECT_TRUE(written);
    EXPECT_TRUE(LogHas(L"Занесение файла " + name + L" успешно завершено ["));
    ASSERT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 1);
    EXPECT_EQ(Column("start_km", name), 1);
    EXPECT_EQ(Column("adm_way_id", name), 1);
    EXPECT_EQ(RowsOf("msr_opmark", name), static_cast<std::int64_t>(marks));
    EXPECT_EQ(Column("opmark_count", name), static_cast<std::int64_t>(marks));
    // One row per pair of consecutive posts; the post at coordinate 0 starts no kilometre.
    EXPECT_EQ(RowsOf("msr_nst_km", name), 7);
    EXPECT_EQ(Count("select count(*) from msr_nst_km k join msr_trail r on k.msr_trail_id = r.id "
                    "where r.filename = ? and k.len between 999 and 1001 and k.km between 1 and 9",
                    name),
              7);
    EXPECT_EQ(Column("otst_count", name), 0);

    // The operator's own field survives a second entry, which duplicates nothing.
    Exec("update msr_trail set fio = 'Оператор' where filename like 'O''Brien%'");
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {4}, written), L"");
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 1);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ? and fio = 'Оператор'", name), 1);
    EXPECT_EQ(RowsOf("msr_opmark", name), static_cast<std::int64_t>(marks));
    EXPECT_EQ(RowsOf("msr_nst_km", name), 7);

    EXPECT_EQ(DeleteRideDataPartially(db, {file}, {4, 6}, nullptr), L"");
    EXPECT_EQ(RowsOf("msr_opmark", name), 0);
    EXPECT_EQ(RowsOf("msr_nst_km", name), 0);
    EXPECT_EQ(Column("opmark_count", name), 0);
    EXPECT_EQ(Column("opmark_date", name), -1);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 1);

    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {4}, written), L"");
    EXPECT_TRUE(CheckRideRegistered(db, file));
    EXPECT_EQ(DeleteRideRecord(db, file), L"");
    EXPECT_FALSE(CheckRideRegistered(db, file));
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 0);
    EXPECT_EQ(Count("select count(*) from msr_opmark where msr_trail_id not in (select id from msr_trail) "
                    "and cast(? as varchar(8)) <> ''",
                    L"x"),
              0);
    EXPECT_EQ(Count("select count(*) from msr_nst_km where msr_trail_id not in (select id from msr_trail) "
                    "and cast(? as varchar(8)) <> ''",
                    L"x"),
              0);
}

TEST_F(DbWriter, FailingStepKeepsItsOldRowsAndIsNamed)
{
    const VFileName file = WriteRide("failing.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {4}, written), L"");
    const std::int64_t before = RowsOf("msr_opmark", name);
    ASSERT_GT(before, 3);

    // The kilometre lengths cannot be stored now: the step fails after its first operator marks went in.
    Exec("alter table msr_nst_km add constraint chk_test_len check (len < 0)");
    const std::wstring result = WriteMainWayRideToDatabase(file, db, nullptr, true, {4}, written);
    Exec("alter table msr_nst_km drop constraint chk_test_len");
    EXPECT_FALSE(written);
    EXPECT_EQ(result.rfind(L"Занесение меток оператора: insert into msr_nst_km", 0), 0u) << result;
    EXPECT_EQ(RowsOf("msr_opmark", name), before);
    EXPECT_EQ(RowsOf("msr_nst_km", name), 7);
    EXPECT_TRUE(LogHas(L"Обновление измерительных данных " + name + L" завершено с ошибками ["));
}

TEST_F(DbWriter, CancelDuringAStepKeepsWhatWasCommittedBefore)
{
    const VFileName file = WriteRide("cancelled.c4f");
    const std::wstring name = file.GetName();
    bool written = true;
    // Cancelled at once: nothing is done.
    VCountingProgress atOnce(0);
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, &atOnce, false, {4}, written), OperationCanceledMarker);
    EXPECT_FALSE(written);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 0);

    // Cancelled at the fourth mark: the registration of the first step stays, the marks step is undone.
    VCountingProgress later(4);
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, &later, false, {4}, written), OperationCanceledMarker);
    EXPECT_FALSE(written);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 1);
    EXPECT_EQ(RowsOf("msr_opmark", name), 0);
}

TEST_F(DbWriter, UnknownWayLeavesTheWayEmptyAndMissingRideIsZero)
{
    VSyntheticRide ride;
    ride.directionCode = 99999;
    const std::filesystem::path path = folder / "unknown.c4f";
    ride.Write(path);
    const VFileName file(StringToWString(path.string()));
    bool written = false;
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {}, written), L"");
    EXPECT_TRUE(written);
    EXPECT_EQ(Column("adm_way_id", file.GetName()), -1);
    EXPECT_EQ(Column("start_km", file.GetName()), 100);
    VIBTransaction transaction;
    db->StartTransaction(transaction);
    EXPECT_EQ(FindRideTrailId(db, transaction, VFileName(L"/x/never written.c4f")), 0);
    EXPECT_GT(FindRideTrailId(db, transaction, file), 0);
    db->Commit(transaction);
    EXPECT_EQ(DeleteRidesFromDatabase(db, {file, VFileName(L"/x/never written.c4f")}, nullptr), L"");
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", file.GetName()), 0);
}
