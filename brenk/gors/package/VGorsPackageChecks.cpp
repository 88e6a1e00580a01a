#include "brenk/gors/package/VGorsPackageChecks.h"

#include "baselib/platform/WidePaths.h"
#include "brenk/gors/package/VGorsImportContext.h"
#include "brenk/gors/package/VGorsImporter.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportText.h"

namespace
{
const wchar_t FirstFileSuffix[] = L".00.xml";

// A package of at most this many rows (a road's directions, its ways) is light in memory: it holds no place of the
// read-ahead, so that the package of the step after it is read meanwhile.
constexpr std::int32_t LightPackageRows = 1000;
} // namespace

VGorsCheckedPackage CheckGorsPackage(const std::wstring& folder, const VGorsImporter& importer,
                                     const std::stop_token& stop)
{
    VGorsCheckedPackage package{LatinUpperCase(importer.entity) + FirstFileSuffix, nullptr};
    const auto found = FindPackageFile(platform::ToPath(folder), package.firstFile);
    if (!found)
        return package;
    // The reader opens the files under the name that they have on disk.
    std::wstring name = platform::ToWide(found->filename());
    name.resize(name.size() - std::wstring(FirstFileSuffix).size());
    // The reader's check of the whole package counts its rows on the way, and notes the ways that they name, those of
    // the rows that the importer's checks refuse apart.
    package.reader = std::make_unique<VBpdPackageReader>(
        folder, name, importer.counts, std::vector<std::wstring>{L"UP_NOM", L"PUT_NOM"}, stop, importer.tries);
    return package;
}

VGorsPackageChecks::VGorsPackageChecks(VGorsImportContext& context, const std::vector<const VGorsImporter*>& importers)
    : context(context),
      packages(importers,
               [folder = context.folder](const VGorsImporter* importer, const std::stop_token& stop)
               { return CheckGorsPackage(folder, *importer, stop); },
               [](const VGorsCheckedPackage& package)
               { return !package.reader || package.reader->GetRowCount() <= LightPackageRows; })
{
    context.packages = this;
}

VGorsPackageChecks::~VGorsPackageChecks()
{
    context.packages = nullptr;
}

VGorsCheckedPackage VGorsPackageChecks::Take(const VGorsImporter& importer)
{
    return packages.Take(&importer);
}
