/*
 * Builds a report document from an XML template and the data of a database. A loaded template
 * stays in memory; each build works on a deep copy, fills the %name% placeholders from the caller
 * and the system, then walks the tree, where parameter, query and chart elements are replaced by
 * what they produce. The attributes of the report element that decide the output (file, folder,
 * signing, removal of empty elements) are read after that walk, since placeholders may stand in
 * them too. A template is loaded first, the caller's values are given next, and one build uses
 * them up.
 */
#include "calclib/reports/VXMLReportBuilder.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/PlatformLocale.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/profiler/Profiler.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/version/ProgramVersion.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/reports/VPreview.h"
#include "dblib/dbfunc/DbFunctions.h"
#include "dblib/dblib/VIBBlobData.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <boost/format.hpp>

#include <cwctype>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>

namespace
{
// Told both for a cancel in the progress window and for a preview the user turns down.
const wchar_t* const Cancelled = L"Построение ведомости прервано пользователем";

const wchar_t* const DefaultCss =
    L"table { border-collapse: collapse; } tr    { font-size:10pt; } @media screen { tr.a   { background-color: "
    L"#deb887; color: black; } tr.b   { background-color: #FFCC99; color: black; } tr.c   { background-color: "
    L"#FFE4E1; color: black; } tr.d   { background-color: #FFDAB9; color: black; } td.b   { background-color: "
    L"#FFCC99; color: black; } td.c   { background-color: #FFE4E1; color: black; } a:link    { color: blue; } "
    L"a:visited { color: blue; } a:hover   { color: red; } }  @media print {}";

// The screen rules of DefaultCss, with printing added: A4 landscape, and each picture on a new
// page at no more than 80% of its size.
const wchar_t* const PrintLandscapeCss =
    L"table  { border-collapse: collapse; } tr     { font-size:10pt; } @media screen { tr.a   { background-color: "
    L"#deb887; color: black; } tr.b   { background-color: #FFCC99; color: black; } tr.c   { background-color: "
    L"#FFE4E1; color: black; } tr.d   { background-color: #FFDAB9; color: black; } td.b   { background-color: "
    L"#FFCC99; color: black; } td.c   { background-color: #FFE4E1; color: black; } a:link    { color: blue; } "
    L"a:visited { color: blue; } a:hover   { color: red; } } @media print { @page  { size: A4 landscape; } img { "
    L"padding: 0; display: block; margin: 0 auto; max-height: 80%; max-width: 80%; page-break-before: always; } }";

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

std::wstring Wide(const xmlChar* text)
{
    return text == nullptr ? std::wstring() : Utf8ToWString(reinterpret_cast<const char*>(text));
}

std::string Narrow(const std::wstring& text)
{
    return WStringToUtf8(text);
}

// Works character by character, so the length does not change; Replace relies on that to use
// positions of the lowered text in the original.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
    return text;
}

bool IsElement(const xmlNode* node)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE;
}

bool NameIs(const xmlNode* node, const char* name)
{
    return IsElement(node) && xmlStrcmp(node->name, X(name)) == 0;
}

bool NameIsAnyCase(const xmlNode* node, const char* name)
{
    return IsElement(node) && xmlStrcasecmp(node->name, X(name)) == 0;
}

// An attribute's value, and whether the element has it.
bool Attribute(const xmlNode* node, const char* attribute, std::wstring& value)
{
    // When the attribute is missing, value is left as it was; ReadOutputAttributes uses this to
    // keep a setting the report element does not name.
    xmlChar* text = xmlGetProp(node, X(attribute));
    if (text == nullptr)
        return false;
    value = Wide(text);
    xmlFree(text);
    return true;
}

// An attribute that is present but empty gives the empty text, not the fallback.
std::wstring AttributeOr(const xmlNode* node, const char* attribute, const std::wstring& fallback)
{
    std::wstring value;
    return Attribute(node, attribute, value) ? value : fallback;
}

// A node not yet in a document's tree.
struct VXmlNodeFree
{
    // Owns a copied node until release() hands it to xmlAddChild, so an exception between copying
    // and inserting leaks nothing.
    void operator()(xmlNode* node) const { xmlFreeNode(node); }
};
using VXmlNode = std::unique_ptr<xmlNode, VXmlNodeFree>;

