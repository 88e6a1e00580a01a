/*
 * Drives a repair in which two kinds of attachment share the work. The caller's attachment shuts
 * the database down, mends it and brings it online, while backups and restores run on attachments
 * opened just for them. The steps hand over through files: the safety copy is complete before the
 * mend starts, the temporary backup is taken after it, and the restore reads that backup.
 * RunWhileShutDown encloses these steps, so an exception skips the rest and still leads to the
 * attempt to bring the database online.
 */
#include "dblib/dblib/VIBServiceRepair.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBServiceRestore.h"
#include "dblib/dblib/VIBServiceRun.h"
#include "dblib/dblib/VIBTrace.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

namespace
{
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
    // A copy's destructor would remove the file while the restore still needs it.
    VTemporaryFile(const VTemporaryFile&) = delete;
    VTemporaryFile& operator=(const VTemporaryFile&) = delete;
    ~VTemporaryFile()
    {
        // A destructor must not throw while another error is unwinding, so a failed removal is
        // dropped here.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

private:
    std::filesystem::path path;
};

// Runs a streamed backup or restore on an attachment of its own (see VIBService::AttachAnother).
void OnOwnAttachment(const VIBService& service, const std::function<void(VIBService&)>& work)
{
    // RunRestoreRequest detaches the service it was given when it fails. Here that is own, so the
    // caller's attachment stays usable for the second try and for bringing the database online.
    VIBService own;
    service.AttachAnother(own);
    work(own);
    own.Detach();
}

// Both the safety copy and the temporary backup are read as the damaged file stands.
constexpr std::uint32_t DamagedBackupOptions = isc_spb_bkp_ignore_checksums | isc_spb_bkp_no_garbage_collect;

void Restore(VIBService& service, const std::string& temporaryPath, const std::string& repairedPath,
             VServiceProgress& progress)
{
    try
    {
        OnOwnAttachment(service,
                        [&](VIBService& own)
                        {
                            RunRestoreRequest(
                                own, BuildRestoreRequest(repairedPath, VRestoreCharsetFix::None, isc_spb_res_create),
                                temporaryPath, repairedPath, progress.window.get());
                        });
    }
    catch (const std::exception& error)
    {
        // The first error survives only in the log: if the second try fails too, the caller gets
        // the second one's error.
        DbLog(VDbLogLevel::Debug, StringToWString(error.what()));
        DbLog(VDbLogLevel::Debug, L"Restore: one_at_a_time");
        WaitASecond(progress);
        // A new file again: the first restore has dropped what it made, and a database there that it did not make is
        // the user's, never replaced.
        OnOwnAttachment(service,
                        [&](VIBService& own)
                        {
                            RunRestoreRequest(own,
                                              BuildRestoreRequest(repairedPath, VRestoreCharsetFix::None,
                                                                  isc_spb_res_one_at_a_time | isc_spb_res_create),
                                              temporaryPath, repairedPath, progress.window.get());
                        });
    }
}
} // namespace

std::string RepairCopyPath(const std::string& damagedPath, const std::string& temporaryPath)
{
    const std::string stem = std::filesystem::path(damagedPath).stem().string() + ".до исправления";
    const std::filesystem::path folder = std::filesystem::path(temporaryPath).parent_path();
    for (int number = 1;; ++number)
    {
        // The extension is joined as text because replace_extension would cut the suffix after the
        // stem's last dot. For "/data/shop.fdb" and "/tmp/t.fbk" the second try is "/tmp/shop.до
        // исправления 2.fbk".
        const std::filesystem::path copy =
            folder / ((number == 1 ? stem : stem + " " + std::to_string(number)) + ".fbk");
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
    const std::string copyPath = RepairCopyPath(damagedPath, temporaryPath);
    RunWhileShutDown(
        service, damagedPath,
        [&]
        {
            WaitASecond(progress);
            OnOwnAttachment(service, [&](VIBService& own)
                            { StreamBackup(own, damagedPath, copyPath, DamagedBackupOptions, progress.window.get()); });
            // Logged at once, since a later failure leaves the caller without the returned path.
            DbLog(VDbLogLevel::Info, L"Копия поврежденной БД: " + StringToWString(copyPath));
            // Lives until the end of this lambda, past both restore tries, so the file goes before
            // the database is brought online.
            const VTemporaryFile temporary(temporaryPath);
            StartService(service, BuildMendRequest(damagedPath), damagedPath);
            // The mend runs on the server after StartService returns; reading its output to the
            // end keeps the next backup from starting too early.
            ReadServiceOutput(service, progress.window.get(), VOutputProgress::MoveBar, nullptr);
            OnOwnAttachment(
                service, [&](VIBService& own)
                { StreamBackup(own, damagedPath, temporaryPath, DamagedBackupOptions, progress.window.get()); });
            Restore(service, temporaryPath, repairedPath, progress);
            WaitASecond(progress);
        });
    return copyPath;
}

std::string RepairDatabase(const std::string& server, const std::string& damagedPath, const std::string& temporaryPath,
                           const std::string& repairedPath, const VProgressFactory& createProgress)
{
    const VServiceAccount admin = GetServiceAdminAccount();
    VIBService service;
    try
    {
        service.Attach(server, admin.user, admin.password);
        const std::string copyPath =
            ServiceRepairDatabase(service, damagedPath, temporaryPath, repairedPath, createProgress);
        service.Close();
        return copyPath;
    }
    catch (...)
    {
        // A failure to close is swallowed so that the throw below passes on the repair's own
        // error.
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
