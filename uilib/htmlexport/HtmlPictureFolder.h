#pragma once

// The folder of a page's pictures beside the page: the page's path without its extension, followed by "_images".
// Pictures go in under names cleaned as file names are, so that no name made from data reaches outside the
// folder; the page links them relative to itself (the folder's own name, "/" and the picture's name), so that the
// page and its folder can be moved together.

#include <string>

class VFileName;
struct VPicture;

class VHtmlPictureFolder
{
public:
    explicit VHtmlPictureFolder(const VFileName& report);

    // The folder with any missing parents; false when it is not there afterwards.
    bool Create() const;
    // The picture's bytes as the file of the cleaned name, replacing it; false when it cannot be written, the reason
    // then in the program log (the page goes on without that picture).
    bool Write(const VPicture& picture, const std::wstring& name) const;
    // The link of the picture of the name, escaped for a quoted attribute.
    std::wstring Link(const std::wstring& name) const;

private:
    std::wstring path;
    std::wstring ownName;
};
