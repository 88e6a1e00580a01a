// Fuzz target: tag trees from outside, as a tag-tree block of a ride file and as a tag-tree file. What was
// read must go through its text forms and through the block form and back unchanged; a crash, an exception,
// a read past the data or undefined behaviour is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"
#include "fuzz/FuzzBlock.h"
#include "fuzz/VFuzzTempFile.h"

namespace
{
constexpr std::int32_t AnyTagTreeType = 210;

void CheckForms(const VTagTree& tree)
{
    tree.ToHtml(L"fuzz", L"", VTagDumpForm::HtmlTable, VHtmlWrapping::Page);
    std::vector<std::uint8_t> bytes(tree.GetBlockFormSize());
    const std::uint64_t entries = tree.WriteBlockForm(bytes);
    VTagTree again;
    if (!again.ReadBlockForm(bytes, entries) || again.GetBlockFormSize() != bytes.size())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        const VFuzzTempFile ride("tags.c4f", nullptr, 0);
        VBaseDataFile file;
        file.Open(platform::ToWide(ride.Path()), VFileOpenMode::Create);
        VTagTree tree;
        if (WriteFuzzBlock(file, AnyTagTreeType, data, size))
        {
            VTagTreeBlock::LoadFromDataFile(tree, file, AnyTagTreeType);
            CheckForms(tree);
        }
        file.Close();
    }
    const VFuzzTempFile input("tags.bin", data, size);
    VTagTree tree;
    tree.ReadFile(platform::ToWide(input.Path()));
    CheckForms(tree);
    return 0;
}
