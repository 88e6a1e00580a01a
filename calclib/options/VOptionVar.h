#pragma once

// One user-adjustable option: a named text value with its default, its place in the options editor and, for
// options with a fixed set of values, the list of accepted texts.
//
// Code tests options by 64-bit hashes rather than by texts: the key hash finds a variable in its set, and the value
// hash, kept current at every change of the value, answers "is the value X" with one comparison.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Which editor the options editor offers for a variable.
enum class VOptionKind : std::int32_t
{
    Text = 1,   // a drop-down of the choices when there are any, else free text
    Folder = 2, // a folder picker
    File = 3,   // a file picker
    Colour = 4, // a colour picker; the value is the colour's text
};

// How an option file keeps the value.
enum class VOptionStorage
{
    Plain,  // as it is
    Sealed, // sealed with the user's key (passwords)
};

// A count that moves whenever an option value anywhere in the process may have changed: a value set, a variable
// made, copied, assigned or destroyed. Code that reads options on every frame keeps what it read until it moves.
inline std::atomic<std::uint64_t> optionChangeCounter{0};
inline std::uint64_t OptionChangeCount()
{
    return optionChangeCounter.load(std::memory_order_acquire);
}
inline void MarkOptionChange()
{
    optionChangeCounter.fetch_add(1, std::memory_order_acq_rel);
}

// The hash by which option keys and option values are compared (64-bit FNV-1a over the UTF-16 code units).
std::uint64_t OptionHash(const std::wstring& text);

class VOptionVar
{
public:
    VOptionVar(VOptionKind kind, std::wstring key, std::wstring defaultValue, std::wstring section, std::wstring title);
    // The same, with the choice list given as one text whose choices are separated by ";".
    VOptionVar(VOptionKind kind, std::wstring key, std::wstring defaultValue, std::wstring section, std::wstring title,
               const std::wstring& choices);

    VOptionVar& AddChoice(const std::wstring& choice);

    VOptionKind GetKind() const { return kind; }
    VOptionStorage GetStorage() const { return storage; }
    void SetStorage(VOptionStorage value) { storage = value; }
    const std::wstring& GetKey() const { return key; }
    const std::wstring& GetValue() const { return value; }
    const std::wstring& GetDefault() const { return defaultValue; }
    const std::wstring& GetTitle() const { return title; }
    const std::wstring& GetSection() const { return section; }

    size_t GetChoiceCount() const { return choices.size(); }
    // Raises std::out_of_range for a position not below the count.
    const std::wstring& GetChoice(size_t index) const;
    const std::vector<std::wstring>& GetChoices() const { return choices; }
    // Position of the value in the choice list (exact comparison); the choice count when it is not there.
    size_t GetChoiceIndex() const;

    // The value becomes the text; with a choice list, a text that is no choice gives the default instead.
    // Returns false when the text was refused that way.
    bool SetValue(const std::wstring& text);
    void SetChoice(size_t index);
    // The default, and a sealed text kept unopened (KeepUnopened) is given up.
    void ResetToDefault();

    // A sealed text of an option file that could not be opened here (sealed with another key, or the user's key
    // file refused): a save writes it back as it was while the value stays the one the variable had when the text
    // was read, so that a password that cannot be opened is not lost by a save of the set.
    void KeepUnopened(const std::wstring& stored);
    // That text while the value has stayed as it was, else nothing.
    const std::wstring* Unopened() const;

    std::uint64_t GetKeyHash() const { return keyHash; }
    std::uint64_t GetValueHash() const { return valueHash; }
    bool ValueIs(const std::wstring& text) const { return OptionHash(text) == valueHash; }
    bool ValueIs(const wchar_t* text) const;
    bool ValueHashIs(std::uint64_t hash) const { return hash == valueHash; }
    bool IsYes() const;
    bool IsNo() const;

    // The whole value read as a number (double or 32-bit int); anything else raises
    // "Некорректное значение %1% параметра %2%".
    template <class T> T GetValue() const;
    // The whole value read as a float in the classic notation ("1548.0"); a decimal comma, a dangling exponent or
    // anything else raises "Некорректное значение %1% параметра %2%" with the value and the key.
    float GetFloat() const;

private:
    // Moves the option change count with every special member of the variable.
    struct VChangeMark
    {
        VChangeMark() { MarkOptionChange(); }
        VChangeMark(const VChangeMark&) { MarkOptionChange(); }
        VChangeMark& operator=(const VChangeMark&)
        {
            MarkOptionChange();
            return *this;
        }
        ~VChangeMark() { MarkOptionChange(); }
    };

    void AssignValue(std::wstring text);

    VOptionKind kind;
    std::wstring key;
    std::wstring value;
    std::wstring defaultValue;
    std::wstring section;
    std::wstring title;
    std::vector<std::wstring> choices;
    std::uint64_t keyHash;
    std::uint64_t valueHash;
    VOptionStorage storage = VOptionStorage::Plain;
    std::wstring unopened;
    std::uint64_t unopenedValueHash = 0;
    VChangeMark changeMark;
};

template <> double VOptionVar::GetValue<double>() const;
template <> std::int32_t VOptionVar::GetValue<std::int32_t>() const;
