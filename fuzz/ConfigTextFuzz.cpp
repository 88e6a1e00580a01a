// Fuzz target: structured texts from outside (the control source's packets, the settings and database files of the
// on-board program) through the INI, JSON and XML loaders into tag trees with path keys. A loader that accepts
// leaves no error entry; one that refuses leaves exactly the format and the error entries. Any exception, a crash
// or undefined behaviour is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "kesp/acquisition/ConfigTextLoaders.h"

namespace
{
void Load(bool (*loader)(VTagTree&, const std::wstring&), const std::wstring& text)
{
    VTagTree tree;
    const bool loaded = loader(tree, text);
    if (!tree.Contains(FormatImportedKey) || loaded == tree.Contains(ErrorMessageKey))
        std::abort();
    if (!loaded && tree.GetSize() != 2)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A control packet is at most one datagram of 4096 bytes, read as UTF-8.
    const std::wstring text = Utf8ToWString(std::string(reinterpret_cast<const char*>(data), size));
    Load(LoadIniText, text);
    Load(LoadJsonText, text);
    Load(LoadXmlText, text);
    return 0;
}
