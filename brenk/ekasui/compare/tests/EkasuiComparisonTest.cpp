// The comparison of the track database with an EKASUI folder: the merge of the two sides and its XML, a generated
// KM.xml against the suite's database on the real server in each scope, the result page through the shipped
// stylesheet, and the dialog on the test display with its result shown and saved.

#include "brenk/ekasui/compare/ComparisonHtml.h"
#include "brenk/ekasui/compare/ComparisonXml.h"
#include "brenk/ekasui/compare/VCompareEKASUIDialog.h"
#include "brenk/ekasui/compare/VEKASUI_Comparator.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/tests/PassportDialogTest.h"
#include "brenk/testkit/PassportTestData.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/reports/VReportPreview.h"

#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
// Tests the comparison of kilometre records in the database with those of an EKASUI folder, from
// the bare merge up to the dialog. The first tests build both sides by hand with Km, merge them
// and read the outcome through Pairs, or pass differences on to the XML writer and the stylesheet.
// The fixture seeds real tables and writes KM.xml and WAY.xml; Compare then runs the comparator
// until its workers finish, while the dialog tests press the buttons of the real window. Seeded
// rows, the folder and the application's database account are shared state, so SetUp sets them
// afresh before a test and TearDown deletes the rows.
VNstKmRecord Km(std::int32_t km, std::int16_t start, std::int16_t end, std::optional<std::int16_t> length)
{
    VNstKmRecord record;
    record.km = km;
    record.startM = start;
    record.endM = end;
    // A missing length becomes a flag plus a zero, so the flag is what tells a null length from a
    // real 0; readers of length have to look at it first.
    record.lengthIsNull = !length;
    record.length = length.value_or(0);
    return record;
}

