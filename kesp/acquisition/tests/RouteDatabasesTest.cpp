/*
 * Runs the choice of a database for each section of a ride's route, and the opening of such a
 * database with the account from the settings, against a real server. Two scratch databases are
 * made once for the suite, while each test gets a temporary configuration folder of its own that
 * registers both. Describe writes the current database into that folder, loads the settings from
 * it and returns a ride description, which the tests pass to ChooseRouteDatabases or
 * OpenKespDatabase. The outcome is read from the route's sections, the captured log and the
 * recorded progress messages.
 */
#include "kesp/acquisition/RouteDatabases.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/OptionSecrets.h"
#include "dblib/dbfunc/DbFunctions.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The way of one direction over a kilometre range, in a suite database.
struct PassportWay
{
    const char* code;
    const char* name;
    int startKm;
    int endKm;
};

// What the progress window would show; the tests read the messages.
class RecordedProgress : public VProgressInterface
{
public:
    void SetRange(unsigned, unsigned maximum) override { ranges.push_back(maximum); }
    void SetPosition(unsigned, unsigned) override {}
    void Step(unsigned) override {}
    void SetMessage(unsigned, const std::wstring& text) override { messages.push_back(text); }
    void SetTitle(const std::wstring&) override {}
    // Answers no to each question, so a search under test runs to its own end.
    bool IsCancelled() override { return false; }
    void Update() override {}

    std::vector<unsigned> ranges;
    std::vector<std::wstring> messages;
};

// Searching backwards from position 0 can match only at the very start of a line, so this counts
// lines that begin with the prefix, not those that merely contain it.
std::size_t CountStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::size_t count = 0;
    for (const std::string& line : lines)
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// Builds a section of way number 1, the way code that MakeSuiteDatabase inserts, so a search for
// the section turns on the direction code and the kilometres alone. Both ends lie at metre 0: 10
// and 20 give the range from 10 km 0 m to 20 km 0 m.
VRideSection MakeSection(const std::wstring& code, std::int32_t startKm, std::int32_t endKm)
{
    auto dirWay = std::make_shared<VDirWay>();
    dirWay->directionCode = code;
    dirWay->wayNumber = L"1";
    dirWay->wayRange = VWaySection(VWayCoord(startKm, 0), VWayCoord(endKm, 0));
    return VRideSection(dirWay, std::make_shared<VWayPoint>(), std::make_shared<VWayPoint>());
}
} // namespace

