// Fuzz target: an XML command document from outside loaded and run against a database that is not connected, every
// question answered no. A document that does not load and a statement that cannot run are VExceptions; any other
// exception, a crash or undefined behaviour is a finding.

#include <cstddef>
#include <cstdint>

#include <boost/make_shared.hpp>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "calclib/reports/VXMLCommandRunner.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "fuzz/VFuzzTempFile.h"

namespace
{
class VRefuseAll : public VConfirm
{
public:
    bool Confirm(const std::wstring&, const std::wstring&) override { return false; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile input("commands.xml", data, size);
    VXMLCommandRunner runner;
    try
    {
        runner.LoadCommandDocument(platform::ToWide(input.Path()));
        runner.SetConfirm(boost::make_shared<VRefuseAll>());
        VIBTransaction transaction;
        runner.RunCommands(boost::make_shared<VIBDatabase>(), transaction, nullptr);
    }
    catch (const VException&)
    {
    }
    return 0;
}
