#pragma once

// XML command documents of the repair program and the database editor ("Импорт данных"): elements "command"
// with an SQL statement, or "command_part_1" whose statement is completed by each of its "command_part_2"
// children, each optionally confirmed by the user and optionally given one BLOB parameter (Base64, a
// "data:image/png;base64," prefix allowed).
//
// A document is all or nothing: the first statement that fails, or a cancel in the progress window, rolls the
// whole transaction back and leaves the run with its error; the caller commits only after a run that ended.

#include <boost/shared_ptr.hpp>

#include <optional>
#include <string>
#include <vector>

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

// One statement of a command document: its text and the bytes of its one BLOB parameter when it has one. The
// BLOB is the only value the file carries apart from the text, and it is bound, never written into the text.
struct VXMLStatement
{
    std::wstring sql;
    std::optional<std::string> blob;
};

// One element of a command document as read: the question of its "confirm" (command and command_part_1 only),
// the statements it runs, in order, and the elements below it in document order.
struct VXMLCommand
{
    std::optional<std::wstring> question;
    std::vector<VXMLStatement> statements;
    std::vector<VXMLCommand> children;
};

// The commands of the file, read whole before anything runs. Not well-formed XML, or a "blob" that is not
// Base64: the VException "Ошибка при загрузке XML: <path>" (with the bad statement in its details).
VXMLCommand ReadCommandDocument(const std::wstring& path);

// What the user is asked before the element runs: the file's question, then the statements of the element as
// they will run, so that the answer is given to the statements themselves and not only to the file's words.
std::wstring ConfirmationText(const VXMLCommand& command);

class VXMLCommandRunner
{
public:
    // ReadCommandDocument's errors.
    void LoadCommandDocument(const std::wstring& path);
    // Without one, commands with a "confirm" question run unasked.
    void SetConfirm(const boost::shared_ptr<VConfirm>& sink) { confirm = sink; }
    // Runs the commands in the transaction, each statement written to the program log before it runs. A failing
    // statement is logged at error level, the transaction rolled back and the VException "Команда импорта не
    // выполнена. Импорт отменён, данные файла не сохранены." raised with the server's text and the statement; a
    // cancel is VUserException "Импорт данных прерван пользователем. Данные файла не сохранены.", also after the
    // rollback. A refused confirmation skips its element and everything below it.
    void RunCommands(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                     VProgressInterface* progress);

private:
    void Run(const VXMLCommand& command);
    void Execute(const VXMLStatement& statement);

    std::optional<VXMLCommand> commands;
    boost::shared_ptr<VConfirm> confirm;
    VIBDatabase* database = nullptr;
    VIBTransaction* transaction = nullptr;
    VProgressInterface* progress = nullptr;
};