// The pairs of a way as "km:database side|EKASUI side", a side "-" when absent.
std::vector<std::string> Pairs(const VNstKmDifferences& differences, const std::wstring& direction,
                               const std::wstring& way)
{
    std::vector<std::string> pairs;
    const auto d = differences.find(direction);
    // A direction or way without an entry gives an empty list. The check comes before at(), which
    // would throw for a missing way.
    if (d == differences.end() || !d->second.count(way))
        return pairs;
    const auto side = [](const VNstKmRecord& record)
    {
        return record.absent ? std::string("-")
                             : std::to_string(record.startM) + "-" + std::to_string(record.endM) + "/" +
                                   (record.lengthIsNull ? std::string("null") : std::to_string(record.length));
    };
    // The number comes from the side that exists: with the database side absent and EKASUI's
    // kilometre 11 from 1 to 500, the text is "11:-|1-500/500".
    for (const auto& [database, ekasui] : d->second.at(way))
        pairs.push_back(std::to_string(database.absent ? ekasui.km : database.km) + ":" + side(database) + "|" +
                        side(ekasui));
    return pairs;
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as they were written, so a saved page can be compared byte for
    // byte. A file that cannot be opened gives an empty string, not an error.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

TEST(NstKmComparison, TheMergePairsKilometresByNumberAndComparesMetresAndLengths)
{
    VNstKmSide database;
    VNstKmSide ekasui;
    // Kilometre 7 stands twice here and once on the EKASUI side, so one of the two must be left
    // without a partner.
    database[L"100"][L"1"] = {Km(5, 1, 1000, std::nullopt), Km(7, 1, 1100, std::nullopt), Km(7, 1, 900, 900),
                              Km(9, 1, 1000, 1000)};
    // The EKASUI kilometres are out of order (9, 5, 7, 11), as a file may hold them; pairing them
    // with 5, 7, 7, 9 depends on the sort below.
    ekasui[L"100"][L"1"] = {Km(9, 1, 1000, std::nullopt), Km(5, 1, 1000, std::nullopt), Km(7, 1, 1100, std::nullopt),
                            Km(11, 1, 500, 500)};
    ekasui[L"100"][L"2"] = {Km(3, 1, 1200, 1200)};
    database[L"01"][L"1"] = {Km(1, 1, 1000, 1000)};
    ekasui[L"1"][L"1"] = {Km(1, 1, 1000, 1000)};
    // Both sides are sorted before the merge. The expected leftover of kilometre 7 is 1-900/900,
    // the one given second, so the result relies on equal numbers keeping their order.
    SortByKilometre(database);
    SortByKilometre(ekasui);
    VNstKmDifferences differences;
    MergeNstKmSides(database, ekasui, differences);
    // Equal with both lengths null: nothing; the second database kilometre 7 has no partner; a length null on one
    // side only differs.
    EXPECT_EQ(Pairs(differences, L"100", L"1"),
              (std::vector<std::string>{"7:1-900/900|-", "9:1-1000/1000|1-1000/null", "11:-|1-500/500"}));
    EXPECT_EQ(Pairs(differences, L"100", L"2"), std::vector<std::string>{"3:-|1-1200/1200"});
    // Codes are texts: "01" and "1" are two directions.
    EXPECT_EQ(Pairs(differences, L"01", L"1"), std::vector<std::string>{"1:1-1000/1000|-"});
    EXPECT_EQ(Pairs(differences, L"1", L"1"), std::vector<std::string>{"1:-|1-1000/1000"});
    // A difference needs at least one side: with neither there is no kilometre to name, and the
    // call throws instead of storing an empty pair.
    EXPECT_THROW(AddKmDifference(differences, L"1", L"1", nullptr, nullptr), VSimpleException);
}

TEST(NstKmComparison, TheXmlNamesTheWayAndLeavesAnAbsentSideEmpty)
{
    // No differences give no text at all, not a document with an empty root. The page step below
    // follows the same rule and turns an empty text into an empty page.
    EXPECT_EQ(WriteComparisonXml({}), L"");
    VNstKmDifferences differences;
    const VNstKmRecord onlyDatabase = Km(7, 0, 1099, 1100);
    const VNstKmRecord nullLength = Km(8, 1, 1000, std::nullopt);
    const VNstKmRecord thousand = Km(8, 1, 1000, 1000);
    AddKmDifference(differences, L"24801", L"2", &onlyDatabase, nullptr);
    // The two sides of kilometre 8 agree in metres and differ in length alone, null against 1000,
    // so the null has to show up as an empty c_len beside filled bounds.
    AddKmDifference(differences, L"24801", L"2", &nullLength, &thousand);
    // The direction holds the characters that XML treats specially. The apostrophe may stay as it
    // is because the attribute is enclosed in double quotes; the other four must be escaped.
    AddKmDifference(differences, L"Ст'<&>\"", L"1", nullptr, &thousand);
    const std::string xml = WStringToUtf8(WriteComparisonXml(differences));
    // Searching backwards from position 0 can match at the very start only, so this checks a
    // prefix: nothing may stand before the declaration.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << xml;
    // An absent side leaves its three attributes empty, while a null length empties just the
    // length. That is how kilometre 7, missing in EKASUI, differs from kilometre 8, whose database
    // length is null.
    EXPECT_NE(xml.find("<napr napr=\"24801-2\">\n      <km km=\"7\" c_start_m=\"0\" c_end_m=\"1099\" c_len=\"1100\" "
                       "e_start_m=\"\" e_end_m=\"\" e_len=\"\"/>\n      <km km=\"8\" c_start_m=\"1\" c_end_m=\"1000\" "
                       "c_len=\"\" e_start_m=\"1\" e_end_m=\"1000\" e_len=\"1000\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("napr=\"Ст'&lt;&amp;&gt;&quot;-1\""), std::string::npos) << xml;
}

TEST(NstKmComparison, ThePageComesFromTheStylesheetWithoutEntitiesOrItsFailureIsAnError)
{
    TempFolder temp;
    const std::wstring stylesheet = ComparisonStylesheetPath();
    VNstKmDifferences differences;
    const VNstKmRecord kilometre = Km(7, 0, 1099, 1100);
    AddKmDifference(differences, L"24801", L"2", &kilometre, nullptr);
    const std::string xml = WStringToUtf8(WriteComparisonXml(differences));
    const std::string page = ComparisonPage(xml, stylesheet);
    EXPECT_NE(page.find("Направление-путь 24801-2"), std::string::npos) << page;
    EXPECT_NE(page.find("только в БД ВЕЛТА"), std::string::npos) << page;

    // An entity of the outside file is not substituted into the page.
    std::ofstream(temp.Path() / "секрет.txt") << "СЕКРЕТ";
    // The document's own DTD declares s as an external entity that points at the text file, and
    // the napr attribute refers to it.
    const std::string hostile = "<?xml version=\"1.0\"?><!DOCTYPE result [<!ENTITY s SYSTEM \"" +
                                (temp.Path() / "секрет.txt").string() +
                                "\">]><result><kms><napr napr=\"&s;\"/></kms></result>";
    // Stays empty if the document is refused. Both outcomes are accepted, a refusal or a page
    // without the file's text, so the check below holds for either.
    std::string hostilePage;
    try
    {
        hostilePage = ComparisonPage(hostile, stylesheet);
    }
    catch (const VSimpleException&)
    {
        // Refused whole: no page at all.
    }
    EXPECT_EQ(hostilePage.find("СЕКРЕТ"), std::string::npos);

    // A stylesheet that does not parse, or none, is an error, never a page of the raw XML.
    const std::filesystem::path broken = temp.Path() / "сломанная.xsl";
    // The temporary stream closes at the end of the statement, so the unfinished stylesheet is on
    // disk before it is used.
    std::ofstream(broken) << "<xsl:stylesheet";
    EXPECT_THROW(ComparisonPage(xml, platform::ToWide(broken)), VSimpleException);
    EXPECT_THROW(ComparisonPage(xml, platform::ToWide(temp.Path() / "нет.xsl")), VSimpleException);
    // One the system opens but refuses to read (a folder named like it) is told as not read.
    std::filesystem::create_directory(temp.Path() / "папка.xsl");
    // The message matters here, not just the type: an unreadable stylesheet has to be told apart
    // from a missing or malformed one. So the exception is caught and its text compared.
    try
    {
        ComparisonPage(xml, platform::ToWide(temp.Path() / "папка.xsl"));
        ADD_FAILURE() << "a page of an unread stylesheet";
    }
    catch (const VSimpleException& error)
    {
        EXPECT_EQ(error.what(), std::wstring(L"Не удалось прочитать файл XSL"));
    }
    EXPECT_EQ(ComparisonPage("", stylesheet), "");
    // Each reason gets a paragraph of its own and is escaped, so a message containing markup is
    // shown as text.
    const std::string failure = ComparisonFailurePage({L"Файл KM.xml не существует.", L"<b>&"});
    EXPECT_NE(failure.find("<p>Файл KM.xml не существует.</p>"), std::string::npos) << failure;
    EXPECT_NE(failure.find("<p>&lt;b&gt;&amp;</p>"), std::string::npos) << failure;

    const std::filesystem::path saved = temp.Path() / "Результат сравнения.htm";
    EXPECT_TRUE(SaveComparisonPage(platform::ToWide(saved), page));
    EXPECT_EQ(ReadFile(saved), page);
    // A missing parent folder is not created; the save reports false, without an exception, and
    // the caller has to look at the result.
    EXPECT_FALSE(SaveComparisonPage(platform::ToWide(temp.Path() / "нет папки" / "x.htm"), page));
}

// Gives each test a seeded database and a folder whose rows differ from it in known places, so
// that an expected result can be worked out from SetUp alone.
class EkasuiComparison : public VPassportDialogTest
{
protected:
    EkasuiComparison() : VPassportDialogTest("БПД ЕКАСУИ") {}
    void SetUp() override
    {
        EnsureWxStarted();
        // A run that broke off may have left its rows behind, and the fixed ids inserted next
        // would collide with them.
        Clean();
        // Way 1 of the main direction 100 with a current and an ended period, station 200 way 3, and the road.
        VSuiteDatabase::Instance().Run(
            {"insert into adm_road (code, name, start_date) values ('77', 'Дорога', '2000-01-01')",
             "insert into adm_direction (id, code, name, enu_dir_type_id) values (9100, '100', 'Главное', 0)",
             "insert into adm_direction (id, code, name, enu_dir_type_id) values (9200, '200', 'Станция', 1)",
             "insert into adm_way (id, adm_direction_id, code) values (9101, 9100, '1')",
             "insert into adm_way (id, adm_direction_id, code) values (9201, 9200, '3')",
             "insert into tpl_nst_km_period (id, adm_way_id, start_date, end_date) values (9111, 9101, "
             "'1970-01-01', '2000-01-01')",
             "insert into tpl_nst_km_period (id, adm_way_id, start_date) values (9112, 9101, '2000-01-02')",
             "insert into tpl_nst_km_period (id, adm_way_id, start_date) values (9211, 9201, '2000-01-02')",
             "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (9111, 4, 1, 1500, 1500)",
             "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (9112, 5, 1, 1000, 1000)",
             "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (9112, 6, 1, 1100, 1100)",
             "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (9211, 2, 1, 900, 900)",
             // Way 2 of the main direction is another road's: its kilometre is never compared.
             "insert into adm_road (code, name, start_date) values ('78', 'Соседняя', '2000-01-01')",
             "insert into adm_way (id, adm_direction_id, code) values (9102, 9100, '2')",
             "insert into adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) values (9102, (select id from adm_road "
             "where code = '78'), 'B-2')",
             "insert into tpl_nst_km_period (id, adm_way_id, start_date) values (9113, 9102, '2000-01-02')",
             "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (9113, 3, 1, 1200, 1200)",
             // Ways 1 and 3 are the road's by their identifiers; way 4, linked to no road, is none of the road's.
             "insert into adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) select 9101, id, 'A-1' from adm_road "
             "where code = '77'",
             "insert into adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) select 9201, id, 'A-3' from adm_road "
             "where code = '77'",
             "insert into adm_way (id, adm_direction_id, code) values (9104, 9100, '4')",
             "insert into tpl_nst_km_period (id, adm_way_id, start_date) values (9114, 9104, '2000-01-02')",
             "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (9114, 3, 1, 1300, 1300)"});
        const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
        // The dialog is given no user or password, so the account for its comparison is set here.
        // Setting it for every test also undoes the wrong password that one of the tests leaves
        // behind.
        SetApplicationDbAccount({settings.user, settings.password});
        OpenTheEditor();
        // Against the seeded rows, kilometre 5 is equal and 6 differs (1100 against 1200).
        // Kilometre 8 has a length that is no number and 9 has no direction, so both drop out. Way
        // 3 of station 200 is equal, and direction 300 is unknown to the database, so its
        // kilometre has an EKASUI side only. SITEID stands in the first row alone, yet the later
        // rows are compared as the same road's.
        WriteEkasuiRows(folder / "KM.xml", "KM",
                        {{{"SITEID", "77"}, {"UP_NOM", "100"}, {"PUT_NOM", "1"}, {"KM", "5"}, {"BEGIN_M", "1"},
                          {"END_M", "1000"}, {"LENGTH", "1000"}},
                         {{"UP_NOM", "100"}, {"PUT_NOM", "1"}, {"KM", "6"}, {"BEGIN_M", "1"}, {"END_M", "1200"},
                          {"LENGTH", "1200"}},
                         {{"UP_NOM", "100"}, {"PUT_NOM", "1"}, {"KM", "8"}, {"BEGIN_M", "1"}, {"END_M", "900"},
                          {"LENGTH", "abc"}},
                         {{"PUT_NOM", "1"}, {"KM", "9"}, {"BEGIN_M", "1"}, {"END_M", "900"}},
                         {{"UP_NOM", "200"}, {"PUT_NOM", "3"}, {"KM", "2"}, {"BEGIN_M", "1"}, {"END_M", "900"},
                          {"LENGTH", "900"}},
                         {{"UP_NOM", "300"}, {"PUT_NOM", "1"}, {"KM", "1"}, {"BEGIN_M", "1"}, {"END_M", "900"},
                          {"LENGTH", "900"}}});
        // These ways serve the dialog's list of choices: 300 - 1 is not in the database, and the
        // row without NOM has to appear as "400 - NULL".
        WriteEkasuiRows(folder / "WAY.xml", "WAY", {{{"UP_NOM", "300"}, {"NOM", "1"}}, {{"UP_NOM", "400"}}});
    }
    void TearDown() override
    {
        // The base takes down its own set-up first; the rows are deleted after that.
        VPassportDialogTest::TearDown();
        Clean();
    }
    static void Clean()
    {
        // Only directions and roads are named. Ways, periods, kilometres and identifiers have to
        // go with them, or the next SetUp would meet its own fixed ids again. Roads are matched by
        // code because their ids are not set by the inserts.
        VSuiteDatabase::Instance().Run({"delete from adm_direction where id in (9100, 9200)",
                                        "delete from adm_road where code in ('77', '78')"});
    }
    // Runs one comparison to its end and returns what it found. A caller that passes a list gets
    // the failures to check itself; without one, a failure fails the test. The password can be
    // replaced to have the connection refused.
    VNstKmDifferences Compare(const VComparisonScope& scope, std::vector<std::wstring>* failures = nullptr,
                              const std::string& password = VTestDbSettings::FromEnvironment().password)
    {
        const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
        VEKASUI_Comparator comparator(*database, settings.user, password, platform::ToWide(folder));
        EXPECT_EQ(comparator.StartComparison({0}, scope), 1u);
        // Events are pumped while waiting, so that whatever the workers hand to the main thread
        // can be handled; the limit keeps a stuck comparison from hanging the run.
        EXPECT_TRUE(PumpEventsUntil([&] { return comparator.IsFinished(); }, std::chrono::seconds(60)));
        if (failures)
            *failures = comparator.Failures();
        else
            EXPECT_TRUE(comparator.Failures().empty());
        // Returned by value, so the result outlives the comparator, which ends with this call.
        return comparator.Differences();
    }
    // The comparison dialog's result over the folder: the titles of the windows it showed.
    std::vector<wxString> ShownResult()
    {
        VCompareEKASUIDialog dialog(frame, database, transaction, platform::ToWide(folder));
        int result = 0;
        dialog_test::RunModal(
            dialog, [&] { dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK))); }, result);
        std::vector<wxString> titles;
        // Set up after the dialog itself has closed, so the titles are those of windows that
        // ShowResult opens. Each is answered with OK at once, and a file dialog would show up as
        // one more title.
        VModalDialogRecorder recorder(
            [&](wxDialog* shown)
            {
                titles.push_back(shown->GetTitle());
                return int(wxID_OK);
            });
        dialog.ShowResult();
        return titles;
    }
};