void Destroy(xmlNode* node)
{
    // xmlFreeNode does not detach the node; without the unlink the parent and the siblings would
    // keep pointing at freed memory. The children are freed with it.
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

// Depth first in document order, so the report element may lie at any depth and the first one
// found counts.
xmlNode* FindReport(xmlNode* node)
{
    for (; node != nullptr; node = node->next)
    {
        if (NameIs(node, "report"))
            return node;
        if (xmlNode* found = FindReport(node->children))
            return found;
    }
    return nullptr;
}

// Collects pointers into the tree, in document order; they are valid as long as the document that
// owns them.
void CollectParameters(xmlNode* node, std::vector<xmlNode*>& found)
{
    for (; node != nullptr; node = node->next)
    {
        if (NameIs(node, "parameter"))
            found.push_back(node);
        CollectParameters(node->children, found);
    }
}

void RemoveComments(xmlNode* node)
{
    while (node != nullptr)
    {
        // Taken before the node may be freed.
        xmlNode* next = node->next;
        if (node->type == XML_COMMENT_NODE)
            Destroy(node);
        else
            RemoveComments(node->children);
        node = next;
    }
}

// Whether the text so far leaves a single-quoted SQL literal open; a doubled quote inside one toggles twice.
bool InsideLiteral(const std::wstring& text)
{
    // "N = '" holds one quote and is open; "N = 'a'" holds two and is closed.
    size_t quotes = 0;
    for (const wchar_t c : text)
        quotes += c == L'\'';
    return quotes % 2 == 1;
}

// a'b becomes a''b, which SQL reads back as a'b inside a literal.
std::wstring DoubledQuotes(const std::wstring& value)
{
    std::wstring text;
    for (const wchar_t c : value)
    {
        text += c;
        if (c == L'\'')
            text += c;
    }
    return text;
}

// Every %name% of the text (name compared without regard to case) replaced once by the value; in an SQL text a
// value enters as a literal.
std::wstring Replace(const std::wstring& text, const std::wstring& lowerName, const std::wstring& value, bool sql)
{
    // The name has to come lowered already. The search runs over the original text and continues
    // after each placeholder, so an inserted value is not searched again and a value holding its
    // own placeholder cannot loop.
    const std::wstring placeholder = L"%" + lowerName + L"%";
    const std::wstring lowerText = Lower(text);
    std::wstring result;
    size_t from = 0;
    for (size_t at = lowerText.find(placeholder); at != std::wstring::npos; at = lowerText.find(placeholder, from))
    {
        result.append(text, from, at - from);
        // With the value 5, "N = %id%" becomes "N = '5'", while "LIKE '%id%%'" becomes "LIKE '5%'"
        // because the literal is already open. The test looks at the result so far; values
        // inserted earlier do not upset it, as their quotes are doubled.
        if (!sql)
            result += value;
        else if (InsideLiteral(result))
            result += DoubledQuotes(value);
        else
            result += L"'" + DoubledQuotes(value) + L"'";
        from = at + placeholder.size();
    }
    // A placeholder is never shorter than its two percent signs, so 0 here means that none was
    // found.
    if (from == 0)
        return text;
    result.append(text, from, std::wstring::npos);
    return result;
}

bool IsSqlAttribute(const xmlAttr* attribute)
{
    return xmlStrcasecmp(attribute->name, X("sql")) == 0;
}

// Covers attributes, text and processing instructions of the whole subtree; other nodes, such as
// CDATA sections, keep their content. Because it goes down into nested queries, a value of an
// outer row reaches the SQL of an inner one.
void SubstituteIn(xmlNode* node, const std::wstring& lowerName, const std::wstring& value, bool fragment)
{
    if (IsElement(node))
        for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        {
            xmlChar* current = xmlNodeListGetString(node->doc, attribute->children, 1);
            const std::wstring text = Wide(current);
            xmlFree(current);
            // Quoting applies to sql attributes alone; a fragment is SQL itself and goes in as it
            // is.
            const std::wstring changed = Replace(text, lowerName, value, !fragment && IsSqlAttribute(attribute));
            if (changed != text)
                xmlSetNsProp(node, attribute->ns, attribute->name, X(Narrow(changed).c_str()));
        }
    else if (node->type == XML_TEXT_NODE || node->type == XML_PI_NODE)
    {
        const std::wstring text = Wide(node->content);
        const std::wstring changed = Replace(text, lowerName, value, false);
        // For these node kinds libxml2 stores the string raw, and markup characters in text are
        // escaped when the document is written.
        if (changed != text)
            xmlNodeSetContent(node, X(Narrow(changed).c_str()));
    }
    for (xmlNode* child = node->children; child != nullptr; child = child->next)
        SubstituteIn(child, lowerName, value, fragment);
}

void Substitute(xmlNode* node, const std::wstring& name, const std::wstring& value, bool fragment = false)
{
    SubstituteIn(node, Lower(name), value, fragment);
}

void SubstituteDocument(xmlDoc* document, const std::wstring& name, const std::wstring& value, bool fragment)
{
    // Walks the top level too, so processing instructions beside the root are filled as well.
    for (xmlNode* node = document->children; node != nullptr; node = node->next)
        Substitute(node, name, value, fragment);
}

// An element, a CDATA section or a processing instruction counts as content, whatever it holds.
bool IsWhitespaceOnly(const xmlNode* node)
{
    if (node->type != XML_TEXT_NODE)
        return false;
    for (const xmlChar* c = node->content; c != nullptr && *c != 0; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
            return false;
    return true;
}

void RemoveEmpty(xmlNode* element, const std::set<std::wstring>& names)
{
    for (xmlNode* child = element->children; child != nullptr;)
    {
        xmlNode* next = child->next;
        if (IsElement(child))
        {
            // Children first, so that an element emptied by the removal goes as well: below the
            // root, <a><b> </b></a> disappears completely. With names holding just "b", b goes and
            // a stays. The element passed in is kept.
            RemoveEmpty(child, names);
            bool empty = true;
            for (const xmlNode* inner = child->children; inner != nullptr && empty; inner = inner->next)
                empty = IsWhitespaceOnly(inner);
            // Attributes are not looked at: an element that has them but no content is empty. The
            // names are compared with regard to case.
            if (empty && (names.empty() || names.count(Wide(child->name)) > 0))
                Destroy(child);
        }
        child = next;
    }
}

// "a; b;;" gives "a" and "b": items are trimmed and blank ones dropped.
std::vector<std::wstring> SplitList(const std::wstring& text)
{
    std::vector<std::wstring> items;
    std::wstringstream list(text);
    for (std::wstring item; std::getline(list, item, L';');)
        if (!Trim(item).empty())
            items.push_back(Trim(item));
    return items;
}

std::wstring FolderText(const VFileName& folder)
{
    return folder.GetFullName();
}

std::wstring PostfixText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The local clock time is counted as if it were UTC. At UTC+3 the number is 10800 greater than
    // the real time stamp, so the postfix follows the clock on the wall.
    local.tm_isdst = 0;
    return ToBase36String(static_cast<std::int64_t>(timegm(&local)));
}

// "a/b:c.xml" becomes "a_b_c.xml": the separators go too, so an out_file cannot name a folder.
std::wstring SanitizedFileName(std::wstring name)
{
    for (wchar_t& c : name)
        if (std::wstring(L":*?\"<>|/\\").find(c) != std::wstring::npos)
            c = L'_';
    return name;
}

std::filesystem::path NativePath(const std::wstring& path)
{
    // Templates may write folders with backslashes; both kinds of separator are accepted.
    std::wstring text = path;
    for (wchar_t& c : text)
        if (c == L'\\')
            c = L'/';
    return platform::ToPath(text);
}

// The folder inside the default folder: a relative folder below it, an absolute one only when it lies in it.
std::filesystem::path ConfinedFolder(const std::wstring& defaultFolder, const std::wstring& folder)
{
    // Works on the text of the paths, so the folder need not exist yet. With the base /r, "a/../b"
    // gives /r/b; "../x" gives /x, whose relative path starts with ".." and is refused; the
    // absolute "/r/a" replaces the base in the join and passes, as it lies below it.
    const std::filesystem::path base = std::filesystem::absolute(NativePath(defaultFolder)).lexically_normal();
    if (folder.empty())
        return base;
    const std::filesystem::path wanted = (base / NativePath(folder)).lexically_normal();
    const std::filesystem::path inside = wanted.lexically_relative(base);
    if (inside.empty() || *inside.begin() == "..")
        LOCATION_ERROR(L"Папка вывода ведомости вне папки ведомостей: " + folder);
    return wanted;
}

} // namespace

