// Report templates as the template lists read them, from files of a temporary folder.

#include "calclib/reports/VXMLReportBuilder.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/VBuildReportOptions.h"
#include "dblib/dblib/VIBDatabase.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <ctime>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
// Gives each test its own scratch folder, removed with its contents afterwards. ReportBuild
// extends it for tests that also build the loaded template.
class ReportTemplate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The locale belongs to the whole process and is not restored by TearDown, which removes
        // only the folder.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        folder = TemporaryScratchPath("calclib-reports-");
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the path is returned. A name used twice overwrites the earlier file.
    std::wstring Write(const char* name, const std::string& text)
    {
        std::ofstream(folder / name) << text;
        return StringToWString((folder / name).string());
    }
    std::filesystem::path folder;
};
} // namespace

// The element name is matched with its case, so <Parameter> is left out, while one nested in a
// block counts. The indexes below therefore are DATE 0, KIND 1 and NOVALUE 2.
TEST_F(ReportTemplate, ReportAttributesAndParametersAreRead)
{
    const std::wstring path = Write("a.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">
  <data><report name="Отступления" short_name="ОТС" order="-3" group="Пути" filter="Main;repair">
    <parameter name="DATE" value=" 2024-01-01 " description="Дата"/>
    <block><parameter name="KIND" value="1" description="Вид" avail_list="1;; 2 ;3"/></block>
    <Parameter name="IGNORED" value="x"/>
    <parameter name="NOVALUE" description="Без значения"/>
  </report></data>
</xsl:stylesheet>)");
    VXMLReportBuilder report(true);
    report.LoadTemplate(path);
    EXPECT_EQ(report.GetName(), L"Отступления");
    EXPECT_EQ(report.GetShortName(), L"ОТС");
    EXPECT_EQ(report.GetOrder(), -3);
    EXPECT_EQ(report.GetGroup(), L"Пути");
    EXPECT_EQ(report.GetFilter(), L"Main;repair");
    EXPECT_EQ(report.GetTemplatePath(), path);
    ASSERT_EQ(report.GetParameterCount(), 3u);
    // Values are trimmed on reading: " 2024-01-01 " loses its outer spaces.
    EXPECT_EQ(report.GetParameterValue(0), L"2024-01-01");
    EXPECT_EQ(report.GetParameterDescription(1), L"Вид");
    // The list is split at semicolons, its pieces trimmed and empty ones dropped, so "1;; 2 ;3"
    // gives three values. No connection is needed, as the list is written out in the template.
    EXPECT_EQ(report.GetAvailableValues(1, nullptr), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    EXPECT_TRUE(report.GetAvailableValues(0, nullptr).empty());
    // A parameter without a value is still listed, but reading its value throws until one is set,
    // as happens below. Index 3 is one past the last and throws as well.
    EXPECT_THROW(report.GetParameterValue(2), std::runtime_error);
    EXPECT_THROW(report.GetParameterName(3), std::runtime_error);
    report.SetParameterValueAt(2, L"5");
    EXPECT_EQ(report.GetParameterValue(2), L"5");
}

// A bare report element is enough to load: name and short name fall back to the template's path,
// and group, filter and order to fixed defaults. The refusals that follow use the same builder, so
// the final check shows that a failed load does not disturb the loaded template.
TEST_F(ReportTemplate, DefaultsAndRefusals)
{
    const std::wstring path = Write("b.xml", "<root><report/></root>");
    VXMLReportBuilder report(false);
    report.LoadTemplate(path);
    EXPECT_EQ(report.GetName(), path);
    EXPECT_EQ(report.GetShortName(), path);
    EXPECT_EQ(report.GetGroup(), L"Остальные");
    EXPECT_EQ(report.GetFilter(), L"main;station;repair;database");
    EXPECT_EQ(report.GetOrder(), 0);

    // Three different refusals: well-formed XML without a report element, XML that is not well
    // formed, and a path with no file.
    EXPECT_THROW(report.LoadTemplate(Write("c.xml", "<root><other/></root>")), VException);
    EXPECT_THROW(report.LoadTemplate(Write("d.xml", "<root><report>")), VException);
    EXPECT_THROW(report.LoadTemplate(StringToWString((folder / "missing.xml").string())), VException);
    // A template the system refuses to read (a folder named like it, as a damaged disk refuses a read) is told as
    // not read, and the loaded one stays.
    std::filesystem::create_directory(folder / "нечитаемый.xml");
    // Caught by hand because the message matters here: it tells an unreadable template from a
    // malformed one.
    try
    {
        report.LoadTemplate(StringToWString((folder / "нечитаемый.xml").string()));
        ADD_FAILURE() << "an unreadable template was loaded";
    }
    catch (const VSimpleException& error)
    {
        EXPECT_EQ(error.what(), L"Не удалось прочитать файл");
    }
    EXPECT_EQ(report.GetName(), path);
}

TEST(DelimitedString, NamesMapToValues)
{
    // Of the four pieces the empty one is skipped, and a name without an equals sign maps to an
    // empty value, which leaves three entries.
    const auto map = ParseDelimitedString(L"NAME=Название;;KM=Км;EMPTY");
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.at(L"NAME"), L"Название");
    EXPECT_EQ(map.at(L"KM"), L"Км");
    EXPECT_EQ(map.at(L"EMPTY"), L"");
}

