/*
 * Searches a status vector, which is a run of arguments that each begin with their kind and end at
 * isc_arg_end. Each walk steps two words at a time, or three for a counted string, and stays
 * within ISC_STATUS_LENGTH. The other searches build on StatusHoldsArgument and TextOfError, so a
 * change in how these step affects them too.
 */
#include "dblib/dblib/StatusArguments.h"

#include <algorithm>
#include <cstddef>

bool StatusHoldsArgument(const ISC_STATUS* status, ISC_STATUS kind, ISC_STATUS value)
{
    for (std::size_t i = 0; i + 1 < ISC_STATUS_LENGTH && status[i] != isc_arg_end;)
    {
        // Stepping by whole arguments keeps a value from being taken for a kind: in
        // isc_arg_number, 1 the 1 equals isc_arg_gds but is not read as one.
        if (status[i] == kind && status[i + 1] == value)
            return true;
        // A counted string takes its length and its address.
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

bool StatusHolds(const ISC_STATUS* status, ISC_STATUS code)
{
    return StatusHoldsArgument(status, isc_arg_gds, code);
}

std::vector<ISC_STATUS> StatusErrorCodes(const ISC_STATUS* status)
{
    std::vector<ISC_STATUS> codes;
    // A vector of success also starts with isc_arg_gds, but with the code 0, and may carry
    // warnings after it.
    if (status[0] != isc_arg_gds || status[1] == 0)
        return codes;
    for (std::size_t i = 0; i + 1 < ISC_STATUS_LENGTH && status[i] != isc_arg_end && status[i] != isc_arg_warning;)
    {
        if (status[i] == isc_arg_gds)
            codes.push_back(status[i + 1]);
        // A counted string takes a length and a pointer; every other argument one word.
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

bool StatusTellsConnectionLost(const ISC_STATUS* status)
{
    for (const ISC_STATUS code : {isc_att_shutdown, isc_network_error, isc_net_read_err, isc_net_write_err,
                                  isc_lost_db_connection, isc_shutdown})
        if (StatusHolds(status, code))
            return true;
    return false;
}

std::string TextOfError(const ISC_STATUS* status, ISC_STATUS code, int which)
{
    // -1 means outside the sought code's arguments, 0 or more is the number of its texts passed.
    // For isc_io_error followed by the texts "open" and "a.fdb" it goes 0, 1, 2, so which = 2
    // gives "a.fdb". Another error code sets it back to -1.
    int texts = -1;
    for (std::size_t i = 0; i + 1 < ISC_STATUS_LENGTH && status[i] != isc_arg_end;)
    {
        if (status[i] == isc_arg_gds)
            texts = status[i + 1] == code ? 0 : -1;
        else if (texts >= 0 && (status[i] == isc_arg_string || status[i] == isc_arg_cstring) && ++texts == which)
            return status[i] == isc_arg_string ? std::string(reinterpret_cast<const char*>(status[i + 1]))
                                               : std::string(reinterpret_cast<const char*>(status[i + 2]),
                                                             static_cast<std::size_t>(status[i + 1]));
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    return {};
}

std::optional<ISC_STATUS> NumberOfError(const ISC_STATUS* status, ISC_STATUS code)
{
    bool ofCode = false;
    for (std::size_t i = 0; i + 1 < ISC_STATUS_LENGTH && status[i] != isc_arg_end;)
    {
        if (status[i] == isc_arg_gds)
            ofCode = status[i + 1] == code;
        else if (ofCode && status[i] == isc_arg_number)
            return status[i + 1];
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    // A number wider than a word (a transaction's) is sent as its digits.
    const std::string digits = TextOfError(status, code, 1);
    // Eighteen digits fit in a long long, so stoll below cannot overflow; a sign or a space makes
    // the text no number.
    const bool number = !digits.empty() && digits.size() <= 18 &&
                        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!number)
        return std::nullopt;
    return static_cast<ISC_STATUS>(std::stoll(digits));
}

std::string FailedFile(const ISC_STATUS* status)
{
    return TextOfError(status, isc_io_error, 2);
}
