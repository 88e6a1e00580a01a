// The editor's loads of a GORS XML export and of the EKASUI way identifiers from CSV that run under their progress
// window on the GUI thread, each in a process of its own that SIGTERM reaches once its rows have begun to go in, on the
// server and in a first-run file of the embedded engine: the process ends within seconds, its box says that the load
// stopped, and nothing of the load is stored, though the child commits the lent transaction afterwards as the editor
// saves it. The child is this test program again, started with the database, the load and the export folder named in
// its environment.

#include "brenk/gors/EkasuiWayIdsCsv.h"
#include "brenk/gors/VConvertAdminSectionsFromGORSDialog.h"
#include "brenk/gors/export/VConvertFromGORSToVELTADialog.h"
#include "brenk/gors/package/tests/GorsWayCategoryDbTest.h"
#include "uilib/database/tests/VSigtermChild.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/program/VProgramTermination.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
const char LoadVariable[] = "TG_GORS_LOAD_SIGTERM_LOAD";
const char FolderVariable[] = "TG_GORS_LOAD_SIGTERM_FOLDER";
// The units of the export, a row each.
constexpr std::size_t ExportRows = 100000;

// A load of the table: its export written into the folder, the command that runs it over the folder, and the rows
// that count what it would store.
struct VLoad
{
    const char* name;
    std::function<void(const std::function<void(const std::string& sql)>& exec, const std::filesystem::path& folder)>
        write;
    std::function<bool(const boost::shared_ptr<VIBDatabase>& database, const std::wstring& folder,
                       const std::shared_ptr<VIBTransaction>& transaction)>
        run;
    const char* stored;
    // The savepoint the load sets in the lent transaction, none when it sets none: a stopped load leaves it
    // released.
    const char* savepoint = nullptr;
};

const std::vector<VLoad>& Loads()
{
    static const std::vector<VLoad> loads{
        {"AdminSections",
         [](const std::function<void(const std::string& sql)>& exec, const std::filesystem::path& folder)
         {
             exec("insert into adm_distantion (id, adm_road_id, code, name, start_date) values (1, (select id "
                  "from adm_road where code = '1'), 'ПЧ-7', 'ПЧ-7', '2000-01-01')");
             WriteGorsExport(folder / "kv_podr.xml", ExportRows,
                             [](std::size_t row) -> VGorsRow {
                                 return {{"H_ID_TYPE", "1"}, {"NPCH", "ПЧ-7"}, {"MEX", "ПЧУ-" + std::to_string(row)}};
                             });
         },
         [](const boost::shared_ptr<VIBDatabase>& database, const std::wstring& folder,
            const std::shared_ptr<VIBTransaction>& transaction)
         { return ConvertAdminSectionsFromGorsFolder(nullptr, folder, database, transaction, [] { return true; }); },
         "select count(*) from adm_pchu where adm_distantion_id = 1"},
        {"WayExport",
         [](const std::function<void(const std::string& sql)>&, const std::filesystem::path& folder)
         {
             WriteGorsWays(folder, {{"501", "100", "1", "Москва — Курск"}});
             WriteGorsExport(folder / "kv_kmnest.xml", ExportRows,
                             [](std::size_t row) -> VGorsRow {
                                 return {{"PUTGL_ID", "501"}, {"KM", std::to_string(row + 1)}, {"L", "1020"}};
                             });
         },
         [](const boost::shared_ptr<VIBDatabase>& database, const std::wstring& folder,
            const std::shared_ptr<VIBTransaction>& transaction)
         { return ConvertFromGorsFolder(nullptr, folder, database, transaction, [] { return true; }); },
         "select (select count(*) from tpl_nst_km_period) + (select count(*) from tpl_nst_km) from rdb$database",
         "gors_conversion"},
        {"EkasuiWayIds",
         [](const std::function<void(const std::string& sql)>&, const std::filesystem::path& folder)
         {
             std::vector<std::vector<std::string>> lines{
                 {"Код дороги", "Идентификатор главного пути в ЕКАСУИ", "Код направления", "Номер пути"}};
             for (std::size_t row = 0; row < ExportRows; ++row)
                 lines.push_back({"1", std::to_string(900000 + row), "100", "1"});
             WritePassportCsv(folder / "пути ЕКАСУИ.csv", lines);
         },
         [](const boost::shared_ptr<VIBDatabase>& database, const std::wstring& folder,
            const std::shared_ptr<VIBTransaction>& transaction)
         {
             ImportEkasuiWayIdsFromCsvFile(nullptr, platform::ToWide(platform::ToPath(folder) / "пути ЕКАСУИ.csv"),
                                           database, transaction, [] { return true; });
             return false;
         },
         "select count(*) from adm_ekasui_code"},
    };
    return loads;
}

class GorsLoadSigterm : public GorsWayCategoryDbTest
{
protected:
    void TearDown() override
    {
        Exec("delete from tpl_nst_km where tpl_nst_km_period_id in (select id from tpl_nst_km_period where adm_way_id "
             "= 11)");
        Exec("delete from adm_ekasui_code where adm_way_id = 11");
        Exec("delete from adm_distantion where id = 1");
        GorsWayCategoryDbTest::TearDown();
    }
};
} // namespace

// The child's work: the load named over the folder named, with the program's end taken on SIGTERM; the lent
// transaction committed afterwards, as the editor saves its changes.
TEST(GorsLoadSigtermChild, RunsTheLoadNamed)
{
    const auto own = VSigtermChild::ConnectInChild();
    if (!own)
        GTEST_SKIP() << "started by the SIGTERM test";
    const std::string name = std::getenv(LoadVariable);
    const auto transaction = std::make_shared<VIBTransaction>();
    VModalDialogRecorder boxes;
    for (const VLoad& load : Loads())
    {
        if (load.name != name)
            continue;
        EXPECT_FALSE(load.run(own, Utf8ToWString(std::getenv(FolderVariable)), transaction));
        if (load.savepoint != nullptr)
        {
            EXPECT_THROW(own->ExecuteImmediate(*transaction, ("release savepoint " + std::string(load.savepoint)).c_str()),
                         VException);
        }
    }
    if (transaction->handle != 0)
        own->Commit(*transaction);
    EXPECT_TRUE(VProgramTermination::Instance().IsRequested());
    ASSERT_FALSE(boxes.GetDialogs().empty());
    EXPECT_EQ(boxes.GetDialogs().back().message.ToStdWstring(), ImportStoppedText);
}

TEST_P(GorsLoadSigterm, ASignalWhileTheRowsGoInEndsTheProgramWithinSecondsAndKeepsNothingOfTheLoad)
{
    for (const VLoad& load : Loads())
    {
        SCOPED_TRACE(load.name);
        const std::filesystem::path export_ = folder / load.name;
        std::filesystem::create_directories(export_);
        load.write([this](const std::string& sql) { Exec(sql); }, export_);
        const std::vector<std::string> before = Rows(load.stored);
        VSigtermChild child("GorsLoadSigtermChild.*", database->GetPath(), GetParam() == VDatabaseKind::Embedded,
                            {{LoadVariable, load.name}, {FolderVariable, export_.string()}});
        ASSERT_NO_FATAL_FAILURE(
            child.SignalOnceBegun([this] { return std::stoll(Rows(InsertedElsewhereQuery)[0]) > 0; }));
        EXPECT_EQ(Rows(load.stored), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsLoadSigterm, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
