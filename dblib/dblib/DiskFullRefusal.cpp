#include "dblib/dblib/DiskFullRefusal.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/StatusArguments.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatusText.h"

#include <cerrno>

void ThrowIfDiskFull(const std::wstring& failure, const ISC_STATUS* status, const char* path, int line)
{
    if (!StatusFailed(status) || !StatusHolds(status, isc_io_error))
        return;
    const bool quota = StatusHoldsArgument(status, isc_arg_unix, EDQUOT);
    if (!quota && !StatusHoldsArgument(status, isc_arg_unix, ENOSPC))
        return;
    // The engine gives the file's name in the connection's character set (WIN1251 for the suite's databases).
    const std::string failed = FailedFile(status);
    const std::wstring file = failed.empty() ? L"базы данных" : DecodeClientMessage(failed);
    const std::wstring full = quota ? L"Место, отведённое пользователю на диске этого файла (квота), исчерпано"
                                    : L"Диск, на котором лежит этот файл, заполнен";
    const std::wstring remedy =
        quota ? L"Освободите место на этом диске или увеличьте квоту пользователя" : L"Освободите место на этом диске";
    throw VIBException(L"Нет места на диске для файла " + file + L".",
                       (failure.empty() ? L"" : failure + L" ") + full +
                           L": последнее изменение не записано, а записанное прежде сохранено. " + remedy +
                           L" и повторите действие.\n" + StringToWString(StatusVectorToText(status)),
                       status, path, line);
}
