#pragma once

// One setting bound to a key of a settings store. In the store every value is a text entry: a bool as "0" or
// "1", an integer in decimal, a text unchanged. A value goes into the store's tree only by its Save, so that the
// copies a ride or a control packet changes never reach it (the file is written only by VFileConfig::Save).

#include "kesp/acquisition/VFileConfig.h"

#include <cstdint>
#include <memory>
#include <string>

template <class T> struct VConfigValue
{
    // Unbound: never read, never stored.
    explicit VConfigValue(T defaultValue = T()) : value(std::move(defaultValue)) {}
    // Reads the value from the store (the default when the key holds no text); without keepKey the key is cleared
    // after reading, so the value is never written back.
    VConfigValue(std::wstring key, T defaultValue, std::shared_ptr<VFileConfig> store, bool keepKey)
        : key(std::move(key)), store(std::move(store)), value(std::move(defaultValue))
    {
        if (this->store)
            found = Read(this->store->tree, this->key, value);
        if (!keepKey)
            this->key.clear();
    }
    VConfigValue(const VConfigValue&) = default;
    VConfigValue& operator=(const VConfigValue&) = default;

    // Writes the value as text into the store's tree; false for a value without key or store.
    bool Save() const
    {
        if (key.empty() || !store)
            return false;
        store->tree.SetString(key, ToText(value));
        return true;
    }

    std::wstring key;
    std::shared_ptr<VFileConfig> store;
    T value;
    // The key held a text when the value was read, also when the text was not a number.
    bool found = false;

private:
    static bool Read(const VTagTree& tree, const std::wstring& key, bool& out)
    {
        return ReadTextBool(tree, key, &out, out);
    }
    static bool Read(const VTagTree& tree, const std::wstring& key, std::int32_t& out)
    {
        return ReadTextInt(tree, key, &out, out);
    }
    static bool Read(const VTagTree& tree, const std::wstring& key, std::wstring& out)
    {
        return ReadText(tree, key, &out, out);
    }
    static std::wstring ToText(bool v) { return v ? L"1" : L"0"; }
    static std::wstring ToText(std::int32_t v) { return std::to_wstring(v); }
    static const std::wstring& ToText(const std::wstring& v) { return v; }
};