namespace
{
class ReportBuild : public ReportTemplate
{
protected:
    void SetUp() override
    {
        ReportTemplate::SetUp();
        // The options are one shared instance, so the format is set before each test instead of
        // being inherited from whichever ran earlier.
        VBuildReportOptions::Instance().GetVar(L"REPORT_FILE_FORMAT").SetValue(L"HTML");
    }
    // A build without queries needs no connection.
    std::string Build(VXMLReportBuilder& report, VProgressInterface* progress = nullptr)
    {
        // The command passed here is the fallback that a build uses when the template's
        // open_command is empty.
        return report.BuildReport(Wide(folder), L"xdg-open", boost::make_shared<VIBDatabase>(), progress);
    }
    static std::wstring Wide(const std::filesystem::path& path) { return StringToWString(path.string()); }
    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

// Records what a build reports and asks it to stop once enough steps are counted. The default
// limit is high enough not to matter for templates of this size.
class CancellingProgress : public VProgressInterface
{
public:
    void SetRange(unsigned, unsigned) override {}
    void SetPosition(unsigned, unsigned) override {}
    void Step(unsigned) override { ++steps; }
    void SetMessage(unsigned, const std::wstring& text) override { message = text; }
    void SetTitle(const std::wstring&) override {}
    // Stays true once the limit is reached, so it does not matter how many steps pass between two
    // checks.
    bool IsCancelled() override { return steps >= cancelAfter; }
    void Update() override {}

