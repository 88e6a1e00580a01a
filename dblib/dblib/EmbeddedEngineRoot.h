#pragma once

// The embedded engine's configuration folder of the user's own, which FIREBIRD names for the engine of each program
// (PrepareEmbeddedEngine).

#include <filesystem>

// The engine's configuration folder of the user's own: each file of the distribution's (or of the one FIREBIRD
// names) linked, and a firebird.conf of its own whose first line, which wins over a later one of the same key,
// makes the engine share a database file with the other processes of the user through the lock table of the lock
// folder; the distribution's settings follow it. The character set modules are copies in a folder "intl" of its
// own: the engine finds them by the root's path and refuses one whose real path is another. False when it cannot
// be made.
bool MakeEngineRoot(const std::filesystem::path& root, const std::filesystem::path& distribution);
