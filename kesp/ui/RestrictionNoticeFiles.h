#pragma once

// The two files of a speed-restriction notice: the package's XML text in the folders "Для FTP" (UTF-8 without a
// byte-order mark) and "Для WEB-службы" (with one) of the folder "Ограничения (XML)" under the root folder. Both
// folders are made when they are missing, lines end with CR LF, and the package name is cleaned for the file
// system.

#include <string>

struct VOverstepPackage;

// The root folder of the notices: the export folder when it names a folder (it holds a "\" or a "/"), otherwise
// the folder of the running ride.
std::wstring NoticeRootFolder(const std::wstring& exportFolder, const std::wstring& rideFolder);

// True when both files were written; every file that could not be is logged with its path.
bool WriteRestrictionNoticeFiles(const VOverstepPackage& package, const std::wstring& rootFolder);
