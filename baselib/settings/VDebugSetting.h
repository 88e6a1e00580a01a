#pragma once

// Developer settings: tuning values read once, on first use, from a line "KEY=value" of a settings file in
// the per-user config folder. A missing file or line keeps the built-in default, so an installation without
// the file runs with the defaults. Each setting is a class named after its key:
//
//   DECLARE_DEBUG_SETTING(CURVE_CARD_HEIGHT, double, 600, VDebugFile::Debug);
//   const double height = CURVE_CARD_HEIGHT::Instance().GetValue();

#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>

enum class VDebugFile
{
    Debug,     // ".debug"
    KespDebug, // ".kespdebug"
};

// Full path of the settings file in the config folder, in the local code page.
std::string DebugSettingsPath(VDebugFile file);
// The first line of the file that is, as a whole, the key, optional blanks, "=", optional blanks and at
// least one more character; none when the file cannot be read to its end (a file there told in the log, once) or has
// no such line. CR LF reads as LF.
std::optional<std::string> FindDebugSettingLine(const std::string& path, const std::string& key);

template <class Tag, class T> class VDebugSetting
{
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, unsigned> ||
                      std::is_same_v<T, float> || std::is_same_v<T, double>,
                  "a developer setting is yes/no, a 32-bit integer or a floating-point number");

public:
    // The process-wide setting, read from its file on first use.
    static const Tag& Instance() { return Mutable(); }
    // The same setting for the few callers that fix its value at run time over the file's (the graph sheets fix
    // their font sizes); every reader sees the new value from then on.
    static Tag& Mutable()
    {
        static Tag instance;
        return instance;
    }

    VDebugSetting(const char* key, T defaultValue, std::string path)
        : value(defaultValue), key(key), path(std::move(path))
    {
        Load();
    }
    VDebugSetting(const VDebugSetting&) = delete;
    VDebugSetting& operator=(const VDebugSetting&) = delete;

    T GetValue() const { return value; }
    void SetValue(T newValue) { value = newValue; }
    const std::string& GetKey() const { return key; }
    const std::string& GetPath() const { return path; }

    void Load()
    {
        if (const std::optional<std::string> line = FindDebugSettingLine(path, key))
            ParseValue(*line);
    }

    // Reads the text after the first "=" (the whole line without one) in the classic locale; the reading
    // stops at the first character that does not belong to the number ("7,5" gives 7). A text that does not
    // begin with a number keeps the value. A yes/no setting reads an integer, 0 for no.
    void ParseValue(const std::string& line)
    {
        const std::size_t equals = line.find('=');
        std::istringstream in(equals == std::string::npos ? line : line.substr(equals + 1));
        in.imbue(std::locale::classic());
        if constexpr (std::is_same_v<T, bool>)
        {
            int number = 0;
            if (in >> number)
                value = number != 0;
        }
        else
        {
            T number{};
            if (in >> number)
                value = number;
        }
    }

private:
    T value;
    std::string key;
    std::string path;
};

#define DECLARE_DEBUG_SETTING(NAME, TYPE, DEFAULT_VALUE, FILE)                                                         \
    class NAME : public VDebugSetting<NAME, TYPE>                                                                      \
    {                                                                                                                  \
    public:                                                                                                            \
        NAME() : VDebugSetting(#NAME, DEFAULT_VALUE, DebugSettingsPath(FILE)) {}                                       \
    }
