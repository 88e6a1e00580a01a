#pragma once

// The unpack folder of the EKASUI ZIP packages (the working folder "ekasui" of the suite's folder layout): emptying
// it, unpacking a package's XML files into it, and finding a file of a package folder by its name whatever the
// letter case of the name on disk.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class VDirectory;

// What a package may unpack to: the number of its entries, the bytes of its XML files together, and how many times
// its compressed size an XML entry of more than ratioFree bytes may unpack to (and the XML entries together, the
// archive's size). The XML tables of a real package
// take some hundred megabytes and deflate some ten to fifty times; deflate reaches a thousand times only on runs of
// one byte, which a bomb is made of.
struct VUnpackLimits
{
    std::uint64_t entries = 10000;
    std::uint64_t bytes = std::uint64_t(2) << 30;
    std::uint64_t ratio = 200;
    std::uint64_t ratioFree = std::uint64_t(1) << 20;
};

struct VUnpackResult
{
    // Every entry went well; otherwise the package was refused whole and the files written before the refusal are
    // removed again (files stays empty).
    bool ok = false;
    // The files written, in archive order.
    std::vector<std::filesystem::path> files;
    // The XML entries refused and not written, in archive order: "Файл NAME не распакован: " and the reason.
    std::vector<std::wstring> refused;
};

// Deletes the files of the layout's unpack folder itself, where a package is unpacked; its subfolders are the
// suite's own ("data" holds the option tables) and stay with what they hold. Links are deleted themselves, never
// followed; an unpack folder that is itself a link is not touched. False, logged, when the
// folder cannot be read ("Не удалось открыть пользовательскую папку: PATH") or a file of it stays ("Не удалось
// очистить пользовательскую папку PATH: " and what stayed).
bool EmptyUnpackFolder(const VDirectory& folders);

// Empties the unpack folder and writes into it, under their bare file names, the entries of the ZIP package whose
// lower-case names end in "xml"; other entries are skipped. An entry with ".." in its path, an absolute path, a
// drive letter, a backslash, or one that is a link is refused (logged, named in the result, not written) and the
// rest goes on. The
// package is refused whole, and the unpacking ends, when it has more entries than the limits allow, when an XML
// entry says it unpacks to more times its compressed size than they allow (nothing of it is written), when its XML
// entries say they unpack together to more than ratioFree bytes and more times the archive's size than they allow
// (nothing of the entry that takes them past it is written), when its XML
// files would unpack to more bytes than they allow or an entry to more than it says (counted from what is written,
// not from what the archive says), when an entry cannot be read or written, and when two XML entries have the same file
// name whatever its letter case (one would replace the other). Every failure is an error line of the program log.
VUnpackResult UnpackPassportZip(const std::wstring& zipPath, const VDirectory& folders,
                                const VUnpackLimits& limits = VUnpackLimits());

// The file of the folder whose name equals the name without regard to letter case ("Way.xml" finds "WAY.xml");
// none when there is none or when two files match.
std::optional<std::filesystem::path> FindPackageFile(const std::filesystem::path& folder, const std::wstring& name);
