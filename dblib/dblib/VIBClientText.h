#pragma once

// Text as it crosses into and out of the Firebird client. The connection's character set is WIN1251, so SQL
// texts and text values travel as CP1251 bytes, while the layer's narrow interface texts are in the local code
// page. A character that CP1251 cannot hold becomes "?"; a byte that CP1251 leaves undefined decodes as "?".

#include <string>

std::string WStringToClient(const std::wstring& text);
std::wstring ClientToWString(const std::string& bytes);

// Local code page <-> client bytes.
std::string LocalToClient(const std::string& text);
std::string ClientToLocal(const std::string& bytes);

// Messages of the client library: UTF-8 when they are valid UTF-8, otherwise CP1251; never throws.
std::wstring DecodeClientMessage(const std::string& bytes);
