// Fuzz target: a report template from outside loaded and built without a database, the built document verified,
// and the template turned into HTML by itself. A template that does not load is a VException; a build that needs
// the database (a query, a chart) or a transformation that fails raises the builder's errors; any other
// exception, a crash or undefined behaviour is a finding.

#include <cstddef>
#include <cstdint>

#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "dblib/dblib/VIBDatabase.h"
#include "fuzz/VFuzzTempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile input("report.xml", data, size);
    const VFuzzTempFile output("report-output");
    VXMLReportBuilder report(true);
    try
    {
        report.LoadTemplate(platform::ToWide(input.Path()));
        const std::string built =
            report.BuildReport(platform::ToWide(output.Path()), L"", boost::make_shared<VIBDatabase>(), nullptr);
        const VXmlDocument document = ReadXmlText(built);
        if (!document || (report.IsProtected() && !VerifySignature(document.get())))
            __builtin_trap();
        const std::string text(reinterpret_cast<const char*>(data), size);
        TransformToHtml(text, text, platform::ToWide(input.Path()));
    }
    catch (const VException&)
    {
    }
    catch (const boost::bad_lexical_cast&)
    {
    }
    catch (const std::runtime_error&)
    {
    }
    return 0;
}