    unsigned steps = 0;
    unsigned cancelAfter = 1000000;
    std::wstring message;
};
} // namespace

// Parameters of the caller, of the system and of the template, in their order and scopes.
TEST_F(ReportBuild, PlaceholdersAreFilledInTheirScopes)
{
    const std::wstring path = Write("p.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- prolog comment -->
<root><report name="Отчёт" short_name="R">
  <a caller="%Part_Number%" first="%TWICE%" unknown="%NOBODY%" name="%report_name%/%REPORT_SHORT_NAME%"/>
  <!-- inner comment -->
  <b>%LATE% %A%</b>
  <parameter name="A" value=" значение %B% "/>
  <parameter name="B" value="бэ"/>
  <c>%B%</c>
  <block><parameter name="LATE" value="поздно"/></block>
</report><d year="%YY%">%A%</d></root>)");
    VXMLReportBuilder report(false);
    report.LoadTemplate(path);
    // Names are matched without regard to case: this value fills %Part_Number%.
    report.SetParameterValue(L"PART_NUMBER", L"ПЧ-7");
    report.SetParameterValue(L"TWICE", L"first");
    // The second value has no effect. The first one has already replaced the placeholder, as the
    // expected first="first" shows.
    report.SetParameterValue(L"TWICE", L"second");
    const std::string text = Build(report);

    EXPECT_FALSE(Has(text, "comment")) << text;
    EXPECT_FALSE(Has(text, "<parameter")) << text;
    EXPECT_TRUE(Has(text, R"(caller="ПЧ-7" first="first" unknown="%NOBODY%" name="Отчёт/R")")) << text;
    // A, substituted first, brought %B% along; B then completed it. LATE is only seen inside its block.
    EXPECT_TRUE(Has(text, "<b>%LATE% значение бэ</b>")) << text;
    EXPECT_TRUE(Has(text, "<c>бэ</c>")) << text;
    // The system's year is filled in even outside the report element, while %A% stays there
    // because a template parameter reaches only its surrounding element. tm_year counts from 1900,
    // so 124 means 2024.
    EXPECT_TRUE(Has(text, "<d year=\"" + std::to_string(1900 + [] { std::time_t t = std::time(nullptr); std::tm l{}; localtime_r(&t, &l); return l.tm_year; }()) + "\">%A%</d>")) << text;
    EXPECT_TRUE(Has(text, "<?db_id ?>")) << text;
    // Neither the constructor argument nor a protect attribute asks for a signature here, so none
    // may appear.
    EXPECT_FALSE(Has(text, "<?cs")) << text;

    // The caller's parameters are consumed by the build.
    EXPECT_TRUE(Has(Build(report), "caller=\"%Part_Number%\""));
}

// The value and the list's names are compared trimmed and without case, and the first match wins:
// " Второй " meets ВТОРОЙ==2 before второй=3 and gives 2. The doubled equals sign is accepted like
// a single one.
TEST_F(ReportBuild, SubstitutionListsChooseTheValue)
{
    const std::wstring path = Write("s.xml", R"(<root><report>
  <parameter name="KIND" value=" Второй " subst_list="первый=1;;ВТОРОЙ==2;второй=3"/>
  <v>%KIND%</v>
</report></root>)");
    VXMLReportBuilder report(false);
    report.LoadTemplate(path);
    EXPECT_TRUE(Has(Build(report), "<v>2</v>"));
    report.SetParameterValueAt(0, L"третий");
    try
    {
        Build(report);
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        // rfind with position 0 tests only the start of the text, so whatever follows this
        // sentence in the message is left open.
        EXPECT_EQ(std::string(error.what()).rfind("Значение параметра KIND не найдено в списке подстановки.", 0), 0u);
    }

    EXPECT_EQ(ParseSubstitutionList(L"a=1;;b = 2 "),
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"a", L"1"}, {L"b", L"2"}}));
    // An entry needs exactly a name and a value: "b" has no value and "a=1=2" has one part too
    // many. The message quotes the whole list, not just the bad entry.
    for (const wchar_t* list : {L"a=1;b", L"a=1=2"})
    {
        SCOPED_TRACE(WStringToString(list));
        try
        {
            ParseSubstitutionList(list);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()).rfind("Ошибка разбора строки: " + WStringToString(list), 0), 0u);
        }
    }
}

// Output attributes are read after the build; empty elements go, and a service report element with them.
TEST_F(ReportBuild, OutputAttributesAndRemovalFollowTheBuiltDocument)
{
    // Most attributes hold placeholders, so they can be read only after substitution. The colon in
    // %NAME%:%SUB%.xml gives "a:b.xml", which becomes "a_b.xml" as a file name.
    const std::wstring path = Write("o.xml", R"(<root><report service="" out_file="%NAME%:%SUB%.xml" protect="%SIGN%"
  remove_empty="tr;table" ftp_password="%PASSWORD%" open_command=""/>
<table><tr> </tr><tr><td/></tr></table><p> </p><kept>x</kept></root>)");
    VXMLReportBuilder report(false);
    report.LoadTemplate(path);
    for (const auto& [name, value] : {std::pair{L"NAME", L"a"}, {L"SUB", L"b"}, {L"SIGN", L"1"}, {L"PASSWORD", L"секрет"}})
        report.SetParameterValue(name, value);
    // Capturing has to start before the build, as the check below looks for the password in the
    // lines the build logs.
    VLogCapture log;
    const std::string text = Build(report);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("секрет"), std::string::npos) << line;
    EXPECT_EQ(report.GetOutFile(), L"a_b.xml");
    EXPECT_EQ(report.GetFtpPassword(), L"секрет");
    // An empty open_command counts as not given, and the caller's command is used.
    EXPECT_EQ(report.GetOpenCommand(), L"xdg-open");
    EXPECT_EQ(report.GetOutFolder(), Wide(folder));
    EXPECT_FALSE(Has(text, "<report")) << text;
    // The row with a cell stays, so its table does; the paragraph is not among the names.
    EXPECT_TRUE(Has(text, "<table><tr><td/></tr></table><p> </p><kept>x</kept>")) << text;
    // The builder was created with false, so the signature comes from protect alone, which %SIGN%
    // filled with 1.
    EXPECT_TRUE(Has(text, "<?cs ")) << text;
    // Verified on a document parsed again from the text, so the signature must survive being
    // written out and read back.
    const VXmlDocument document = ReadXmlText(text);
    EXPECT_TRUE(VerifySignature(document.get()));
}

