#pragma once

// The space in which a process id names a process: this host's boot and the pid namespace of this process. An id read
// from a file names the process that wrote it only when the file was written in the same space; one written on this
// machine in an earlier boot names none.

#include <string>
#include <string_view>

// "<boot id>:<device>:<inode>" of this host's boot and this process's pid namespace; empty when the system does not
// tell them (no /proc).
const std::string& ProcessSpace();

// This machine's identity, which stays over its boots (/etc/machine-id); empty when it has none.
const std::string& MachineIdentity();

// The mark of the space this process runs in, "<MachineIdentity>/<ProcessSpace>", kept beside a process id written to
// a file; empty when the system does not tell the space.
std::string ProcessSpaceMark();

// Where a process whose id was written with the mark ran: in this process's space, in an earlier boot of this machine
// (whose processes have all ended), or elsewhere (another host or pid namespace, or no mark at all), where the id
// names no process this one can ask about.
enum class VProcessSpaceOf
{
    Here,
    EarlierBoot,
    Elsewhere,
};
VProcessSpaceOf SpaceOfMark(std::string_view mark);
