// Fuzz target: the registry of configured databases (".databases") from outside: the configuration file read
// as the open-database dialog reads it, each entry parsed into its fields and written back as text. An entry
// of another field count throws std::runtime_error, as the parser states; any other exception, a crash or
// undefined behaviour is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "dblib/dbfunc/VRegisteredDatabase.h"

namespace
{
void ParseEntry(const wxFileConfig& config, const wxString& key)
{
    try
    {
        const VRegisteredDatabase entry = ParseDatabaseString(config.Read(key, wxString()).ToStdWstring());
        if (ParseDatabaseString(entry.GetText()).GetText() != entry.GetText())
            std::abort();
        entry.GetConnectionString();
    }
    catch (const std::runtime_error&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The configuration's complaints about malformed lines are not findings.
    const wxLogNull quiet;
    // The configuration file's parser over the bytes, as the file of the user's profile is read.
    wxMemoryInputStream bytes(data, size);
    const wxFileConfig config(bytes);
    ParseEntry(config, "Database");
    for (long number = 1; config.HasEntry(wxString::Format("Database%ld", number)); ++number)
        ParseEntry(config, wxString::Format("Database%ld", number));
    return 0;
}