// The state of one build: the work document, the read-only transaction of its queries, the picture counter.
class VXMLReportBuilder::VBuild
{
public:
    // The deep copy leaves the loaded template untouched, so it can be built again and the
    // builder's parameter pointers stay valid. The picture counter starts anew with each build.
    VBuild(VXMLReportBuilder& builder, const boost::shared_ptr<VIBDatabase>& database, VProgressInterface* progress)
        : builder(builder), database(database), progress(progress),
          document(xmlCopyDoc(builder.templateDocument.get(), 1))
    {
        if (!document)
            BAD_ALLOCATION_ERROR;
        builder.pictures.ResetCounter();
    }
    VBuild(const VBuild&) = delete;
    VBuild& operator=(const VBuild&) = delete;

    xmlDoc* Document() const { return document.get(); }

    // Parameter, query and chart elements are freed by their handlers, so the pointer must not be
    // used after the call for one of them.
    void ProcessNode(xmlNode* node)
    {
        CheckCancel();
        if (NameIsAnyCase(node, "parameter"))
            ReadParameter(node);
        else if (NameIsAnyCase(node, "chart"))
            BuildChart(node);
        else if (NameIsAnyCase(node, "query"))
            RunQuery(node);
        else
        {
            // Parameters go first, so that one written after a query still reaches the SQL of that
            // query.
            ProcessChildren(node, true);
            ProcessChildren(node, false);
        }
    }

private:
    // Started by the first query or chart, so that a template without them needs no connection.
    const std::shared_ptr<VIBTransaction>& Transaction()
    {
        // The guard is set after the start has succeeded, so a failed start leaves nothing to end.
        // Later calls find the handle set and share the one transaction.
        if (transaction->handle == 0)
        {
            transactionScope.reset();
            database->StartReadOnlyTransaction(*transaction);
            transactionScope.emplace(*database, *transaction);
        }
        return transaction;
    }

    void CheckCancel()
    {
        // Without a progress window a build cannot be cancelled. A cancel leaves by exception, and
        // the transaction ends as the build is destroyed.
        if (progress == nullptr)
            return;
        if (progress->IsCancelled())
            throw VUserException(Cancelled);
        progress->Step(0);
    }