// Two suite databases on the real server: "north" holds direction 111 over km 0 to 50, "south" direction 222 over
// km 100 to 200. They are registered in ".databases" of a temporary configuration folder.
class RouteDatabases : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        try
        {
            const auto settings = VTestDbSettings::FromEnvironment();
            SetServiceAdminAccount({settings.user, settings.password});
            North() = MakeSuiteDatabase("kesp-route-north", {"111", "Северное", 0, 50});
            South() = MakeSuiteDatabase("kesp-route-south", {"222", "Южное", 100, 200});
        }
        catch (...)
        {
            // An exception here would not tell the tests what went wrong, so its text is kept and
            // SetUp shows it in each test. The holders may be left empty at this point.
            Failure() = WStringToString(CurrentErrorText(VErrorText::FullText));
        }
    }
    static void TearDownTestSuite()
    {
        // Releases the databases while the suite is being taken down, not when static objects are
        // destroyed at program exit. A holder that was left empty by a failed start can be reset
        // as well.
        North().reset();
        South().reset();
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running. It has to come first: the
        // lines below dereference North() and South(), which are empty when the suite's start
        // failed.
        ASSERT_EQ(Failure(), "");
        db = VTestDbSettings::FromEnvironment();
        folder.Write(".realtime", "DatabaseUser=" + db.user + "\nDatabasePassword=" + db.password + "\n");
        // Both databases are registered for each test. Which one is current is decided later, by
        // Describe.
        folder.Write(".databases", "Database1=" + Registered("Северная", *North()) +
                                       "\nDatabase2=" + Registered("Южная", *South()) + "\n");
    }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

    // A ride description whose settings are those of the configuration folder, with the given current database.
    std::shared_ptr<VKespRideDescr> Describe(const std::string& currentDatabase, std::vector<VRideSection> route)
    {
        // The folder has to be complete before the settings are started from it, so the current
        // database is written first. An empty argument leaves the line "Database=" without a
        // value, which is how a test asks for a ride with no current database.
        folder.Write(".databases.current", "Database=" + currentDatabase + "\n");
        VKespConfig& settings = StartKespConfig(folder.Wide());
        // The current database is kept in a file of its own and is loaded in a step of its own,
        // after the settings of the folder have been started.
        settings.LoadDatabase(platform::ToWide(folder.Path() / ".databases.current"));
        auto description = std::make_shared<VKespRideDescr>();
        description->settings = settings;
        description->route = std::move(route);
        return description;
    }

    std::wstring DatabasesFile() const { return platform::ToWide(folder.Path() / ".databases"); }

    // Gives the registration line of a database: name, server, database path and folder of the
    // ride files, separated by semicolons. The log line checked in the section search shows the
    // same four parts again, for example "/rides/Северная" as the files of the north database.
    std::string Registered(const std::string& name, const VScratchDatabase& database) const
    {
        return name + ";" + db.server + ";" + database.Path() + ";/rides/" + name;
    }
    // The identifier is generated on the server when the database is made, so a test can't spell
    // it out and has to read it from the database itself.
    std::wstring IdOf(const VScratchDatabase& database) const
    {
        VIBDatabase connection;
        connection.Connect(db.server.c_str(), database.Path().c_str(), db.user.c_str(), db.password.c_str(),
                           VConnectLogging::Quiet);
        return GetDatabaseId(connection);
    }

    // Holds the database in a static local and hands it out by reference, so that the suite's
    // start can fill the holder and its end can empty it. It is null before the start and after a
    // failed one.
    static std::unique_ptr<VScratchDatabase>& North()
    {
        static std::unique_ptr<VScratchDatabase> database;
        return database;
    }
    static std::unique_ptr<VScratchDatabase>& South()
    {
        static std::unique_ptr<VScratchDatabase> database;
        return database;
    }

    VTestDbSettings db;
    TempFolder folder;

private:
    static std::unique_ptr<VScratchDatabase> MakeSuiteDatabase(const std::string& name, const PassportWay& way)
    {
        auto database = std::make_unique<VScratchDatabase>(
            name, VScratchCharset::Utf8,
            std::vector<std::string>{std::string(TG_SQL_DIR) + "/create.sql", std::string(TG_SQL_DIR) + "/insert.sql"});
        const auto settings = VTestDbSettings::FromEnvironment();
        VIBDatabase connection;
        connection.Connect(settings.server.c_str(), database->Path().c_str(), settings.user.c_str(),
                           settings.password.c_str(), VConnectLogging::Quiet);
        // The four values follow the column order start_km, start_m, end_km, end_m of the insert
        // below: for the north database the text is "0, 0, 50, 0".
        const std::string km = std::to_string(way.startKm) + ", 0, " + std::to_string(way.endKm) + ", 0";
        VIBTransaction transaction;
        connection.StartTransaction(transaction);
        // The rows hang on one another by the identifier 901: the way refers to the direction, the
        // period to the way and the distance section to the period. They are therefore inserted
        // from the parent down.
        connection.RunSqlScript(
            transaction,
            // The databases are copies of one template: each gets an identifier of its own, as a database made
            // by the scripts has.
            Utf8ToWString(std::string("UPDATE srv_db_info SET db_id = REPLACE(UUID_TO_CHAR(GEN_UUID()), '-', '');\n"
                                      "INSERT INTO adm_direction (id, code, name, enu_dir_type_id) VALUES (901, '") +
                          way.code + "', '" + way.name +
                          "', 0);\n"
                          "INSERT INTO adm_way (id, adm_direction_id, code) VALUES (901, 901, '1');\n"
                          "INSERT INTO tpl_dist_section_period (id, adm_way_id, start_date) VALUES (901, 901, "
                          "'2020-01-01');\n"
                          "INSERT INTO tpl_dist_section (tpl_dist_section_period_id, start_km, start_m, end_km, end_m) "
                          "VALUES (901, " +
                          km + ");\n"),
            VScriptErrors::Stop);
        // Needed before the tests look at the database: they connect separately and would not see
        // rows of a transaction that is still open.
        connection.Commit(transaction);
        return database;
    }
    // Carries the error text from the suite's start to SetUp. Empty means that both databases were
    // made.
    static std::string& Failure()
    {
        static std::string failure;
        return failure;
    }
};

