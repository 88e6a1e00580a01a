/*
 * Turns a failed status vector that names an update conflict or a lock timeout into an exception
 * in Russian, and leaves other vectors to the caller.
 */
#include "dblib/dblib/RowConflictRefusal.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/StatusArguments.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatusText.h"

void ThrowIfRowConflict(const std::wstring& failure, const ISC_STATUS* status, const char* path, int line)
{
    // The codes are sought along the whole vector, because the engine can put a more general
    // error, such as a deadlock, before the conflict.
    if (!StatusFailed(status) || (!StatusHolds(status, isc_update_conflict) && !StatusHolds(status, isc_lock_timeout)))
        return;
    const std::wstring message =
        L"Данные, которые изменяет это действие, изменены или заняты другой программой или другим пользователем.";
    // An empty failure is dropped together with its space, so the details do not begin with a
    // blank.
    const std::wstring details =
        (failure.empty() ? L"" : failure + L" ") +
        L"Другая транзакция держит неподтверждённые изменения этих строк дольше, чем их можно ждать, или подтвердила "
        L"их после начала этой: изменение не записано. Повторите действие, когда другая работа с этими данными "
        L"закончится.\n" +
        StringToWString(StatusVectorToText(status));
    throw VIBException(message, details, status, path, line, LocationErrorText(message + L" " + details, path, line));
}