    void ProcessChildren(xmlNode* node, bool parameters)
    {
        for (xmlNode* child = node->children; child != nullptr;)
        {
            // Taken first because ProcessNode may free the child. Rows that a query appends behind
            // this sibling are met again by the loop, already expanded.
            xmlNode* next = child->next;
            if (IsElement(child) && NameIsAnyCase(child, "parameter") == parameters)
                ProcessNode(child);
            child = next;
        }
    }

    void ReadParameter(xmlNode* element)
    {
        std::wstring name;
        std::wstring value;
        // An element that lacks its name or its value substitutes nothing and is merely removed.
        if (Attribute(element, "name", name) && Attribute(element, "value", value))
        {
            value = Trim(value);
            // A text of the substitution list is the template's own: it may be SQL, the value chosen is not.
            std::wstring list;
            const bool listed = Attribute(element, "subst_list", list);
            if (listed)
                value = LookUp(list, name, value);
            // The value goes into the whole level, earlier siblings included, and into the
            // parameters still to come: after a = 1, a later value="%a%2" is read as 12.
            for (xmlNode* sibling = element->parent->children; sibling != nullptr; sibling = sibling->next)
                if (IsElement(sibling))
                    Substitute(sibling, name, value, listed);
            ApplySwitch(Lower(name), value);
        }
        Destroy(element);
    }

    // Keys are compared without regard to case and the first match wins. A value that is not in
    // the list ends the build.
    static std::wstring LookUp(const std::wstring& list, const std::wstring& name, const std::wstring& value)
    {
        for (const auto& [key, text] : ParseSubstitutionList(list))
            if (Lower(key) == Lower(value))
                return text;
        LOCATION_ERROR(boost::str(boost::wformat(L"Значение параметра %1% не найдено в списке подстановки.") % name));
    }

    // Some parameters also set up the builder itself; the name has to come in lower case. The two
    // locale switches have opposite defaults: a word other than "да" or "нет" gives system dates
    // and classic numbers. Each replaces one category of the locale and leaves the other alone.
    void ApplySwitch(const std::wstring& name, const std::wstring& value)
    {
        if (name == L"embed_pictures")
            builder.pictures.SetEmbed(value == L"Да");
        else if (name == L"preview")
            builder.previewOn = value == L"Да";
        else if (name == L"system_date_time_format")
            builder.valueLocale = std::locale(builder.valueLocale,
                                              Lower(value) == L"нет" ? std::locale::classic() : builder.systemLocale,
                                              std::locale::time);
        else if (name == L"system_floating_point_format")
            builder.valueLocale = std::locale(builder.valueLocale,
                                              Lower(value) == L"да" ? builder.systemLocale : std::locale::classic(),
                                              std::locale::numeric);
    }

    void RunQuery(xmlNode* element)
    {
        const std::wstring columns = AttributeOr(element, "preview", L"");
        const std::wstring title = AttributeOr(element, "preview_title", L"Предварительный просмотр");
        std::wstring doPreview;
        // The switch is kept in the builder, so it also holds for the queries that follow.
        if (Attribute(element, "do_preview", doPreview))
            builder.previewOn = doPreview == L"Да";
        std::wstring sql;
        if (!Attribute(element, "sql", sql))
            LOCATION_ERROR(L"Неправильно составлен шаблон. Атрибут sql обязателен");
        VIBDataHandlerParameter result;
        database->SelectReadOnly(*Transaction(), sql, {}, result);
        if (element->parent != nullptr)
        {
            std::vector<bool> selection;
            // Shown only when the query names its preview columns, a preview is set and switched
            // on, and there are rows. Otherwise the selection stays empty, which below means all
            // rows.
            if (!columns.empty() && builder.preview && builder.previewOn && result.GetRowCount() > 0)
            {
                if (!builder.preview->ShowPreview(title, result, columns))
                    throw VUserException(Cancelled);
                selection = builder.preview->GetSelectedRows();
            }
            // The copies of all rows are made before the first of them is processed, and each is
            // owned here until it enters the tree.
            std::vector<VXmlNode> copies;
            for (size_t row = 0; row < result.GetRowCount(); ++row)
            {
                if (row % 10 == 0)
                    CheckCancel();
                // A row the selection does not reach counts as not chosen: {true, false} for three
                // rows keeps row 0 alone.
                if (!selection.empty() && builder.previewOn && (row >= selection.size() || !selection[row]))
                    continue;
                // The element children are repeated for each row, in order; text between them is
                // not copied.
                for (xmlNode* child = element->children; child != nullptr; child = child->next)
                    if (IsElement(child))
                        copies.push_back(RowCopy(child, result, row));
            }
            // A copy joins the tree before it is processed, because nested queries and parameters
            // work through their parent. xmlAddChild puts it at the end of the parent, so the rows
            // follow everything that stands after the query element.
            for (VXmlNode& copy : copies)
                ProcessNode(xmlAddChild(element->parent, copy.release()));
        }
        Destroy(element);
    }