// HTML output replaces the extension and is written only after the transformation succeeded; the XML output is
// signed when the build signs; an out folder outside the report folder is refused.
TEST_F(ReportBuild, ReportFileIsHtmlOrXmlInTheReportFolder)
{
    // The report part sits in a foreign namespace because XSLT ignores such elements at the top
    // level, which lets one file be both template and stylesheet. %X% is left for the builder, but
    // %FOLDER% must be replaced before loading, since it stands where attributes belong and the
    // file would not parse with it.
    const std::string stylesheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:r="urn:r">
  <xsl:output method="html" encoding="UTF-8"/>
  <r:data><report name="Имя" %FOLDER%><parameter name="X" value="икс"/><v>%X%</v></report></r:data>
  <xsl:template match="/"><html><body><p><xsl:value-of select="//v"/></p></body></html></xsl:template>
</xsl:stylesheet>)";
    auto withFolder = [&](const std::string& attributes)
    {
        std::string text = stylesheet;
        text.replace(text.find("%FOLDER%"), 8, attributes);
        return text;
    };
    VXMLReportBuilder html(true);
    html.LoadTemplate(Write("h.xml", withFolder("out_file=\"out\"")));
    // With the last argument 1 the format option decides, here HTML, so "out" becomes "out.html".
    // The calls below pass 2 and get XML although the option is unchanged.
    EXPECT_EQ(html.BuildReportFile(Wide(folder), L"", boost::make_shared<VIBDatabase>(), nullptr, 1),
              Wide(folder / "out.html"));
    EXPECT_TRUE(Has(Read(folder / "out.html"), "<p>икс</p>")) << Read(folder / "out.html");
    // No file may be left under the name without the extension.
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));

    VXMLReportBuilder xml(true);
    std::filesystem::create_directories(folder / "sub");
    xml.LoadTemplate(Write("x.xml", withFolder("out_folder=\"sub\"")));
    xml.BuildReportFile(Wide(folder), L"", boost::make_shared<VIBDatabase>(), nullptr, 2);
    // The template gives no out_file, so the default name report.xml is used inside the named
    // subfolder.
    const VXmlDocument written = ReadXmlFile(Wide(folder / "sub" / "report.xml"));
    ASSERT_TRUE(written);
    EXPECT_TRUE(VerifySignature(written.get()));

    for (const std::string outside : {"out_folder=\"../elsewhere\"", "out_folder=\"/tmp\""})
    {
        SCOPED_TRACE(outside);
        VXMLReportBuilder escaping(false);
        escaping.LoadTemplate(Write("e.xml", withFolder(outside)));
        EXPECT_THROW(escaping.BuildReportFile(Wide(folder), L"", boost::make_shared<VIBDatabase>(), nullptr, 2),
                     std::runtime_error);
    }

    // A stylesheet part that does not compile is an error, and the earlier file stays as it was.
    const std::string before = Read(folder / "out.html");
    VXMLReportBuilder broken(true);
    std::string text = withFolder("out_file=\"out.xml\"");
    // The replaced text match="/" is 9 characters long. A lone bracket is no valid pattern, so the
    // XML still parses and only the stylesheet fails to compile.
    text.replace(text.find("match=\"/\""), 9, "match=\"[\"");
    broken.LoadTemplate(Write("b.xml", text));
    EXPECT_THROW(broken.BuildReportFile(Wide(folder), L"", boost::make_shared<VIBDatabase>(), nullptr, 1),
                 std::runtime_error);
    EXPECT_EQ(Read(folder / "out.html"), before);
}

// A value set by index becomes part of the loaded template and survives a build, unlike one set by
// name, which the next build uses up. Two builds in a row are needed to show this.
TEST_F(ReportBuild, ParameterValuesSetByTheGridHoldForLaterBuilds)
{
    VXMLReportBuilder report(false);
    report.LoadTemplate(Write("g.xml", R"(<root><report><parameter name="P" value="1" extra="e"/><v>%P%</v></report></root>)"));
    report.SetParameterValueAt(0, L"2");
    EXPECT_TRUE(Has(Build(report), "<v>2</v>"));
    EXPECT_TRUE(Has(Build(report), "<v>2</v>"));
    EXPECT_EQ(report.GetParameterValue(0), L"2");
    // Without a description attribute the parameter's name takes its place.
    EXPECT_EQ(report.GetParameterDescription(0), L"P");
}

