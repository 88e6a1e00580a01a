#pragma once

// The space in which a process id names a process: this host's boot and the pid namespace of this process. An id read
// from a file names the process that wrote it only when the file was written in the same space; one written on this
// machine in an earlier boot names none.

#include <string>

// "<boot id>:<device>:<inode>" of this host's boot and this process's pid namespace; empty when the system does not
// tell them (no /proc).
const std::string& ProcessSpace();

// This machine's identity, which stays over its boots (/etc/machine-id); empty when it has none.
const std::string& MachineIdentity();
