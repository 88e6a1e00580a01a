/*
 * Builds the picture folder's path and its link name from the page's file name, saves pictures
 * into that folder and makes the page's links to them. Write and Link clean a picture's name the
 * same way, so both must be given the same name for a link to find its file.
 */
#include "uilib/htmlexport/HtmlPictureFolder.h"

#include <filesystem>

#include "baselib/folders/VFileName.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/VPicture.h"
#include "calclib/joints/VPictureList.h"

namespace
{
// The page's own name without its extension: a dot in a folder of the path is not the extension's.
std::wstring FolderName(const VFileName& report)
{
    const std::wstring& name = report.GetName();
    // Only the last dot counts: "a.b.html" gives "a.b_images". Without a dot rfind returns npos
    // and substr keeps the whole name.
    return name.substr(0, name.rfind(L'.')) + L"_images";
}
}

VHtmlPictureFolder::VHtmlPictureFolder(const VFileName& report)
    : path(report.GetPath() + FolderName(report)), ownName(FolderName(report))
{
}

bool VHtmlPictureFolder::Create() const
{
    return CreateFolders(path);
}

bool VHtmlPictureFolder::Write(const VPicture& picture, const std::wstring& name) const
{
    const VFileName file(path, VFileName::SanitizeName(name));
    std::wstring refusal;
    if (SavePictureToFile(picture, platform::ToPath(file.GetFullName()), &refusal))
        return true;
    WriteLog(LogLevelError, L"Не удалось сохранить изображение: " + refusal);
    return false;
}

std::wstring VHtmlPictureFolder::Link(const std::wstring& name) const
{
    return HtmlEscape(ownName + L"/" + VFileName::SanitizeName(name));
}
