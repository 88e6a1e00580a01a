// Fuzz target: a picture's name made from data, written into the picture folder of a statement page and linked
// from it. Whatever the name, the picture is written directly inside the folder or not at all, nothing appears
// beside the page, and the link names a file of the folder; a crash, an exception or undefined behaviour is a
// finding, a picture or link outside the folder too (the target aborts).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "baselib/folders/VFileName.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/VPicture.h"
#include "fuzz/VFuzzTempFile.h"
#include "uilib/htmlexport/HtmlPictureFolder.h"

namespace fs = std::filesystem;

namespace
{
void Require(bool condition)
{
    if (!condition)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile pages("pages");
    const std::wstring name = Utf8ToWString(std::string(reinterpret_cast<const char*>(data), size));
    const VHtmlPictureFolder folder(VFileName(platform::ToWide(pages.Path() / "statement.html")));
    Require(folder.Create());
    VPicture picture;
    picture.data = {0x89, 'P', 'N', 'G'};
    folder.Write(picture, name);

    const fs::path images = pages.Path() / "statement_images";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(pages.Path()))
        Require(entry.path() == images || (entry.is_regular_file() && entry.path().parent_path() == images));
    const std::wstring link = folder.Link(name);
    const std::wstring own = L"statement_images/";
    Require(link.compare(0, own.size(), own) == 0 && link.find(L'/', own.size()) == std::wstring::npos);
    return 0;
}
