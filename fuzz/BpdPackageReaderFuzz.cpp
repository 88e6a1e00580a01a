// Fuzz target: a GORS package from outside. The input is split at form feeds into up to three files way.00.xml,
// way.01.xml and way.02.xml; an input without a form feed is both the first and the second file (so that the step
// from one file to the next sees any header, a number that does not advance included). The reader reads every file
// whole before it gives a row, so a second walk after Rewind must give the same rows, a file it left out must be a
// later one named once, and no row may come from nothing. A crash, an exception, undefined behaviour or a broken
// invariant is a finding (the target aborts).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "brenk/passport/VBpdPackageReader.h"
#include "fuzz/VFuzzTempFile.h"

namespace
{
std::vector<std::string_view> SplitFiles(std::string_view input)
{
    std::vector<std::string_view> files;
    while (files.size() < 2)
    {
        const std::size_t feed = input.find('\f');
        if (feed == std::string_view::npos)
            break;
        files.push_back(input.substr(0, feed));
        input.remove_prefix(feed + 1);
    }
    files.push_back(input);
    if (files.size() == 1)
        files.push_back(input);
    return files;
}

// The rows of one walk from the reader's current row on: each row's NOM and KM as the importers read them.
std::vector<std::optional<std::wstring>> Walk(VBpdPackageReader& reader, std::size_t limit)
{
    std::vector<std::optional<std::wstring>> rows;
    if (!reader.IsValid())
    {
        if (reader.Next())
            std::abort();
        return rows;
    }
    do
    {
        if (rows.size() >= limit)
            std::abort();
        rows.push_back(reader.GetAttribute(L"NOM"));
        rows.push_back(reader.GetNumberText(L"KM"));
    } while (reader.Next());
    return rows;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> files = SplitFiles({reinterpret_cast<const char*>(data), size});
    const VFuzzTempFile folder("package");
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const std::string name = "way.0" + std::to_string(i) + ".xml";
        std::ofstream(folder.Path() / name, std::ios::binary)
            .write(files[i].data(), static_cast<std::streamsize>(files[i].size()));
        bytes += files[i].size();
    }
    VBpdPackageReader reader(platform::ToWide(folder.Path()), L"way");
    // A row element takes at least four bytes ("<w/>"); two values are kept per row.
    const std::size_t limit = 2 * (bytes / 4 + 1);
    const auto first = Walk(reader, limit);
    if (reader.Failed() != !reader.Problems().empty())
        std::abort();
    std::set<std::wstring> leftOut;
    for (const VPackageFileProblem& problem : reader.Problems())
        if (problem.file == L"way.00.xml" || !leftOut.insert(problem.file).second ||
            problem.expected >= reader.GetFileCount() + 1 || problem.expected < 2)
            std::abort();
    if (reader.Rewind() != reader.IsValid() || reader.IsValid() != !first.empty())
        std::abort();
    // The files have not changed: the second walk gives the same rows and notes no new fault.
    if (Walk(reader, limit) != first || reader.Problems().size() != leftOut.size())
        std::abort();
    return 0;
}
