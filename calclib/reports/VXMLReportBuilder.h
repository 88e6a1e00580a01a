#pragma once

// One report template and the report documents built from it. The template is an XML file that carries the
// description of a report (its "report" element with name and output attributes, its parameters, the queries
// and charts that fill it) and the XSLT stylesheet that renders the filled report as HTML.
//
// A build substitutes the caller's, the system's and the template's parameters (%NAME%, without regard to case),
// replaces every query element by one copy of its row template per result row and every chart element by its
// picture, removes comments and parameter elements, records the database identifier and, when the report is
// protected, signs the document (ReportDocument.h).
//
// Values that reach the "sql" attribute of a query or a graph enter the statement as SQL string literals: a
// placeholder that stands inside a quoted literal gets the value with its quotes doubled, any other placeholder
// the value quoted. Only SQL fragments that the program itself makes (SetSqlFragment) and the texts of a
// parameter's substitution list, which the template itself holds, enter as they stand.
// Every query of a build runs in one read-only transaction of the builder's own.

#include "calclib/reports/ReportDocument.h"
#include "calclib/reports/VReportPictures.h"

#include <boost/shared_ptr.hpp>

#include <locale>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class VIBDatabase;
class VIBDataHandlerParameter;
class VPreview;
class VProgressInterface;
struct VIBTransaction;

class VXMLReportBuilder
{
public:
    // protect: built reports are signed unless the template's "protect" attribute says otherwise.
    explicit VXMLReportBuilder(bool protect);
    ~VXMLReportBuilder();
    VXMLReportBuilder(const VXMLReportBuilder&) = delete;
    VXMLReportBuilder& operator=(const VXMLReportBuilder&) = delete;

    // Reads the template; a VException "Ошибка загрузки XML: <path>" when the file is not XML,
    // "Файл не является шаблоном ведомости: <path>" when it holds no "report" element.
    void LoadTemplate(const std::wstring& path);

    const std::wstring& GetName() const { return name; }
    const std::wstring& GetShortName() const { return shortName; }
    const std::wstring& GetGroup() const { return group; }
    const std::wstring& GetFilter() const { return filter; }
    int GetOrder() const { return order; }
    const std::wstring& GetVersion() const { return version; }
    const std::wstring& GetTemplatePath() const { return templatePath; }
    // Whether builds sign: the constructor's choice until a build reads the template's "protect".
    bool IsProtected() const { return protect; }

    // The elements named exactly "parameter", in document order; indexes from 0, std::runtime_error
    // "Out of bounds <file>:<line>" outside them.
    size_t GetParameterCount() const { return parameters.size(); }
    // std::runtime_error "Неправильно составлен шаблон. Не указано имя параметра" without a name.
    std::wstring GetParameterName(size_t index) const;
    // The description, else the name.
    std::wstring GetParameterDescription(size_t index) const;
    // std::runtime_error "Неправильно составлен шаблон. Не указано значение параметра" without a value.
    std::wstring GetParameterValue(size_t index) const;
    // Changes the template's value for every later build; the file is not written.
    void SetParameterValueAt(size_t index, const std::wstring& value);
    // The rows of avail_query (one column, read in a read-only transaction of its own), else avail_list split at
    // ";"; empty without either.
    std::vector<std::wstring> GetAvailableValues(size_t index, const boost::shared_ptr<VIBDatabase>& database) const;

    // The caller's parameters of the next build, substituted before everything else; a name entered twice keeps
    // its first value. A value enters SQL as a literal; a fragment (a condition the program made from ids)
    // enters it as it stands.
    void SetParameterValue(const std::wstring& name, const std::wstring& value);
    void SetSqlFragment(const std::wstring& name, const std::wstring& fragment);

    void SetPreview(const boost::shared_ptr<VPreview>& sink) { preview = sink; }
    void ClearPreview() { preview.reset(); }
    // Embedded charts as bare Base64 without the "data:" prefix (the exports).
    void SetBareChartData(bool bare) { pictures.SetBareChartData(bare); }
    // The program's drawing of charts (the graph library's RenderReportChart).
    void SetChartRenderer(VReportChartRenderer renderer) { pictures.SetChartRenderer(std::move(renderer)); }