    // Fills one copy of a row element: %column% takes the field's text and, for a BLOB, the
    // reference to its stored content.
    VXmlNode RowCopy(xmlNode* rowTemplate, const VIBDataHandlerParameter& result, size_t row)
    {
        VXmlNode copy(xmlDocCopyNode(rowTemplate, document.get(), 1));
        if (!copy)
            BAD_ALLOCATION_ERROR;
        for (size_t column = 0; column < result.GetColumnCount(); ++column)
        {
            const VIBField& field = result.GetField(row, column);
            const std::wstring name = field.GetName();
            // The lowest bit of the type only marks a nullable column; without the mask a nullable
            // BLOB would be treated as plain text.
            if ((field.GetType() & ~1) == SQL_BLOB)
                Substitute(copy.get(), name, BlobReference(result, row, field));
            else
            {
                Substitute(copy.get(), name, field.GetText(builder.valueLocale));
                // %#column% writes the value in the user's system locale whatever the switches
                // say. The second pass over the copy is made only for a template that uses the
                // form.
                if (builder.percentHash)
                    Substitute(copy.get(), L"#" + name, field.GetText(builder.systemLocale));
            }
        }
        return copy;
    }

    std::wstring BlobReference(const VIBDataHandlerParameter& result, size_t row, const VIBField& field)
    {
        if (field.IsNull())
            return std::wstring();
        VIBBlobData data;
        // The field holds the id of the BLOB, not its bytes, so the content is read separately, in
        // the transaction of the query.
        database->ReadBlob(*Transaction(), *reinterpret_cast<const ISC_QUAD*>(field.Entry().sqldata), data);
        const std::string bytes = data.length == 0 ? std::string()
                                                   : std::string(reinterpret_cast<const char*>(data.data.get()),
                                                                 static_cast<size_t>(data.length));
        // A column mime_type in the same row decides the extension; without it the content is
        // stored as "blb".
        const std::wstring extension =
            result.HasColumn(L"mime_type")
                ? MimeTypeToExtension(result.GetField(row, L"mime_type").GetText(std::locale::classic()))
                : std::wstring(L"blb");
        return builder.pictures.BlobReference(bytes, extension, OutFolder());
    }

    void BuildChart(xmlNode* element)
    {
        const std::wstring mimeType =
            ChartMimeType(VBuildReportOptions::Instance().GetVar(L"CHART_IMAGE_FORMAT").GetValue());
        // A chart without picture bytes adds nothing to the report; its element is still removed.
        const VChartPicture picture =
            builder.pictures.BuildChart(*element, mimeType, OutFolder(), database, Transaction());
        // The graph children describe the chart; the other children are its picture template.
        if (element->parent != nullptr && !picture.bytes.empty())
            for (xmlNode* child = element->children; child != nullptr; child = child->next)
            {
                if (NameIsAnyCase(child, "graph"))
                    continue;
                VXmlNode copy(xmlDocCopyNode(child, document.get(), 1));
                if (!copy)
                    BAD_ALLOCATION_ERROR;
                // The picture template refers to the finished chart as %chart%.
                Substitute(copy.get(), L"chart", picture.reference);
                ProcessNode(xmlAddChild(element->parent, copy.release()));
            }
        Destroy(element);
    }

    // Raises when the template's folder lies outside the default one, so no picture is stored
    // there.
    std::wstring OutFolder() const
    {
        return StringToWString(ConfinedFolder(builder.defaultOutFolder, builder.templateOutFolder).string());
    }

    VXMLReportBuilder& builder;
    boost::shared_ptr<VIBDatabase> database;
    // Declared before the guard, which is therefore destroyed first, while the transaction and the
    // database it needs still exist.
    std::shared_ptr<VIBTransaction> transaction = std::make_shared<VIBTransaction>();
    // The queries changed nothing: the transaction is only ended, by the scope.
    std::optional<VIBTransactionGuard> transactionScope;
    VProgressInterface* progress;
    VXmlDocument document;
};

VXMLReportBuilder::VXMLReportBuilder(bool protect)
    : protect(protect), systemLocale(platform::UserLocale())
{
    // The user's locale except for numbers: 1.5 keeps its point even where the system writes a
    // comma. The template's switches can change this.
    valueLocale = std::locale(systemLocale, std::locale::classic(), std::locale::numeric);
}

VXMLReportBuilder::~VXMLReportBuilder() = default;

