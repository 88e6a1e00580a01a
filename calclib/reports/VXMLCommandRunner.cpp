/*
 * Turns an XML import document into a tree of SQL statements and runs that tree inside a
 * transaction the caller has opened. The file is converted whole into plain strings first, so a
 * bad file is told before the database is touched. A run then walks the tree from the top down, an
 * element's own statements before its children, and shares the database, transaction and progress
 * window through member pointers set at its start. Loading has to come before running, and the
 * commit stays with the caller.
 */
#include "calclib/reports/VXMLCommandRunner.h"

#include "baselib/strlib/RussianCounts.h"
#include "baselib/digest/Base64.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/reports/ReportDocument.h"
#include "dblib/dblib/VIBBlobData.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <cctype>
#include <exception>

namespace
{
const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// Keeps a missing attribute (nullopt) apart from an empty one: confirm="" still asks a question.
// xmlGetProp returns a copy that has to be freed here.
std::optional<std::wstring> Attribute(const xmlNode* node, const char* attribute)
{
    xmlChar* text = xmlGetProp(node, X(attribute));
    if (text == nullptr)
        return std::nullopt;
    std::wstring value = Utf8ToWString(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

bool NameIsAnyCase(const xmlNode* node, const char* name)
{
    return xmlStrcasecmp(node->name, X(name)) == 0;
}

// The text without any "data:image/png;base64," (in any case), decoded.
std::string BlobBytes(const std::wstring& text)
{
    const std::string prefix = "data:image/png;base64,";
    std::string narrow = WStringToUtf8(text);
    std::string lower = narrow;
    // Lowered byte by byte, so the length stays the same and a position found in the lowered copy
    // is valid in the original. The kept pieces come from the original because Base64
    // distinguishes case.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string kept;
    size_t from = 0;
    // For "data:image/png;base64,QUJD" the prefix is found at 0, nothing is kept before it, from
    // becomes 22, and the tail "QUJD" decodes to "ABC".
    for (size_t at = lower.find(prefix); at != std::string::npos; at = lower.find(prefix, from))
    {
        kept.append(narrow, from, at - from);
        from = at + prefix.size();
    }
    kept.append(narrow, from, std::string::npos);
    return Base64Decode(kept);
}

class VCommandReader
{
public:
    explicit VCommandReader(const std::wstring& path) : path(path) {}

    // A "command" gives one statement from its own sql. The sql of a "command_part_1" is only a
    // beginning: "INSERT INTO T VALUES (" with the children "1)" and "2)" gives two statements,
    // joined without a separator. Elements of other names carry no question and no statement and
    // serve as containers.
    VXMLCommand Read(const xmlNode* element) const
    {
        VXMLCommand command;
        const bool single = NameIsAnyCase(element, "command");
        const bool parts = NameIsAnyCase(element, "command_part_1");
        if (single || parts)
            command.question = Attribute(element, "confirm");
        const std::optional<std::wstring> sql = Attribute(element, "sql");
        if (single && sql)
            command.statements.push_back(Statement(*sql, element));
        for (const xmlNode* child = element->children; child != nullptr; child = child->next)
        {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            // The BLOB is taken from the child, so each completed statement can bind its own.
            if (parts && sql && xmlStrcmp(child->name, X("command_part_2")) == 0)
                if (const std::optional<std::wstring> second = Attribute(child, "sql"))
                    command.statements.push_back(Statement(*sql + *second, child));
            // A "command_part_2" is also kept as a child, but without statements of its own, so
            // its SQL does not run twice.
            command.children.push_back(Read(child));
        }
        return command;
    }

private:
    VXMLStatement Statement(const std::wstring& sql, const xmlNode* blobSource) const
    {
        VXMLStatement statement{sql, std::nullopt};
        if (const std::optional<std::wstring> blob = Attribute(blobSource, "blob"))
        {
            // The decoder knows neither the file nor the statement; both are added here so that
            // the user can find the bad element.
            try
            {
                statement.blob = BlobBytes(*blob);
            }
            catch (const std::exception& error)
            {
                throw VSIMPLE_EXCEPTION(L"Ошибка при загрузке XML: " + path,
                                        StringToWString(error.what()) + L"\n\n" + sql);
            }
        }
        return statement;
    }

    const std::wstring& path;
};

// The error of a statement as the user is shown it: what the server said, an empty line, the statement.
std::wstring StatementError(const std::wstring& error, const std::wstring& sql)
{
    // The log gets the full text before the location is cut off for the user.
    GetProgramLog().Write(VLogRecord(error + L"\n" + sql, LogLevelError));
    return WithoutLocation(error) + L"\n\n" + sql;
}
} // namespace

VXMLCommand ReadCommandDocument(const std::wstring& path)
{
    const VXmlDocument document = ReadXmlFile(path);
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (root == nullptr)
        throw VSIMPLE_EXCEPTION(L"Ошибка при загрузке XML: " + path, L"");
    return VCommandReader(path).Read(root);
}

std::wstring ConfirmationText(const VXMLCommand& command)
{
    std::wstring text = command.question.value_or(L"");
    if (!command.statements.empty())
        text += L"\n\nБудут выполнены команды SQL:";
    for (const VXMLStatement& statement : command.statements)
        text += L"\n" + statement.sql;
    return text;
}

void VXMLCommandRunner::LoadCommandDocument(const std::wstring& path)
{
    // The assignment happens after a successful read, so a failed load leaves the commands loaded
    // earlier in place.
    commands = ReadCommandDocument(path);
}

void VXMLCommandRunner::RunCommands(const boost::shared_ptr<VIBDatabase>& runDatabase, VIBTransaction& runTransaction,
                                    VProgressInterface* runProgress)
{
    if (!commands || !runDatabase)
        NULL_POINTER_ERROR;
    database = runDatabase.get();
    transaction = &runTransaction;
    progress = runProgress;
    // Left by an error or the cancel, the scope rolls the transaction back; a failing rollback is logged and the
    // first error goes on.
    VIBTransactionGuard rollback(*database, *transaction);
    if (progress != nullptr)
    {
        progress->Step(0);
        progress->Update();
    }
    Run(*commands);
    // Reached when the whole tree has been walked, also when confirmations were refused: the
    // transaction then stays open with the accepted statements for the caller to commit.
    rollback.Disarm();
}

void VXMLCommandRunner::Run(const VXMLCommand& command)
{
    if (progress != nullptr)
    {
        // Asked once per element, before its question; the statements of one element are not
        // interrupted by a cancel.
        if (progress->IsCancelled())
            throw VUserException(L"Импорт данных прерван пользователем. Данные файла не сохранены.");
        progress->Step(0);
    }
    if (command.question && confirm && !confirm->Confirm(L"Подтверждение", ConfirmationText(command)))
        return;
    for (const VXMLStatement& statement : command.statements)
        Execute(statement);
    for (const VXMLCommand& child : command.children)
        Run(child);
}

void VXMLCommandRunner::Execute(const VXMLStatement& statement)
{
    std::wstring error;
    try
    {
        GetProgramLog().Write(
            VLogRecord(L"Импорт данных: " + statement.sql +
                           (statement.blob ? L" [BLOB " + ByteCountText(statement.blob->size()) + L"]" : L""),
                       LogLevelInfo));
        std::vector<VIBField> parameters;
        if (statement.blob)
        {
            // The BLOB is written first, in the same transaction, because the statement is given
            // its id and not its bytes.
            ISC_QUAD id{};
            database->WriteBlob(id, *transaction, VIBBlobData(statement.blob->data(), statement.blob->size()));
            parameters.emplace_back();
            parameters.back().Assign(SQL_BLOB, &id, sizeof(id));
        }
        database->ExecuteSqlWithParams(*transaction, WStringToString(statement.sql).c_str(), parameters);
        return;
    }
    catch (...)
    {
        // Has to be called inside the handler, where the exception is still current. A failed BLOB
        // write ends here like a failed statement.
        error = CurrentErrorText(VErrorText::FullText);
    }
    throw VSIMPLE_EXCEPTION(L"Команда импорта не выполнена. Импорт отменён, данные файла не сохранены.",
                            StatementError(error, statement.sql));
}
