#pragma once

// The file that the embedded engine opens for a database name, so that what is checked and claimed before an attach
// is the file the engine then works on.

#include <string>

// The file the engine opens for the name: the one an alias of the engine's databases.conf (in the folder FIREBIRD
// names, or the distribution's, and the files its include lines name) gives, with its macros $(root), $(this), $(install) and $(dir_...) expanded, or the
// name itself, a relative one made absolute against the working folder. An alias whose value names no absolute path
// after the expansion is ignored, as the engine ignores it. Throws a VException with the reason for the user when one
// of those files is there but cannot be read to its end.
std::string EmbeddedEngineFile(const std::string& name);