TEST_F(EkasuiComparison, AFileAgainstTheCurrentPeriodsGivesExactlyItsDifferencesInEachScope)
{
    VComparisonScope all;
    // The kinds match the seeded enu_dir_type_id, 0 for the main direction and 1 for the station.
    // Direction 300 is left out on purpose: it occurs in the file alone and has no known kind.
    all.directionTypes = {{L"100", 0}, {L"200", 1}};
    // The ended period's kilometre 4 is not compared; the rows of a bad length and without a direction are skipped.
    VLogCapture log;
    VNstKmDifferences differences = Compare(all);
    // The size counts directions, here 100 and 300; station 200 agrees on both sides and gets no
    // entry.
    EXPECT_EQ(differences.size(), 2u);
    // The workers' connections leave no trace of the account's password.
    const std::string password = VTestDbSettings::FromEnvironment().password;
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_EQ(Pairs(differences, L"100", L"1"), std::vector<std::string>{"6:1-1100/1100|1-1200/1200"});
    EXPECT_EQ(Pairs(differences, L"300", L"1"), std::vector<std::string>{"1:-|1-900/900"});

    VComparisonScope main = all;
    main.filter = VEkasuiFilter::MainOnly;
    differences = Compare(main);
    // Direction 300 has no kind in the scope, so it does not count as a main one and drops out,
    // leaving 100.
    EXPECT_EQ(differences.size(), 1u);
    EXPECT_EQ(Pairs(differences, L"100", L"1").size(), 1u);

    VComparisonScope station = all;
    station.filter = VEkasuiFilter::StationOnly;
    // The station's one kilometre is equal on both sides, and 300 is no station either, so nothing
    // remains.
    EXPECT_TRUE(Compare(station).empty());

    VComparisonScope one = all;
    // A single way is chosen by its codes, so a direction without a known kind can be compared
    // too, though the scope of main directions left it out.
    one.filter = VEkasuiFilter::OneWay;
    one.direction = L"300";
    one.way = L"1";
    differences = Compare(one);
    EXPECT_EQ(differences.size(), 1u);
    EXPECT_EQ(Pairs(differences, L"300", L"1").size(), 1u);
}

