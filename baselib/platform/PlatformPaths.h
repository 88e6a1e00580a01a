#pragma once

// Where the running program and the user's files are.

#include <string>

namespace platform
{
// Full path of the running program (the target of /proc/self/exe).
std::string ProgramPath();
// Folder of the running program, without a trailing "/".
std::string ProgramDir();
// The user's profile folder ($HOME, else the password database entry).
std::string UserProfileDir();
}
