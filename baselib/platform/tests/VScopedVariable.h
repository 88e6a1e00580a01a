#pragma once

// An environment variable set to a value while the object lives, then as it was (unset where it was not set), for
// the tests that come after in the process.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

class VScopedVariable
{
public:
    VScopedVariable(std::string name, const std::string& value) : name(std::move(name))
    {
        if (const char* old = std::getenv(this->name.c_str()); old != nullptr)
            saved = old;
        ::setenv(this->name.c_str(), value.c_str(), 1);
    }
    ~VScopedVariable()
    {
        if (saved)
            ::setenv(name.c_str(), saved->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    VScopedVariable(const VScopedVariable&) = delete;
    VScopedVariable& operator=(const VScopedVariable&) = delete;

private:
    std::string name;
    std::optional<std::string> saved;
};