TEST_F(EkasuiComparison, AComparisonThatCannotBeMadeSaysWhyAndEndsAllTheSame)
{
    std::vector<std::wstring> failures;
    // A refused connection.
    EXPECT_TRUE(Compare({}, &failures, "не тот пароль").empty());
    ASSERT_EQ(failures.size(), 1u);
    // Only the start is compared, because the text after it is the server's own.
    EXPECT_EQ(failures[0].rfind(L"Не удалось подключиться к БД ВЕЛТА: ", 0), 0u) << WStringToUtf8(failures[0]);
    // A file that breaks off.
    std::ofstream(folder / "KM.xml", std::ios::app) << "<km";
    // The rows before the break are well formed and would give differences. None may come out,
    // since a half-read file would make the remaining kilometres look absent.
    EXPECT_TRUE(Compare({}, &failures).empty());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind(L"Файл KM.xml не загружен.", 0), 0u) << WStringToUtf8(failures[0]);
    // An unknown road.
    WriteEkasuiRows(folder / "KM.xml", "KM", {{{"SITEID", "99"}, {"UP_NOM", "300"}, {"PUT_NOM", "1"}, {"KM", "1"},
                                               {"BEGIN_M", "1"}, {"END_M", "900"}}});
    EXPECT_TRUE(Compare({}, &failures).empty());
    EXPECT_EQ(failures, std::vector<std::wstring>{L"В БД ВЕЛТА отсутствует дорога с номером 99"});
    // No file.
    std::filesystem::remove(folder / "KM.xml");
    EXPECT_TRUE(Compare({}, &failures).empty());
    EXPECT_EQ(failures, std::vector<std::wstring>{L"Файл KM.xml не существует."});

    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    VEKASUI_Comparator comparator(*database, settings.user, settings.password, platform::ToWide(folder));
    // Puts a throwing function in place of the kilometre comparison. An exception that left a
    // thread would end the program, so it has to become a failure under the comparison's name, and
    // the comparison still has to finish.
    comparator.SetComparisonFunction(0, [](VEKASUI_Comparator&, VEKASUI_Comparator::VWorkerSlot&, std::stop_token)
                                     { throw std::runtime_error("сбой"); });
    comparator.StartComparison({0}, {});
    EXPECT_TRUE(PumpEventsUntil([&] { return comparator.IsFinished(); }));
    EXPECT_EQ(comparator.Failures(), std::vector<std::wstring>{L"Сравнение БПД: сбой"});
}

