#include "calclib/reports/VXMLCommandRunner.h"

#include "baselib/digest/Base64.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBBlobData.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"

#include <vector>

namespace
{
const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

bool Attribute(const xmlNode* node, const char* attribute, std::wstring& value)
{
    xmlChar* text = xmlGetProp(node, X(attribute));
    if (text == nullptr)
        return false;
    value = Utf8ToWString(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return true;
}

bool NameIsAnyCase(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, X(name)) == 0;
}

// The text without any "data:image/png;base64," (in any case), decoded.
std::string BlobBytes(const std::wstring& text)
{
    const std::string prefix = "data:image/png;base64,";
    std::string narrow = WStringToUtf8(text);
    std::string lower = narrow;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string kept;
    size_t from = 0;
    for (size_t at = lower.find(prefix); at != std::string::npos; at = lower.find(prefix, from))
    {
        kept.append(narrow, from, at - from);
        from = at + prefix.size();
    }
    kept.append(narrow, from, std::string::npos);
    return Base64Decode(kept);
}
} // namespace

void VXMLCommandRunner::LoadCommandDocument(const std::wstring& path)
{
    VXmlDocument loaded = ReadXmlFile(path);
    if (!loaded)
        throw VSIMPLE_EXCEPTION(L"Ошибка при загрузке XML: " + path, L"");
    document = std::move(loaded);
}

void VXMLCommandRunner::RunCommands(const boost::shared_ptr<VIBDatabase>& runDatabase, VIBTransaction& runTransaction,
                                    VProgressInterface* runProgress)
{
    if (!document || !runDatabase)
        NULL_POINTER_ERROR;
    database = runDatabase.get();
    transaction = &runTransaction;
    progress = runProgress;
    if (progress != nullptr)
    {
        progress->Step(0);
        progress->Update();
    }
    try
    {
        if (xmlNode* root = xmlDocGetRootElement(document.get()))
            RunElement(root);
    }
    catch (...)
    {
        database->Rollback(*transaction);
        throw;
    }
}

void VXMLCommandRunner::RunElement(xmlNode* element)
{
    if (progress != nullptr)
    {
        if (progress->IsCancelled())
            throw VUserException(L"Построение ведомости прервано пользователем");
        progress->Step(0);
    }
    const bool command = NameIsAnyCase(element, "command");
    const bool parts = NameIsAnyCase(element, "command_part_1");
    if ((command || parts) && !Confirmed(element))
        return;
    std::wstring sql;
    if (command && Attribute(element, "sql", sql))
        Execute(sql, element);
    if (parts && Attribute(element, "sql", sql))
        for (xmlNode* child = element->children; child != nullptr; child = child->next)
        {
            std::wstring second;
            if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, X("command_part_2")) == 0 &&
                Attribute(child, "sql", second))
                Execute(sql + second, child);
        }
    for (xmlNode* child = element->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            RunElement(child);
}

bool VXMLCommandRunner::Confirmed(const xmlNode* element)
{
    std::wstring question;
    return !confirm || !Attribute(element, "confirm", question) || confirm->Confirm(L"Подтверждение", question);
}

void VXMLCommandRunner::Execute(const std::wstring& sql, const xmlNode* blobSource)
{
    try
    {
        std::vector<VIBField> parameters;
        std::wstring blob;
        if (Attribute(blobSource, "blob", blob))
        {
            const std::string bytes = BlobBytes(blob);
            ISC_QUAD id{};
            database->WriteBlob(id, *transaction, VIBBlobData(bytes.data(), bytes.size()));
            parameters.emplace_back();
            parameters.back().Assign(SQL_BLOB, &id, sizeof(id));
        }
        database->ExecuteSqlWithParams(*transaction, WStringToString(sql).c_str(), parameters);
    }
    catch (const VException& error)
    {
        GetProgramLog().Write(VLogRecord(error.GetFullText(), LogLevelError));
        throw;
    }
    catch (const std::exception& error)
    {
        GetProgramLog().Write(VLogRecord(std::string(error.what()), LogLevelError));
        throw;
    }
}