// The build has to look at the progress while it works: after the third step IsCancelled turns
// true, and the build ends with an exception instead of a partial document. VUserException sets
// the user's choice apart from an error.
TEST_F(ReportBuild, CancelInTheProgressWindowEndsTheBuild)
{
    VXMLReportBuilder report(false);
    report.LoadTemplate(Write("c.xml", R"(<root><report name="Долгий"><a/><b/><c/></report></root>)"));
    CancellingProgress progress;
    progress.cancelAfter = 3;
    try
    {
        Build(report, &progress);
        ADD_FAILURE() << "no cancel";
    }
    catch (const VUserException& cancel)
    {
        EXPECT_EQ(cancel.what(), L"Построение ведомости прервано пользователем");
    }
    EXPECT_EQ(progress.message, L"Долгий");
}

// The export preview's stylesheet: a file of the template's name in the program's xsl folder, else the template
// file itself, unbuilt.
TEST_F(ReportBuild, PreviewStylesheetComesFromTheXslFolderElseTheTemplate)
{
    // The xsl folder is the program's own and not the scratch folder, so the process id keeps test
    // runs at the same time from using each other's file.
    const std::string name = "preview-" + std::to_string(getpid());
    const std::string text = "<root><report name=\"%X%\"/></root>";
    VXMLReportBuilder report(false);
    report.LoadTemplate(Write((name + ".xml").c_str(), text));
    // %X% comes back unfilled, which shows that the template's text is returned as stored.
    EXPECT_EQ(report.LoadStylesheetText(), text);

    const std::filesystem::path xslFolder(platform::ToPath(VDirectory::Instance().GetXslDir().GetFullName()));
    // True only if the folder was not there before; the test then removes it again and otherwise
    // leaves it in place.
    const bool made = std::filesystem::create_directories(xslFolder);
    std::ofstream(xslFolder / (name + ".xsl"), std::ios::binary) << "<xsl/>";
    // Read into a variable first, so the file is removed before the result is judged.
    const std::string stylesheet = report.LoadStylesheetText();
    std::filesystem::remove(xslFolder / (name + ".xsl"));
    if (made)
        std::filesystem::remove(xslFolder);
    EXPECT_EQ(stylesheet, "<xsl/>");
}

// A placeholder in an attribute of a namespace is replaced in that attribute, which keeps its prefix.
TEST_F(ReportBuild, PlaceholdersInPrefixedAttributesStayInTheirNamespace)
{
    // href and lang have a prefix and title has none. Setting a value by its local name alone
    // would add a plain attribute beside the prefixed one, so the whole element is compared.
    VXMLReportBuilder report(false);
    report.LoadTemplate(Write("ns.xml", R"(<root xmlns:xlink="http://www.w3.org/1999/xlink"><report name="Схема">
  <parameter name="PICTURE" value="схема.png"/><parameter name="LANG" value="ru"/>
  <image xlink:href="%PICTURE%" xml:lang="%LANG%" title="%LANG%"/>
</report></root>)"));
    const std::string built = Build(report);
    EXPECT_TRUE(Has(built, R"(<image xlink:href="схема.png" xml:lang="ru" title="ru"/>)")) << built;
}

// The export preview shows the page of a stylesheet that writes windows-1251 as UTF-8 text.
TEST_F(ReportBuild, PreviewIsUtf8WhateverTheStylesheetWrites)
{
    VXMLReportBuilder report(false);
    report.LoadTemplate(
        Write("cp1251.xml", R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="windows-1251"/>
  <r:data xmlns:r="urn:test"><report name="Ведомость"/></r:data>
  <xsl:template match="/"><p>Ведомость: <xsl:value-of select="//report/@name"/></p></xsl:template>
</xsl:stylesheet>)"));
    // The letters must arrive as UTF-8 although the stylesheet declares windows-1251. The first
    // word comes from the stylesheet and the second from the report's name, so both sources are
    // covered.
    EXPECT_EQ(report.PreviewHtml(Build(report)), "<p>Ведомость: Ведомость</p>\n");
}