TEST_F(EkasuiComparison, TheDialogShowsWhyAComparisonFailedAndSavesNothing)
{
    // A folder without KM.xml, then a connection that the server refuses: the failure page, no file dialog, and
    // the reason in the log.
    const wxString failed = L"Сравнение не выполнено";
    std::filesystem::remove(folder / "KM.xml");
    {
        // The capture is limited to this case, so its messages cannot satisfy the check of the
        // second one.
        VLogCapture log;
        EXPECT_EQ(ShownResult(), std::vector<wxString>{failed});
        EXPECT_TRUE(log.Has(LogLevelError, L"Файл KM.xml не существует."));
    }
    // A valid file is put back, so that the refused connection is the only thing left that can
    // fail.
    WriteEkasuiRows(folder / "KM.xml", "KM",
                    {{{"SITEID", "77"},
                      {"UP_NOM", "100"},
                      {"PUT_NOM", "1"},
                      {"KM", "5"},
                      {"BEGIN_M", "1"},
                      {"END_M", "1000"},
                      {"LENGTH", "1000"}}});
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    // Set before the dialog is created, and not set back here: the next SetUp sets the right
    // account again.
    SetApplicationDbAccount({settings.user, "не тот пароль"});
    VLogCapture log;
    EXPECT_EQ(ShownResult(), std::vector<wxString>{failed});
    EXPECT_TRUE(log.HasStart(L"Не удалось подключиться к БД ВЕЛТА: "));
}