void VXMLReportBuilder::LoadTemplate(const std::wstring& path)
{
    // Read before anything of the loaded template is replaced: a template the system refuses to read is told, and
    // never taken for one without "%#"; a missing one is told as no XML.
    const std::optional<std::string> text = ReadWholeFileIfAny(platform::ToPath(path));
    if (!text)
        throw VSIMPLE_EXCEPTION(L"Не удалось прочитать файл", path);
    // The checks come before the first member is changed, so a file that is no template leaves the
    // one loaded earlier usable.
    VXmlDocument document = ReadXmlFile(path);
    if (!document)
        throw VSIMPLE_EXCEPTION(L"Ошибка загрузки XML: " + path, L"");
    xmlNode* report = FindReport(document->children);
    if (report == nullptr)
        throw VSIMPLE_EXCEPTION(L"Файл не является шаблоном ведомости: " + path, L"");
    templatePath = path;
    // Values given for the former template are dropped; callers set theirs after loading.
    callerParameters.clear();
    // The names fall back in steps: without short_name the name is used, and without a name the
    // path.
    name = AttributeOr(report, "name", path);
    shortName = AttributeOr(report, "short_name", name);
    order = LexicalCastToInt(Trim(AttributeOr(report, "order", L"0")));
    group = AttributeOr(report, "group", L"Остальные");
    filter = AttributeOr(report, "filter", L"main;station;repair;database");
    Attribute(report, "out_file", outFile);
    Attribute(report, "out_folder", templateOutFolder);
    Attribute(report, "open_command", templateOpenCommand);
    Attribute(report, "version", version);
    // The old pointers lead into the document that is freed two lines below. The new ones stay
    // valid, as moving the owner does not move the nodes.
    parameters.clear();
    CollectParameters(document->children, parameters);
    templateDocument = std::move(document);
    // Searched in the raw file text, wherever it stands, to spare RowCopy a second pass when the
    // form is not used.
    percentHash = text->find("%#") != std::string::npos;
}

// The index counts the parameter elements in document order, from 0.
xmlNode* VXMLReportBuilder::ParameterAt(size_t index) const
{
    if (index >= parameters.size())
        OUT_OF_BOUNDS_ERROR;
    return parameters[index];
}

std::wstring VXMLReportBuilder::GetParameterName(size_t index) const
{
    std::wstring value;
    if (!Attribute(ParameterAt(index), "name", value))
        LOCATION_ERROR(L"Неправильно составлен шаблон. Не указано имя параметра");
    return value;
}

// The name is needed only when there is no description; the error for a missing name can then come
// from here.
std::wstring VXMLReportBuilder::GetParameterDescription(size_t index) const
{
    std::wstring value;
    return Attribute(ParameterAt(index), "description", value) ? value : GetParameterName(index);
}

std::wstring VXMLReportBuilder::GetParameterValue(size_t index) const
{
    std::wstring value;
    if (!Attribute(ParameterAt(index), "value", value))
        LOCATION_ERROR(L"Неправильно составлен шаблон. Не указано значение параметра");
    return Trim(value);
}

// Changes the loaded template itself, so the value holds for later builds too, until another
// template is loaded.
void VXMLReportBuilder::SetParameterValueAt(size_t index, const std::wstring& value)
{
    xmlNode* element = ParameterAt(index);
    std::wstring current;
    if (Attribute(element, "value", current) && current == value)
        return;
    // xmlNewProp adds an attribute without looking for an existing one, so the old value is
    // removed first.
    xmlUnsetProp(element, X("value"));
    xmlNewProp(element, X("value"), X(Narrow(value).c_str()));
}

// A query takes precedence over a fixed list, and with neither the result is empty. The query runs
// as it stands in the template, with no placeholders filled, in a transaction of its own that the
// guard ends. The database is used only for a query.
std::vector<std::wstring> VXMLReportBuilder::GetAvailableValues(size_t index,
                                                                const boost::shared_ptr<VIBDatabase>& database) const
{
    const xmlNode* element = ParameterAt(index);
    std::wstring query;
    if (Attribute(element, "avail_query", query))
    {
        VIBTransaction transaction;
        database->StartReadOnlyTransaction(transaction);
        VIBTransactionGuard exit(*database, transaction);
        std::vector<std::wstring> values;
        SelectStringsInto(database, transaction, query, values);
        return values;
    }
    std::wstring list;
    return Attribute(element, "avail_list", list) ? SplitList(list) : std::vector<std::wstring>();
}

void VXMLReportBuilder::SetParameterValue(const std::wstring& parameter, const std::wstring& value)
{
    // emplace keeps the first value given for a name; a second call with the same name changes
    // nothing. Within sql attributes the value becomes a quoted literal.
    callerParameters.emplace(parameter, VSubstitution{value, false});
}

// For text that is SQL itself: it enters sql attributes without quoting, so it must not be a value
// typed by a user.
void VXMLReportBuilder::SetSqlFragment(const std::wstring& parameter, const std::wstring& fragment)
{
    callerParameters.emplace(parameter, VSubstitution{fragment, true});
}

