#pragma once

// Password options as option files keep them: sealed with a key of the user's own, so that a copied or shared
// option file does not give the passwords away.
//
// The key is 32 random bytes in the file ".optionkey" of the user's settings folder, readable by the user alone,
// made the first time a value is sealed or a key of the user's is asked for. A file there that is not the user's own
// regular file of 32 bytes (a link, another user's file, a damaged one) is refused, never replaced; the user's own key
// that others may read (a copy that took the modes of its tools) is made private and used, with a warning. A sealed
// value is the text "{protected}" and the Base64 of a 16-byte synthetic nonce followed by the ciphertext:
//   nonce      = first 16 bytes of HMAC-SHA-256(mac key, option key, 0x00, UTF-8 value)
//   ciphertext = UTF-8 value XOR SHA-256(cipher key, nonce, block number) blocks
// with the mac and cipher keys derived from the user key. The nonce depends on the value only, so an unchanged
// option set writes an unchanged file, and the nonce authenticates the value when it is opened again.

#include <cstddef>
#include <optional>
#include <string>

// The stored text of a password value. Raises a runtime error when the user key can be neither read nor made.
std::wstring SealOptionSecret(const std::wstring& optionKey, const std::wstring& value);

// Whether a stored text is sealed; a text that is not is a password written in the clear.
bool IsSealedOptionSecret(const std::wstring& stored);

// The password of a sealed text; nothing when it was sealed with another key or was changed, or the user key cannot
// be read, with the reason (for the user) in why when it is given.
std::optional<std::wstring> OpenOptionSecret(const std::wstring& optionKey, const std::wstring& stored,
                                             std::wstring* why = nullptr);

// The password of a stored setting that may be sealed: a sealed text opened, a text in the clear (written by hand or
// by an older release) as it is; nothing when a sealed text does not open (another user's key, a changed text), with
// the reason in why when it is given.
std::optional<std::wstring> OpenStoredPassword(const std::wstring& optionKey, const std::wstring& stored,
                                               std::wstring* why = nullptr);

// A new password of length letters and digits drawn from the system's random source. Raises a runtime error when
// the source gives nothing.
std::string RandomPassword(std::size_t length);

// A key of the user's own for another purpose than passwords: length letters and digits derived from the user key
// and the purpose's name, the same on every call for one user and different for every other user. Raises a runtime
// error naming why when the user key can be neither read nor made.
std::string UserKeyText(const std::string& purpose, std::size_t length);

// Where the user key is kept: the settings folder of the working-folder layout, unless a caller chose another
// folder first (the tests keep theirs in a temporary folder).
void SetOptionKeyFolder(const std::string& folder);