TEST_F(RouteDatabases, ApplicationUserComesFromTheSettingsAndItsPasswordIsNeverLogged)
{
    // The capture begins before the settings are loaded, so the lines written while they are read
    // are searched for the password too.
    VLogCapture log;
    auto description = Describe(Registered("Северная", *North()), {});
    VIBDatabase connection;
    EXPECT_TRUE(OpenKespDatabase(connection, *description->settings.database, description->settings));

    // A wrong password with a spelling of its own, so that finding it in a text can't be a
    // coincidence. It is put straight into the loaded settings, and the refused connection gives
    // the error text that is searched below.
    description->settings.DatabasePassword.value = L"Wr0ngKespPass";
    VIBDatabase refused;
    std::string thrown;
    try
    {
        OpenKespDatabase(refused, *description->settings.database, description->settings);
    }
    catch (...)
    {
        thrown = WStringToString(CurrentErrorText(VErrorText::FullText));
    }
    EXPECT_FALSE(refused.IsConnected());
    // Both the ride's settings and the program's are saved, so a password written by either of
    // them would show up in the file read at the end.
    description->settings.Save();
    description.reset();
    GetKespConfig().Save();
    // The working password and the refused one are both looked for, in the error text and in each
    // captured line. The working one must not be empty: an empty string is found at position 0 of
    // any text and the check would fail.
    for (const std::string& secret : {db.password, std::string("Wr0ngKespPass")})
    {
        SCOPED_TRACE(secret);
        EXPECT_EQ(thrown.find(secret), std::string::npos);
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_EQ(ReadFileBytes(folder.Path() / ".realtime").find("Wr0ngKespPass"), std::string::npos)
        << "a password is never written back";
}

TEST_F(RouteDatabases, IdentifierChoosesTheDatabaseOfEverySection)
{
    struct Case
    {
        const char* name;
        std::wstring id;
        std::string expectedPath;
        std::size_t currentLines;
        std::size_t foundLines;
    };
    // Each row states which database the identifier leads to and how many log lines of either kind
    // announce it. A match with the current database is logged as the current one, a match in the
    // list as a found one, and the two cases without a match leave north in place with neither
    // line.
    const std::vector<Case> cases = {
        {"the current database", IdOf(*North()), North()->Path(), 1, 0},
        {"a registered database", IdOf(*South()), South()->Path(), 0, 1},
        {"none: the current database stays", L"no-such-id", North()->Path(), 0, 0},
        {"default: no search", L"default", North()->Path(), 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The description is built again for each case, so that the sections start without the
        // database of the case before and north is current again. Section 222 is not in north, yet
        // it is expected there in the first case: the identifier decides for the whole route.
        auto description =
            Describe(Registered("Северная", *North()), {MakeSection(L"111", 10, 20), MakeSection(L"222", 150, 160)});
        VLogCapture log;
        RecordedProgress progress;
        ChooseRouteDatabases(*description, c.id, DatabasesFile(), progress);
        for (const VRideSection& section : description->route)
            EXPECT_EQ(WStringToString(section.database.path), c.expectedPath);
        const std::vector<std::string> info = log.Texts(LogLevelInfo);
        // The two prefixes differ from their second word on, so a line about the current database
        // is not counted as one about a found database.
        EXPECT_EQ(CountStarting(info, "Выбрана текущая база: "), c.currentLines);
        EXPECT_EQ(CountStarting(info, "Выбрана база: "), c.foundLines);
        EXPECT_EQ(CountStarting(info, "Поиск базы по участку"), 0u) << "the first section has a database";
        EXPECT_EQ(CountStarting(info, "Участок маршрута "), 2u);
        // The value "default" skips the search altogether, so no progress message appears. With an
        // identifier the first message names it, also when nothing is found.
        if (c.id != L"default")
        {
            ASSERT_FALSE(progress.messages.empty());
            EXPECT_EQ(progress.messages.front(), L"Поиск базы по ID: " + c.id);
        }
        else
            EXPECT_TRUE(progress.messages.empty());
    }
}

TEST_F(RouteDatabases, WithoutADatabaseEachSectionIsSearchedAndItsDirectionNamed)
{
    // The sections are chosen for four outcomes: 10 to 20 lies in north's 0 to 50, 150 to 160 in
    // south's 100 to 200, 150 to 201 ends one kilometre past south's end, and direction 333 is in
    // neither database.
    auto description = Describe("", {MakeSection(L"111", 10, 20), MakeSection(L"222", 150, 160),
                                     MakeSection(L"222", 150, 201), MakeSection(L"333", 1, 2)});
    VLogCapture log;
    RecordedProgress progress;
    ChooseRouteDatabases(*description, L"", DatabasesFile(), progress);
    const std::vector<VRideSection>& route = description->route;
    EXPECT_EQ(WStringToString(route[0].database.path), North()->Path());
    EXPECT_EQ(WStringToString(route[1].database.path), South()->Path());
    EXPECT_TRUE(route[2].database.path.empty()) << "its end lies beyond the way's range";
    EXPECT_TRUE(route[3].database.path.empty()) << "no database holds the direction";
    // The sections were made without a direction name, so a name here was read from the database
    // chosen for the section. It stays empty where no database was found.
    EXPECT_EQ(route[0].dirWay->directionName, L"Северное");
    EXPECT_EQ(route[1].dirWay->directionName, L"Южное");
    EXPECT_TRUE(route[2].dirWay->directionName.empty());

    const std::vector<std::string> info = log.Texts(LogLevelInfo);
    EXPECT_EQ(
        CountStarting(info, "Не указан dbid, при поездке будет использована заранее выбранная пользователем база"), 1u);
    // Each of the four sections is searched for on its own, and two of them end with a database,
    // which gives the two lines counted next.
    EXPECT_EQ(CountStarting(info, "Поиск базы по участку направления-пути: "), 4u);
    EXPECT_EQ(CountStarting(info, "Выбрана база: "), 2u);
    EXPECT_EQ(CountStarting(info, "Выбрана текущая база: "), 0u)
        << "the second section of south is found in the list: south is current only after it";
    EXPECT_EQ(CountStarting(log.Texts(LogLevelWarn), "222-1 () 150 км 0 м - 201 км 0 м: запись не найдена"), 3u)
        << "the current database, then every registered one";
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Участок маршрута 111-1 (Северное) 10 км 0 м - 20 км 0 м: база Северная / "
                                      L"подключение " +
                                          StringToWString(db.server) + L":" + StringToWString(North()->Path()) +
                                          L" / файлы /rides/Северная"));
    EXPECT_GE(CountStarting(log.Texts(LogLevelError), "Не удалось открыть базу "), 2u)
        << "the sections without a database cannot have their direction named";
    // One progress message for each section; without an identifier there is no message about a
    // search by identifier before them.
    EXPECT_EQ(progress.messages.size(), 4u);
}