std::string VXMLReportBuilder::BuildReport(const std::wstring& defaultFolder, const std::wstring& defaultCommand,
                                           const boost::shared_ptr<VIBDatabase>& database,
                                           VProgressInterface* progress)
{
    if (!templateDocument || !database)
        NULL_POINTER_ERROR;
    const ProfileScope scope(WStringToString(L"Формирование ведомости: " + name),
                             [](const std::string& text) { GetProgramLog().Write(VLogRecord(text, LogLevelDebug)); });
    // Set before the walk, because storing pictures already needs the output folder.
    defaultOutFolder = defaultFolder;
    defaultOpenCommand = defaultCommand;
    if (progress != nullptr)
    {
        progress->SetMessage(0, name);
        progress->Step(0);
        progress->Update();
    }
    // Holds the read-only transaction, once started, until this method returns or throws.
    VBuild build(*this, database, progress);
    xmlDoc* document = build.Document();
    RemoveComments(document->children);

    // Taken out before use, so the values serve this one build even if it fails. The clear is
    // needed because a moved-from map has no guaranteed content.
    const std::map<std::wstring, VSubstitution> given = std::move(callerParameters);
    callerParameters.clear();
    // The caller's values go in before the system's, so a caller's "CHIEF" wins: no placeholder of
    // that name is left for the later pass.
    for (const auto& [parameter, substitution] : given)
        SubstituteDocument(document, parameter, substitution.value, substitution.fragment);
    const VDetectOptions& detection = VDetectOptions::Instance();
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    const VDirectory& folders = VDirectory::Instance();
    // YY is the full year, as tm_year counts from 1900 (99 gives 1999), and tm_mon counts from 0.
    // Months and days are not padded: March is "3".
    const std::pair<const wchar_t*, std::wstring> system[] = {
        {L"SOFTWARE_VERSION", GetProgramVersionAndDate()},
        {L"SOFTWARE_REVISION", GetProgramVersion()},
        {L"POSTFIX", PostfixText()},
        {L"CHIEF", detection.GetVar(L"CHIEF").GetValue()},
        {L"VPS_NUMBER", detection.GetVar(L"VPS_NUMBER").GetValue()},
        {L"VPS_EKASUI", detection.GetVar(L"VPS_EKASUI").GetValue()},
        {L"VPS_VENDOR", detection.GetVar(L"VPS_VENDOR").GetValue()},
        {L"VPS_MODEL", detection.GetVar(L"VPS_MODEL").GetValue()},
        {L"YY", std::to_wstring(today.tm_year + 1900)},
        {L"MM", std::to_wstring(today.tm_mon + 1)},
        {L"DD", std::to_wstring(today.tm_mday)},
        {L"REPORT_TEMPLATE_FOLDER", FolderText(folders.GetProgramTemplateDir())},
        {L"USER_REPORT_TEMPLATE_FOLDER", FolderText(folders.GetTemplateDir())},
        {L"EXPORT_TEMPLATE_FOLDER", FolderText(folders.GetProgramExportDir())},
        {L"USER_EXPORT_TEMPLATE_FOLDER", FolderText(folders.GetExportDir())},
        {L"REPORT_NAME", name},
        {L"REPORT_SHORT_NAME", shortName},
        {L"DEFAULT_CSS", DefaultCss},
        {L"PRINT_LANDSCAPE_CSS", PrintLandscapeCss},
    };
    for (const auto& [parameter, value] : system)
        SubstituteDocument(document, parameter, value, false);

    xmlNode* root = xmlDocGetRootElement(document);
    if (root == nullptr)
        NULL_POINTER_ERROR;
    build.ProcessNode(root);
    // After the walk, when the parameters have filled the placeholders in these attributes, and
    // before a service element that carries them is removed.
    ReadOutputAttributes(document);
    if (xmlNode* report = FindReport(document->children); report != nullptr && xmlHasProp(report, X("service")))
    {
        // The root is still needed for the steps below, so a report element that merely carries
        // settings has to lie deeper.
        if (report == root)
            LOCATION_ERROR(L"Неправильно составлен шаблон. Служебный элемент report не может быть корнем");
        Destroy(report);
    }
    if (removeEmpty)
        RemoveEmpty(root, removeNames);
    // Inserted before signing; after SignDocument the document is only written out.
    xmlAddPrevSibling(root, xmlNewDocPI(document, X("db_id"), X(Narrow(GetDatabaseId(*database)).c_str())));
    // Tested this late because the report element may have changed the setting.
    if (protect)
        SignDocument(document);
    return WriteXmlText(document);
}

// Attributes the report element lacks keep the values held so far, for example those read when the
// template was loaded.
void VXMLReportBuilder::ReadOutputAttributes(xmlDoc* document)
{
    const xmlNode* report = FindReport(document->children);
    if (report == nullptr)
        return;
    if (Attribute(report, "out_file", outFile))
        outFile = SanitizedFileName(outFile);
    Attribute(report, "out_folder", templateOutFolder);
    Attribute(report, "open_command", templateOpenCommand);
    Attribute(report, "http_address", httpAddress);
    Attribute(report, "ftp_address", ftpAddress);
    Attribute(report, "ftp_directory", ftpDirectory);
    Attribute(report, "ftp_user", ftpUser);
    Attribute(report, "ftp_password", ftpPassword);
    std::wstring value;
    if (Attribute(report, "protect", value))
    {
        wchar_t* end = nullptr;
        const double number = std::wcstod(value.c_str(), &end);
        // The whole text has to be the number 1: "1" turns signing on, while "0", "1x" (the parse
        // stops at x) and the empty text turn it off.
        protect = !value.empty() && end != nullptr && *end == 0 && number == 1.0;
    }
    if (Attribute(report, "remove_empty", value))
    {
        // The mere presence of the attribute switches the removal on. The value "td;tr" limits it
        // to these elements; with no names, RemoveEmpty takes elements of any name.
        removeEmpty = true;
        const std::vector<std::wstring> names = SplitList(value);
        removeNames.insert(names.begin(), names.end());
    }
}

