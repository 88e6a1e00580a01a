#pragma once

// What a status vector of the Firebird client names beside its texts: the error codes, the operating system's error
// numbers, the file of an input or output error.

#include <ibase.h>

#include <optional>
#include <string>
#include <vector>

// The vector holds the argument of the kind (isc_arg_gds: an error code, isc_arg_unix: the operating system's).
bool StatusHoldsArgument(const ISC_STATUS* status, ISC_STATUS kind, ISC_STATUS value);
// The vector names the error code among its errors.
bool StatusHolds(const ISC_STATUS* status, ISC_STATUS code);
// The error codes of a failed vector (its isc_arg_gds entries up to its end or its first warning), in order; none
// for a vector of success.
std::vector<ISC_STATUS> StatusErrorCodes(const ISC_STATUS* status);
// The vector tells that the connection is gone: the server ended it (a deleted attachment, a shutdown) or the
// network lost it.
bool StatusTellsConnectionLost(const ISC_STATUS* status);
// The text argument of the error code, the first one after the code being 1, as the engine sent it (in the
// connection's character set); empty when the vector names no such code or the code has fewer texts.
std::string TextOfError(const ISC_STATUS* status, ISC_STATUS code, int which);
// The number argument of the error code: its first number, or its first text when that is all digits (the engine
// sends a number wider than a word, a transaction's, as its digits); none when the vector names no such code or the
// code has no number.
std::optional<ISC_STATUS> NumberOfError(const ISC_STATUS* status, ISC_STATUS code);
// The file of the engine's input or output error ("I/O error during "open" operation for file ..."): the second text
// after the code; empty when the vector names none.
std::string FailedFile(const ISC_STATUS* status);
