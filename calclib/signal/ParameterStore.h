#pragma once

// The checks and the store shared by the functions that compute one parameter from others.

#include <cstdint>
#include <string>

class VParameter;

extern const std::wstring PARAMETER_NOT_LOADED_TEXT;
extern const std::wstring PARAMETER_SIZE_MISMATCH_TEXT;

// The input is loaded and as long as the result; else the error with its text.
void RequireParameterInput(const VParameter& p, const VParameter& result);
// A value stored as float; one without a value (not a number, infinite, or beyond the float range) leaves 0 and
// marks the point corrupt instead.
void StoreParameterValue(VParameter& result, std::uint64_t i, double value);
