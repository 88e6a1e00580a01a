#pragma once

// The free-form ride information: key/value texts about the car, the crew, the writing program and the
// identity of the recording, stored as one block of data type 239 (HEADER_ADDON). The payload is the
// pairs in key order, each a tagged text of the key followed by a tagged text of the value.

#include <cstdint>
#include <map>
#include <string>

class VBaseDataFile;
class VDataBlock;

namespace VRideInfoKey
{
inline constexpr const wchar_t* Vps = L"VPS";
inline constexpr const wchar_t* VpsNumber = L"VPS_NUMBER";
inline constexpr const wchar_t* VpsEkasui = L"VPS_EKASUI";
inline constexpr const wchar_t* VpsVendor = L"VPS_VENDOR";
inline constexpr const wchar_t* VpsModel = L"VPS_MODEL";
inline constexpr const wchar_t* Chief = L"CHIEF";
inline constexpr const wchar_t* Accompanied = L"ACCOMPANIED";
inline constexpr const wchar_t* ProgVersion = L"PROG_VERSION";
inline constexpr const wchar_t* MachineId = L"MACHINE_ID";
inline constexpr const wchar_t* SessionId = L"SESSION_ID";
inline constexpr const wchar_t* RideId = L"RIDE_ID";
inline constexpr const wchar_t* DfxPath = L"DFX_PATH";
} // namespace VRideInfoKey

class VRideInfoFields
{
public:
    VRideInfoFields() = default;
    VRideInfoFields(const VRideInfoFields& other) = default;
    // Copies the fields; the copy counts as loaded.
    VRideInfoFields& operator=(const VRideInfoFields& other);

    // The empty text when the key is absent.
    const std::wstring& Get(const std::wstring& key) const;
    // True when the key is present, even with an empty value.
    bool Has(const std::wstring& key) const { return fields.count(key) != 0; }
    void Set(const std::wstring& key, const std::wstring& value) { fields[key] = value; }
    const std::map<std::wstring, std::wstring>& GetFields() const { return fields; }
    bool IsLoaded() const { return loaded; }

    const std::wstring& GetVps() const { return Get(VRideInfoKey::Vps); }
    const std::wstring& GetVpsNumber() const { return Get(VRideInfoKey::VpsNumber); }
    const std::wstring& GetVpsVendor() const { return Get(VRideInfoKey::VpsVendor); }
    const std::wstring& GetVpsModel() const { return Get(VRideInfoKey::VpsModel); }
    const std::wstring& GetChief() const { return Get(VRideInfoKey::Chief); }
    const std::wstring& GetAccompanied() const { return Get(VRideInfoKey::Accompanied); }
    const std::wstring& GetProgVersion() const { return Get(VRideInfoKey::ProgVersion); }
    const std::wstring& GetMachineId() const { return Get(VRideInfoKey::MachineId); }
    const std::wstring& GetSessionId() const { return Get(VRideInfoKey::SessionId); }
    const std::wstring& GetRideId() const { return Get(VRideInfoKey::RideId); }
    const std::wstring& GetDfxPath() const { return Get(VRideInfoKey::DfxPath); }
    bool HasMachineId() const { return Has(VRideInfoKey::MachineId); }
    bool HasSessionId() const { return Has(VRideInfoKey::SessionId); }
    bool HasRideId() const { return Has(VRideInfoKey::RideId); }
    bool HasDfxPath() const { return Has(VRideInfoKey::DfxPath); }

    void SetVps(const std::wstring& value) { Set(VRideInfoKey::Vps, value); }
    void SetVpsNumber(const std::wstring& value) { Set(VRideInfoKey::VpsNumber, value); }
    void SetVpsEkasui(const std::wstring& value) { Set(VRideInfoKey::VpsEkasui, value); }
    void SetVpsVendor(const std::wstring& value) { Set(VRideInfoKey::VpsVendor, value); }
    void SetVpsModel(const std::wstring& value) { Set(VRideInfoKey::VpsModel, value); }
    void SetChief(const std::wstring& value) { Set(VRideInfoKey::Chief, value); }
    void SetAccompanied(const std::wstring& value) { Set(VRideInfoKey::Accompanied, value); }
    void SetProgVersion(const std::wstring& value) { Set(VRideInfoKey::ProgVersion, value); }
    void SetMachineId(const std::wstring& value) { Set(VRideInfoKey::MachineId, value); }
    void SetSessionId(const std::wstring& value) { Set(VRideInfoKey::SessionId, value); }
    void SetRideId(const std::wstring& value) { Set(VRideInfoKey::RideId, value); }
    void SetDfxPath(const std::wstring& value) { Set(VRideInfoKey::DfxPath, value); }

    // Adds the pairs of the block whose keys are not yet present; false at the first field with a wrong
    // tag, the pairs read so far staying.
    bool ReadPairs(const VDataBlock& block);
    // Reads the block of the data type unless loaded; does not mark the fields loaded, so a later Load
    // adds only keys not yet present.
    bool Load(VBaseDataFile& file, std::int32_t dataType);
    // Writes the block, replacing the one in the file; false for an empty map or a failed write.
    bool Save(VBaseDataFile& file, std::int32_t dataType) const;

    // What the data set reports when the file has no block of ride information.
    static const std::wstring& GetMissingBlockText();

private:
    std::map<std::wstring, std::wstring> fields;
    bool loaded = false;
};