// Meaningful after a build, which sets the default folder and the template's final one. A folder
// outside the default raises the error of ConfinedFolder.
std::wstring VXMLReportBuilder::GetOutFolder() const
{
    return StringToWString(ConfinedFolder(defaultOutFolder, templateOutFolder).string());
}

std::wstring VXMLReportBuilder::GetOpenCommand() const
{
    return templateOpenCommand.empty() ? defaultOpenCommand : templateOpenCommand;
}

std::wstring VXMLReportBuilder::BuildReportFile(const std::wstring& defaultFolder, const std::wstring& defaultCommand,
                                                const boost::shared_ptr<VIBDatabase>& database,
                                                VProgressInterface* progress, int formatMode)
{
    // The build comes first, as it settles outFile and the output folder used below.
    std::string bytes = BuildReport(defaultFolder, defaultCommand, database, progress);
    std::filesystem::path file = NativePath(outFile).filename();
    // HTML is written only when the caller asks for mode 1 and the option is set to HTML as well;
    // otherwise the XML is saved as built.
    if (formatMode == 1 && VBuildReportOptions::Instance().GetVar(L"REPORT_FILE_FORMAT").ValueIs(L"HTML"))
    {
        // The document is passed as its own stylesheet too, and "a.xml" is then saved as "a.html".
        bytes = TransformToHtml(bytes, bytes, templatePath);
        file.replace_extension("html");
    }
    const std::filesystem::path path = ConfinedFolder(defaultOutFolder, templateOutFolder) / file;
    std::wstring reason;
    if (!ReplaceFileContents(path, bytes, &reason))
        LOCATION_ERROR(L"Не удалось открыть файл (" + StringToWString(path.string()) + L"): " + reason);
    return StringToWString(path.string());
}

// For "x/a.xml" the file "a.xsl" in the stylesheet folder is used when it exists; otherwise the
// template serves as the stylesheet itself.
std::wstring VXMLReportBuilder::GetStylesheetPath() const
{
    std::filesystem::path candidate = NativePath(templatePath).filename();
    candidate.replace_extension("xsl");
    const std::filesystem::path stylesheet =
        NativePath(VDirectory::Instance().GetXslDir().GetFullName()) / candidate;
    return std::filesystem::exists(stylesheet) ? platform::ToWide(stylesheet) : templatePath;
}

std::string VXMLReportBuilder::LoadStylesheetText() const
{
    const std::filesystem::path source = NativePath(GetStylesheetPath());
    const std::optional<std::string> bytes = ReadWholeFile(source.string());
    if (!bytes)
        LOCATION_ERROR(L"Не удалось открыть файл (" + StringToWString(source.string()) + L")");
    return *bytes;
}

std::string VXMLReportBuilder::PreviewHtml(const std::string& document) const
{
    // Transforms with the separate stylesheet where there is one, unlike BuildReportFile, and
    // writes no file.
    return TransformToUtf8Html(document, LoadStylesheetText(), GetStylesheetPath());
}

// "a=1;b;a=2;c=x=y" gives a = "1", b = "" and c = "x=y": the first "=" splits, a repeated key
// keeps its first value, and nothing is trimmed.
std::map<std::wstring, std::wstring> ParseDelimitedString(const std::wstring& text)
{
    std::map<std::wstring, std::wstring> result;
    std::wstringstream entries(text);
    for (std::wstring entry; std::getline(entries, entry, L';');)
    {
        if (entry.empty())
            continue;
        const size_t equals = entry.find(L'=');
        result.emplace(entry.substr(0, equals),
                       equals == std::wstring::npos ? std::wstring() : entry.substr(equals + 1));
    }
    return result;
}

// Keeps the order and repeated keys, so that LookUp can take the first match. Neither ";" nor "="
// can stand within a text.
std::vector<std::pair<std::wstring, std::wstring>> ParseSubstitutionList(const std::wstring& text)
{
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    std::wstringstream list(text);
    for (std::wstring entry; std::getline(list, entry, L';');)
    {
        if (entry.empty())
            continue;
        // One run of "=" splits the entry into a key and a text; none, or a second run, is not an entry.
        const size_t first = entry.find(L'=');
        // In "k==v" the run starts at 1 and the text at 3, giving "k" and "v". "k=" has no text
        // start and gives an empty text; "k=a=b" is an error, and so is an entry of blanks alone.
        const size_t textStart = first == std::wstring::npos ? first : entry.find_first_not_of(L'=', first);
        if (first == std::wstring::npos ||
            (textStart != std::wstring::npos && entry.find(L'=', textStart) != std::wstring::npos))
            LOCATION_ERROR(L"Ошибка разбора строки: " + text);
        const std::wstring value = textStart == std::wstring::npos ? std::wstring() : entry.substr(textStart);
        entries.emplace_back(Trim(entry.substr(0, first)), Trim(value));
    }
    return entries;
}
