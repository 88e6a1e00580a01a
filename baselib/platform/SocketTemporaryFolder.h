#pragma once

// The temporary folder of a program whose libraries make local sockets in it. A local socket's name holds 107 bytes;
// the desktop libraries (GLib's D-Bus server of WebKit's web views among them) cut a longer name short, so that
// every name they try under a long temporary folder is the same one, already taken, and they try for ever.

#include <cstddef>
#include <string>

namespace platform
{
// The longest temporary folder under which the libraries' socket names fit whole (a name adds about 20 bytes).
inline constexpr std::size_t LongestSocketTemporaryFolder = 80;

// Where TMPDIR names a folder longer than that, TMPDIR becomes the first of the user's runtime folder
// (XDG_RUNTIME_DIR) and /tmp that is short enough and that the user may write. Called before any library reads the
// temporary folder. The folder it changed from, or empty when TMPDIR stays.
std::string KeepTemporaryFolderShortForSockets();
}
