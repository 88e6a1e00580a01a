#pragma once

// XML command documents of the repair program and the database editor ("Импорт данных"): elements "command"
// with an SQL statement, or "command_part_1" whose statement is completed by each of its "command_part_2"
// children, each optionally confirmed by the user and optionally given one BLOB parameter (Base64, a
// "data:image/png;base64," prefix allowed).
//
// A document is all or nothing: the first statement that fails, or a cancel in the progress window, rolls the
// whole transaction back and leaves the run with its error; the caller commits only after a run that ended.

#include "calclib/reports/ReportDocument.h"

#include <boost/shared_ptr.hpp>

#include <string>

class VIBDatabase;
class VProgressInterface;
struct VIBTransaction;

// Asks the user a question under a title; true for yes.
class VConfirm
{
public:
    virtual ~VConfirm() = default;
    virtual bool Confirm(const std::wstring& title, const std::wstring& question) = 0;
};

class VXMLCommandRunner
{
public:
    // A VException "Ошибка при загрузке XML: <path>" when the file is not XML.
    void LoadCommandDocument(const std::wstring& path);
    // Without one, commands with a "confirm" question run unasked.
    void SetConfirm(const boost::shared_ptr<VConfirm>& sink) { confirm = sink; }
    // Runs the commands in the transaction. A failing statement is logged at error level and raised after the
    // transaction was rolled back; a cancel is VUserException "Построение ведомости прервано пользователем",
    // also after the rollback. A refused confirmation skips its element and everything below it.
    void RunCommands(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                     VProgressInterface* progress);

private:
    void RunElement(xmlNode* element);
    bool Confirmed(const xmlNode* element);
    void Execute(const std::wstring& sql, const xmlNode* blobSource);

    VXmlDocument document;
    boost::shared_ptr<VConfirm> confirm;
    VIBDatabase* database = nullptr;
    VIBTransaction* transaction = nullptr;
    VProgressInterface* progress = nullptr;
};