TEST_F(EkasuiComparison, TheDialogComparesTheChosenWayAndShowsAndSavesThePage)
{
    VCompareEKASUIDialog dialog(frame, database, transaction, platform::ToWide(folder));
    EXPECT_EQ(dialog.GetTitle(), wxString(L"Сравнение БД ВЕЛТА с БПД ЕКАСУИ"));
    // There is one kind of data to compare, and it is checked from the start, so OK works without
    // further choices.
    ASSERT_EQ(dialog.GetEntityList()->GetCount(), 1u);
    EXPECT_TRUE(dialog.GetEntityList()->IsChecked(0));
    std::vector<wxString> scopes;
    for (unsigned i = 0; i < dialog.GetScopeChoice()->GetCount(); ++i)
        scopes.push_back(dialog.GetScopeChoice()->GetString(i));
    // Way.xml's pairs (a row without NOM gives NULL) and the database's, once each, in code order.
    EXPECT_EQ(scopes,
              (std::vector<wxString>{L"Все направления-пути", L"Только главные", L"Только станционные", L"100 - 1",
                                     L"100 - 2", L"100 - 4", L"200 - 3", L"300 - 1", L"400 - NULL"}));
    int result = 0;
    auto boxes = dialog_test::RunModal(
        dialog,
        [&]
        {
            // With nothing checked, OK has to bring a message and leave the dialog open; closing
            // would start a comparison of nothing. The same run then checks the entry again and
            // goes through.
            dialog.GetEntityList()->Check(0, false);
            dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
            EXPECT_TRUE(dialog.IsModal());
            dialog.GetEntityList()->Check(0, true);
            // The three fixed choices take positions 0 to 2, so 3 is the first way of the list,
            // "100 - 1".
            dialog.GetScopeChoice()->SetSelection(3);
            dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
        },
        result);
    EXPECT_EQ(result, wxID_OK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, wxString(L"Необходимо выбрать типы данных для сравнения."));
    EXPECT_EQ(dialog.ChosenScope().filter, VEkasuiFilter::OneWay);
    EXPECT_EQ(dialog.ChosenScope().direction, L"100");

    // The preview goes on; the file dialog is answered with a Cyrillic path.
    const std::filesystem::path saved = root.Path() / "Сохранено" / "velta ekasui.htm";
    // The save does not create folders, so the target must exist before the dialog is answered.
    std::filesystem::create_directories(saved.parent_path());
    std::string shown;
    VModalDialogRecorder recorder(
        [&](wxDialog* shownDialog)
        {
            // ShowResult opens two kinds of window here. The file dialog must suggest the name
            // with an underscore, which is then replaced by one with a space in a Cyrillic folder;
            // the other window must be the preview.
            if (auto* chooser = dynamic_cast<wxFileDialog*>(shownDialog))
            {
                EXPECT_EQ(chooser->GetFilename(), wxString(L"velta_ekasui.htm"));
                chooser->SetDirectory(platform::ToWide(saved.parent_path()));
                chooser->SetFilename(platform::ToWide(saved.filename()));
            }
            else
                EXPECT_NE(dynamic_cast<VReportPreview*>(shownDialog), nullptr);
            // OK to the file dialog is what lets the save go ahead with the path set above.
            return int(wxID_OK);
        });
    dialog.ShowResult();
    const std::string page = ReadFile(saved);
    // A file that was not written would read as empty, so this also proves that the page reached
    // the chosen path.
    EXPECT_NE(page.find("Направление-путь 100-1"), std::string::npos) << page;
    // Way 300-1 differs as well and would be on the page of a full comparison; its absence shows
    // that the chosen scope reached the comparator.
    EXPECT_EQ(page.find("300-1"), std::string::npos) << page;
}

