/*
 * Supplies the dialog tests with a shared database and with scripted answers to modal dialogs. The
 * database is built once per process on first use, and each Connect opens a new connection to it.
 * Answers are functions called with the dialog about to be shown: they either return a button
 * identifier in place of showing it, or let it appear and queue actions that run inside its modal
 * loop. A file lock keeps test processes that use the sql folder from running at the same time.
 */
#include "uilib/database/tests/VSuiteDatabase.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBService.h"

#include <wx/button.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <deque>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

VModalDialogRecorder::Answer AnswerInTurn(std::vector<VModalDialogRecorder::Answer> answers)
{
    // Copies of the returned function share this one queue; with a queue in each copy, an answer
    // could be given twice.
    auto queue = std::make_shared<std::deque<VModalDialogRecorder::Answer>>(answers.begin(), answers.end());
    return [queue](wxDialog* dialog)
    {
        if (queue->empty())
            return int(wxID_CANCEL);
        const VModalDialogRecorder::Answer next = std::move(queue->front());
        // Removed before the call, so a dialog opened from within the answer gets the next one.
        queue->pop_front();
        return next(dialog);
    };
}

VModalDialogRecorder::Answer Reply(int id)
{
    return [id](wxDialog*) { return id; };
}

VModalDialogRecorder::Answer Drive(std::function<void(wxDialog*)> actions)
{
    return [actions](wxDialog* dialog)
    {
        // The actions cannot run here, as the dialog is not yet shown. They are queued, and
        // wxID_NONE lets it open; its event loop then runs them.
        dialog->CallAfter([actions, dialog]() { actions(dialog); });
        return int(wxID_NONE);
    };
}

void Click(wxWindow* window, int id)
{
    wxWindow* button = window->FindWindow(id);
    if (button == nullptr)
        throw std::runtime_error("no button with the identifier " + std::to_string(id));
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    // The handler runs before Click returns. The event goes straight to it, so a disabled button
    // reacts too; tests check the enabled state separately.
    button->GetEventHandler()->ProcessEvent(event);
}

VSqlFolderLock::VSqlFolderLock() : folder(WStringToString(VDirectory::Instance().GetSqlDir().GetFullName()))
{
    std::filesystem::create_directories(folder);
    // The lock lasts as long as the descriptor is open, and O_CLOEXEC keeps a started program from
    // inheriting and prolonging it.
    descriptor = ::open((folder + "/.alter-tests.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (descriptor < 0 || ::flock(descriptor, LOCK_EX) != 0)
    {
        // Taken before close, which may change errno. The descriptor is closed here because a
        // throwing constructor gets no destructor call.
        const std::string reason = std::strerror(errno);
        if (descriptor >= 0)
            ::close(descriptor);
        throw std::runtime_error("the sql folder " + folder + " cannot be locked: " + reason);
    }
}

VSqlFolderLock::~VSqlFolderLock()
{
    ::close(descriptor);
}

VSuiteDatabase& VSuiteDatabase::Instance()
{
    static VSuiteDatabase database;
    return database;
}

VSuiteDatabase::VSuiteDatabase()
{
    // The suite's texts are UTF-8 in the tests' local code page.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    try
    {
        settings = VTestDbSettings::FromEnvironment();
        SetServiceAdminAccount({settings.user, settings.password});
        scratch = std::make_unique<VScratchDatabase>(
            "uilib", VScratchCharset::Utf8,
            std::vector<std::string>{std::string(TG_SQL_DIR) + "/create.sql", std::string(TG_SQL_DIR) + "/insert.sql"});
    }
    catch (const std::exception& error)
    {
        // The error is kept as text, so construction succeeds and the build is not tried again by
        // every test; Connect and Path report it.
        failure = error.what();
    }
}

const std::string& VSuiteDatabase::Path() const
{
    if (!scratch)
        throw std::runtime_error("the test database could not be built: " + failure);
    return scratch->Path();
}

boost::shared_ptr<VIBDatabase> VSuiteDatabase::Connect() const
{
    if (!failure.empty())
        throw std::runtime_error("the test database could not be built: " + failure);
    boost::shared_ptr<VIBDatabase> database(new VIBDatabase());
    database->Connect(settings.server.c_str(), scratch->Path().c_str(), settings.user.c_str(),
                      settings.password.c_str(), VConnectLogging::Quiet);
    return database;
}

void VSuiteDatabase::Run(std::initializer_list<std::string> statements) const
{
    const boost::shared_ptr<VIBDatabase> database = Connect();
    for (const std::string& sql : statements)
    {
        // Each statement is committed by itself, so the next one sees its effect. When one fails,
        // those before it stay in the database.
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        try
        {
            database->ExecuteImmediate(transaction, sql.c_str());
            database->Commit(transaction);
        }
        catch (const VException& error)
        {
            database->Rollback(transaction);
            throw std::runtime_error(sql + ": " + WStringToString(error.GetFullText()));
        }
    }
}
