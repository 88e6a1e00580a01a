#include "brenk/ui/tests/VApplicationUserHold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "baselib/folders/tests/EndedRun.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/ui/tests/ServerUsers.h"
#include "dblib/dblib/DatabaseUsers.h"
#include "dblib/dblib/VIBService.h"

namespace
{
const std::string Velta = "VELTA";
// The password of the server's own VELTA, which a hold gives it back with: the machine's own, given to the tests in
// TG_VELTA_PASSWORD (never written into them); empty when the machine gives none.
std::string OwnPassword()
{
    const char* given = std::getenv("TG_VELTA_PASSWORD");
    return given != nullptr ? given : "";
}
const std::string MadeMarker = "TGVELTAMADE";
const std::string SavedMarker = "TGVELTASAVED";

bool HasOwnPassword()
{
    if (OwnPassword().empty())
        return false;
    try
    {
        VIBService service;
        service.Attach(LocalServerAddress, Velta, OwnPassword());
        service.Detach();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void RemoveIfListed(const std::string& name)
{
    if (FindServerUser(name))
        RemoveServerUser(name);
}

// What the marker says, put back: the test's VELTA removed, the server's own given back. The marker goes last, so
// that a kill on the way leaves it to say the same to the next hold.
void PutBack(const VListedUser& marker)
{
    RemoveIfListed(Velta);
    if (marker.name.starts_with(SavedMarker))
        AddServerUser(Velta, OwnPassword(), marker.admin);
    RemoveServerUser(marker.name);
}
} // namespace

VApplicationUserHold::VApplicationUserHold()
    : lock(::open("/var/tmp/tg-application-user.lock", O_RDONLY | O_CREAT | O_CLOEXEC, 0666))
{
    // The lock ends with the process that holds it, killed or not.
    if (lock < 0 || !WaitFor([this] { return ::flock(lock, LOCK_EX | LOCK_NB) == 0; }, std::chrono::minutes(10),
                             std::chrono::milliseconds(50)))
    {
        if (lock >= 0)
            ::close(lock);
        throw std::runtime_error("VELTA is held by another test run: /var/tmp/tg-application-user.lock stays locked");
    }
    for (const VListedUser& user : ListDatabaseUsers(VUserListKind::WithAdminFlags))
        if (MadeByEndedRun(user.name, MadeMarker) || MadeByEndedRun(user.name, SavedMarker))
            PutBack(user);
    const std::optional<VListedUser> own = FindServerUser(Velta);
    if (own && !HasOwnPassword())
    {
        refusal = "the server's own user VELTA has a password other than TG_VELTA_PASSWORD (or none is given): a "
                  "test could not give it back";
        return;
    }
    marker = (own ? SavedMarker : MadeMarker) + std::to_string(::getpid());
    AddServerUser(marker, "tg-marker", own && own->admin);
    if (own)
    {
        saved = own->admin;
        RemoveServerUser(Velta);
    }
}

VApplicationUserHold::~VApplicationUserHold()
{
    try
    {
        if (!marker.empty())
            PutBack(VListedUser{marker, saved.value_or(false)});
    }
    catch (...)
    {
        // The marker stays: the next hold puts back what it says.
    }
    ::close(lock);
}