TEST_F(RouteDatabases, DirectionWayNeedsBothKilometresInsideTheWay)
{
    struct Case
    {
        std::int32_t startKm;
        std::int32_t endKm;
        bool held;
    };
    // Both ends of the way belong to it, and the order of the two kilometres does not matter: 0 to
    // 50 and 50 to 0 are both held. One kilometre past either end is enough to refuse, as 51 and
    // -1 show.
    const std::vector<Case> cases = {{0, 50, true}, {50, 0, true}, {10, 20, true}, {0, 51, false}, {-1, 5, false}};
    VIBDatabase connection;
    connection.Connect(db.server.c_str(), North()->Path().c_str(), db.user.c_str(), db.password.c_str(),
                       VConnectLogging::Quiet);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.startKm) + " " + std::to_string(c.endKm));
        EXPECT_EQ(HasDirectionWay(connection, MakeSection(L"111", c.startKm, c.endKm)), c.held);
    }
    // The quotes are part of the code that is looked for. No direction has such a code, so the
    // answer is no, although the kilometres 10 to 20 would fit.
    EXPECT_FALSE(HasDirectionWay(connection, MakeSection(L"111' or '1'='1", 10, 20))) << "the code is a bound value";
}

// The password has no default: settings without it are refused on a server with the place to set it, before the
// server is asked; the same password sealed with the user's key opens the database.
TEST_F(RouteDatabases, ThePasswordIsTheSettingsOwnSealedOrRefusedWhereNoneIsSet)
{
    // Comes before the sealing, so that the password is sealed and later opened with the same
    // folder set. It also keeps the test apart from the key folder that the program would use
    // otherwise.
    SetOptionKeyFolder(folder.Path().string());
    const std::string sealed = WStringToUtf8(SealOptionSecret(L"DatabasePassword", Utf8ToWString(db.password)));
    struct Case
    {
        const char* name;
        std::string line;
        bool opens;
        // The refusal's headline when it does not.
        std::wstring refused;
    };
    // The refusal has two headlines: one for a password that is not set, whether its line is
    // missing or empty, and one for a stored password that can't be opened.
    const std::wstring notSet = L"Не задан пароль учётной записи " + Utf8ToWString(db.user) + L" для сервера";
    const std::wstring unopened = L"Сохранённый пароль учётной записи " + Utf8ToWString(db.user) + L" для сервера";
    const std::vector<Case> cases = {
        {"none", "", false, notSet},
        {"empty", "DatabasePassword=\n", false, notSet},
        {"sealed with another key", "DatabasePassword={protected}QUJDREVGR0hJSktMTU5PUA==\n", false, unopened},
        {"sealed", "DatabasePassword=" + sealed + "\n", true, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Replaces the file that SetUp wrote with the working password. It has to happen before
        // Describe, which loads the settings from the folder.
        folder.Write(".realtime", "DatabaseUser=" + db.user + "\n" + c.line);
        auto description = Describe(Registered("Северная", *North()), {});
        VIBDatabase connection;
        std::wstring refusal;
        try
        {
            // In the cases that are refused the call throws, so this comparison is not made. The
            // connection state and the text caught below decide them instead.
            EXPECT_EQ(OpenKespDatabase(connection, *description->settings.database, description->settings), c.opens);
        }
        catch (const VException& error)
        {
            refusal = error.GetText();
        }
        EXPECT_EQ(connection.IsConnected(), c.opens);
        if (c.opens)
            EXPECT_EQ(refusal, L"");
        else
        {
            EXPECT_NE(refusal.find(c.refused), std::wstring::npos) << WStringToUtf8(refusal);
            // Checked both ways: the explanation about another key has to appear when a stored
            // password can't be opened, and must be absent when none is set.
            EXPECT_EQ(refusal.find(L"не удалось открыть: он запечатан другим ключом") != std::wstring::npos,
                      c.refused == unopened)
                << WStringToUtf8(refusal);
            // Whatever the reason, a refusal also tells the user where the password is set.
            EXPECT_NE(refusal.find(KespPasswordPlace), std::wstring::npos) << WStringToUtf8(refusal);
        }
    }
}
