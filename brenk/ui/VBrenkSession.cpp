#include "brenk/ui/VBrenkSession.h"

#include <exception>
#include <memory>
#include <utility>

#include <wx/msgdlg.h>

#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/DatabaseVersionCheck.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/VEditBaseDialog.h"

VBrenkSession::VBrenkSession(wxWindow& parent, std::function<void()> hideCellEditors, const wxConfigBase& settings)
    : parent(parent), hideCellEditors(std::move(hideCellEditors)), settings(settings), database(new VIBDatabase()),
      transaction(std::make_shared<VIBTransaction>())
{
}

VBrenkSession::~VBrenkSession() = default;

bool VBrenkSession::HasPendingChanges() const
{
    return transaction->handle != 0 && transaction->executed;
}

bool VBrenkSession::ConfirmPendingChanges(const wxString& caption)
{
    if (transaction->handle == 0)
        return true;
    hideCellEditors();
    if (!transaction->executed)
        return true;
    const int answer = wxMessageBox(L"Есть незакрытые транзакции. Подтвердить?", caption,
                                    wxYES_NO | wxCANCEL | wxICON_WARNING, &parent);
    if (answer == wxCANCEL)
        return false;
    // A commit the server refuses keeps the changes and the caller waits: the user can mend them or discard them.
    return ShowingErrors(&parent,
                         [&]
                         {
                             if (answer == wxYES)
                                 database->Commit(*transaction);
                             else
                                 database->Rollback(*transaction);
                         });
}

void VBrenkSession::SaveChanges()
{
    hideCellEditors();
    database->Commit(*transaction);
}

void VBrenkSession::DiscardChanges()
{
    database->Rollback(*transaction);
}

void VBrenkSession::Connect()
{
    ConnectDescribedDatabase(&parent, *database, currentDatabase, GetApplicationDbAccount(), ReadSupportSite(settings));
}

bool VBrenkSession::Disconnect()
{
    // A question that fails otherwise is shown, and the connection is ended as one that responds.
    bool lost = false;
    ShowingErrors(&parent, [this, &lost] { lost = database->IsConnected() && !database->Responds(); });
    if (lost)
        return GiveUpLostConnection();
    if (HasPendingChanges() && !ConfirmPendingChanges(DisconnectCaption))
        return false;
    // What is left open has no changes: its commit ends it, and a failed one is rolled back by the disconnect.
    bool done = true;
    if (transaction->handle != 0 && database->IsConnected())
        done = ShowingErrors(&parent, [this] { database->Commit(*transaction); });
    done = ShowingErrors(&parent, [this] { database->Disconnect(); }) && done;
    if (!database->IsConnected())
        *transaction = VIBTransaction();
    return done && !database->IsConnected();
}

bool VBrenkSession::GiveUpLostConnection()
{
    // Its transaction ended with it: the edits it held are told lost, never offered for saving.
    if (HasPendingChanges())
        wxMessageBox(L"Соединение с базой потеряно. Несохранённые изменения потеряны: соединение с базой прервано до "
                     L"их сохранения.",
                     DisconnectCaption, wxOK | wxICON_WARNING, &parent);
    *transaction = VIBTransaction();
    return ShowingErrors(&parent, [this] { database->Disconnect(); }) && !database->IsConnected();
}

void VBrenkSession::CheckConnected()
{
    OfferUpdateAndMaintenance(
        &parent, database, currentDatabase, [this] { Disconnect(); }, [this] { Connect(); }, ReadSupportSite(settings));
}

void VBrenkSession::RunAsAdministrator(const std::function<void(VIBDatabase&)>& work)
{
    if (!Disconnect())
        return;
    std::exception_ptr failure;
    try
    {
        const VServiceAccount administrator = GetServiceAdminAccount();
        ConnectDescribedDatabase(&parent, *database, currentDatabase,
                                 VApplicationDbAccount{administrator.user, administrator.password},
                                 ReadSupportSite(settings));
        work(*database);
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    // Back to the application user, also after a failure: nothing more runs as the administrator.
    try
    {
        database->Disconnect();
        Connect();
    }
    catch (...)
    {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}