TEST_F(EkasuiComparison, EachFixedChoiceOfTheDialogIsItsScopeAndNamesNoWay)
{
    // The numbers are positions in the dialog's list, so a new fixed choice put before or among
    // these shifts them, as it does the first way at position 3.
    const struct
    {
        int choice;
        VEkasuiFilter filter;
    } cases[] = {{0, VEkasuiFilter::All}, {1, VEkasuiFilter::MainOnly}, {2, VEkasuiFilter::StationOnly}};
    for (const auto& c : cases)
    {
        // A new dialog for each case, so no scope is carried over from the one before.
        VCompareEKASUIDialog dialog(frame, database, transaction, platform::ToWide(folder));
        int result = 0;
        dialog_test::RunModal(
            dialog,
            [&]
            {
                dialog.GetScopeChoice()->SetSelection(c.choice);
                dialog_test::Press(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
            },
            result);
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog.ChosenScope().filter, c.filter) << c.choice;
        // Direction and way belong to the single-way scope; a fixed choice must leave both empty
        // and not pass on its label as a code.
        EXPECT_TRUE(dialog.ChosenScope().direction.empty());
        EXPECT_TRUE(dialog.ChosenScope().way.empty());
        // The kinds of the database's directions are the scope's.
        EXPECT_EQ(dialog.ChosenScope().directionTypes.at(L"200"), 1);
    }
}
