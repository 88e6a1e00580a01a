#include "dblib/dblib/VIBServiceRepair.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBServiceRestore.h"
#include "dblib/dblib/VIBServiceRun.h"
#include "dblib/dblib/VIBTrace.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace
{
const char* const LocalServer = "127.0.0.1";

void WaitASecond(VServiceProgress& progress)
{
    std::this_thread::sleep_for(std::chrono::seconds(1));
    progress.Update();
}

// Removes the temporary backup file when the repair leaves, whether it succeeded or not.
class VTemporaryFile
{
public:
    explicit VTemporaryFile(const std::string& path) : path(path) {}
    VTemporaryFile(const VTemporaryFile&) = delete;
    VTemporaryFile& operator=(const VTemporaryFile&) = delete;
    ~VTemporaryFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

private:
    std::filesystem::path path;
};

void CopyDamaged(const std::string& damagedPath, const std::string& copyPath)
{
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::path(damagedPath), std::filesystem::path(copyPath), error);
    if (error)
        throw std::runtime_error(WStringToString(L"Не удалось скопировать поврежденную БД в " +
                                                 StringToWString(copyPath) + L": " + StringToWString(error.message())));
    DbLog(VDbLogLevel::Info, L"Копия поврежденной БД: " + StringToWString(copyPath));
}

void Restore(VIBService& service, const std::string& temporaryPath, const std::string& repairedPath,
             VServiceProgress& progress)
{
    try
    {
        RunRestoreRequest(
            service, BuildRestoreRequest(temporaryPath, repairedPath, VRestoreCharsetFix::None, isc_spb_res_create),
            repairedPath, progress.window.get());
    }
    catch (const std::exception& error)
    {
        DbLog(VDbLogLevel::Debug, StringToWString(error.what()));
        DbLog(VDbLogLevel::Debug, L"Restore: one_at_a_time");
        DrainServiceOutput(service);
        WaitASecond(progress);
        RunRestoreRequest(service,
                          BuildRestoreRequest(temporaryPath, repairedPath, VRestoreCharsetFix::None,
                                              isc_spb_res_one_at_a_time | isc_spb_res_replace),
                          repairedPath, progress.window.get());
    }
}
} // namespace

std::string RepairCopyPath(const std::string& damagedPath)
{
    const std::filesystem::path damaged(damagedPath);
    const std::string stem = damaged.stem().string() + ".до исправления";
    for (int number = 1;; ++number)
    {
        const std::string name =
            (number == 1 ? stem : stem + " " + std::to_string(number)) + damaged.extension().string();
        const std::filesystem::path copy = damaged.parent_path() / name;
        std::error_code ignored;
        if (!std::filesystem::exists(copy, ignored))
            return copy.string();
    }
}

std::string ServiceRepairDatabase(VIBService& service, const std::string& damagedPath, const std::string& temporaryPath,
                                  const std::string& repairedPath, const VProgressFactory& createProgress)
{
    VServiceProgress progress(createProgress, L"Исправление БД");
    progress.Update();
    const std::string copyPath = RepairCopyPath(damagedPath);
    RunWhileShutDown(
        service, damagedPath,
        [&]
        {
            WaitASecond(progress);
            CopyDamaged(damagedPath, copyPath);
            const VTemporaryFile temporary(temporaryPath);
            StartService(service, BuildMendRequest(damagedPath));
            ReadServiceOutput(service, progress.window.get(), VOutputProgress::MoveBar, nullptr);
            StartService(service, BuildBackupRequest(damagedPath, temporaryPath,
                                                     isc_spb_bkp_ignore_checksums | isc_spb_bkp_no_garbage_collect));
            ReadServiceOutput(service, progress.window.get(), VOutputProgress::MoveBar, nullptr);
            Restore(service, temporaryPath, repairedPath, progress);
            WaitASecond(progress);
        });
    return copyPath;
}

std::string RepairDatabase(const std::string& damagedPath, const std::string& temporaryPath,
                           const std::string& repairedPath, const VProgressFactory& createProgress)
{
    const VServiceAccount admin = GetServiceAdminAccount();
    VIBService service;
    try
    {
        service.Attach(LocalServer, admin.user, admin.password);
        const std::string copyPath =
            ServiceRepairDatabase(service, damagedPath, temporaryPath, repairedPath, createProgress);
        service.Close();
        return copyPath;
    }
    catch (...)
    {
        try
        {
            service.Close();
        }
        catch (...)
        {
        }
        throw;
    }
}
