#pragma once

// The check of a control packet before it is handed on: JSON (members "common" and "ombrik") or XML (root element
// "registrationStart"), read through the text loaders into path keys.

#include <string>

// Whether the packet may be handed on; every reason for refusing it is logged at error level.
bool ParseControlPacket(const std::wstring& text);