    // Builds the report document and returns it as UTF-8 XML. Errors are runtime errors with the source place;
    // a cancel in the progress window or the preview is VUserException "Построение ведомости прервано
    // пользователем". The template itself is never changed by a build.
    std::string BuildReport(const std::wstring& defaultFolder, const std::wstring& defaultCommand,
                            const boost::shared_ptr<VIBDatabase>& database, VProgressInterface* progress);
    // Builds and writes the output file at GetOutFolder()/GetOutFile(): with format mode 1 and the report option
    // REPORT_FILE_FORMAT "HTML" the document's HTML by its own stylesheet (extension "html"), else the XML.
    // The file is replaced only after the whole output is made; "Не удалось открыть файл (<path>)" when it
    // cannot be written. Returns the path written.
    std::wstring BuildReportFile(const std::wstring& defaultFolder, const std::wstring& defaultCommand,
                                 const boost::shared_ptr<VIBDatabase>& database, VProgressInterface* progress,
                                 int formatMode);
    // The stylesheet of the export preview: the file of the template's name with extension "xsl" in the
    // program's xsl folder, else the template file itself; its path and its text.
    std::wstring GetStylesheetPath() const;
    std::string LoadStylesheetText() const;
    // The export preview: the built document's HTML by that stylesheet, which reads files only in its own
    // folder, as UTF-8 whatever encoding its xsl:output names.
    std::string PreviewHtml(const std::string& document) const;

    // Meant for after a build. The out folder is the template's out_folder, taken inside the default folder of
    // the last build (a relative one below it); a folder outside it is refused by the build.
    const std::wstring& GetOutFile() const { return outFile; }
    std::wstring GetOutFolder() const;
    std::wstring GetOpenCommand() const;
    const std::wstring& GetHttpAddress() const { return httpAddress; }
    const std::wstring& GetFtpAddress() const { return ftpAddress; }
    const std::wstring& GetFtpDirectory() const { return ftpDirectory; }
    const std::wstring& GetFtpUser() const { return ftpUser; }
    const std::wstring& GetFtpPassword() const { return ftpPassword; }

private:
    struct VSubstitution
    {
        std::wstring value;
        bool fragment = false;
    };
    class VBuild;

    xmlNode* ParameterAt(size_t index) const;
    void ReadOutputAttributes(xmlDoc* document);

    // Kept across builds.
    bool protect;
    bool removeEmpty = false;
    std::set<std::wstring> removeNames;
    VReportPictures pictures;
    bool previewOn = true;
    std::locale valueLocale;
    std::locale systemLocale;
    bool percentHash = false;
    VXmlDocument templateDocument;
    std::vector<xmlNode*> parameters;
    std::map<std::wstring, VSubstitution> callerParameters;
    boost::shared_ptr<VPreview> preview;

    std::wstring templatePath;
    std::wstring name;
    std::wstring shortName;
    std::wstring group;
    std::wstring filter;
    std::wstring version = L"1";
    int order = 0;
    std::wstring outFile = L"report.xml";
    std::wstring templateOutFolder;
    std::wstring defaultOutFolder;
    std::wstring templateOpenCommand;
    std::wstring defaultOpenCommand;
    std::wstring httpAddress;
    std::wstring ftpAddress;
    std::wstring ftpDirectory;
    std::wstring ftpUser;
    std::wstring ftpPassword;
};

// "name=value;name=value" as a map from names to values; empty entries are skipped, an entry without "="
// gives an empty value.
std::map<std::wstring, std::wstring> ParseDelimitedString(const std::wstring& text);

// A substitution list "key=text;key=text": empty entries skipped, runs of "=" one separator, both parts trimmed;
// an entry that is not one key and one text is std::runtime_error "Ошибка разбора строки: <list>".
std::vector<std::pair<std::wstring, std::wstring>> ParseSubstitutionList(const std::wstring& text);
