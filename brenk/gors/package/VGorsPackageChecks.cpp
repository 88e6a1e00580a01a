#include "brenk/gors/package/VGorsPackageChecks.h"

#include "baselib/platform/WidePaths.h"
#include "brenk/gors/package/VGorsImportContext.h"
#include "brenk/gors/package/VGorsImporter.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportText.h"

#include <utility>

namespace
{
const wchar_t FirstFileSuffix[] = L".00.xml";
} // namespace

VGorsCheckedPackage CheckGorsPackage(const std::wstring& folder, const VGorsImporter& importer)
{
    VGorsCheckedPackage package{LatinUpperCase(importer.entity) + FirstFileSuffix, nullptr};
    const auto found = FindPackageFile(platform::ToPath(folder), package.firstFile);
    if (!found)
        return package;
    // The reader opens the files under the name that they have on disk.
    std::wstring name = platform::ToWide(found->filename());
    name.resize(name.size() - std::wstring(FirstFileSuffix).size());
    // The reader's check of the whole package counts its rows on the way.
    package.reader = std::make_unique<VBpdPackageReader>(folder, name, importer.counts);
    return package;
}

VGorsPackageChecks::VGorsPackageChecks(VGorsImportContext& context, const std::vector<const VGorsImporter*>& importers)
    : context(context)
{
    std::vector<std::pair<const VGorsImporter*, std::promise<VGorsCheckedPackage>>> promised;
    for (const VGorsImporter* importer : importers)
        if (!packages.contains(importer))
        {
            promised.emplace_back(importer, std::promise<VGorsCheckedPackage>());
            packages.emplace(importer, promised.back().second.get_future());
        }
    // A package left unread when the thread stops breaks its promise: nobody takes it, as the run has ended.
    reading = std::jthread(
        [folder = context.folder, promised = std::move(promised)](std::stop_token stop) mutable
        {
            for (auto& [importer, promise] : promised)
            {
                if (stop.stop_requested())
                    return;
                try
                {
                    promise.set_value(CheckGorsPackage(folder, *importer));
                }
                catch (...)
                {
                    promise.set_exception(std::current_exception());
                }
            }
        });
    context.packages = this;
}

VGorsPackageChecks::~VGorsPackageChecks()
{
    context.packages = nullptr;
    reading.request_stop();
    reading.join();
}

VGorsCheckedPackage VGorsPackageChecks::Take(const VGorsImporter& importer)
{
    const auto found = packages.find(&importer);
    if (found == packages.end())
        return CheckGorsPackage(context.folder, importer);
    std::future<VGorsCheckedPackage> package = std::move(found->second);
    packages.erase(found);
    return package.get();
}
