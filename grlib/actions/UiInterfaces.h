#pragma once

// The questions that the non-visual libraries put to the user, as eight small interfaces over standard
// types only, so that graph actions, drawings and report code never see a window. The user-interface
// library implements them on windows (uilib/common/UiInterfaceDialogs.h). An implementation is always held by a
// shared pointer made for its concrete class, which destroys it; the interfaces themselves cannot be
// deleted through.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VImageSource;

class VAUIImageView
{
public:
    virtual bool Show(const std::wstring& caption, std::shared_ptr<VImageSource> source) = 0;

protected:
    ~VAUIImageView() = default;
};

class VAUIInputDialog
{
public:
    // True when the user confirmed; the value is then the text entered, else the default.
    virtual bool Show(const std::wstring& caption, const std::wstring& defaultValue) = 0;
    virtual const std::wstring& GetValue() const = 0;

protected:
    ~VAUIInputDialog() = default;
};

class VAUIProgressDialog
{
public:
    virtual void Open(std::size_t barCount, const std::wstring& title) = 0;
    virtual void Close() = 0;
    virtual void SetRange(std::size_t bar, unsigned maximum) = 0;
    virtual void SetPosition(std::size_t bar, unsigned position) = 0;
    virtual void SetMessage(std::size_t line, const std::wstring& text) = 0;
    virtual bool IsCancelled() = 0;

protected:
    ~VAUIProgressDialog() = default;
};

class VAUIPropertyDialog
{
public:
    // True when the user saved the edited values.
    virtual bool Show(const std::wstring& title) = 0;
    virtual std::size_t GetCount() const = 0;
    // A name that is there already keeps its value.
    virtual void AddProperty(const std::wstring& name, const std::wstring& value) = 0;
    virtual void InsertProperty(const std::wstring& name, const std::wstring& value) = 0;
    virtual const std::wstring& GetProperty(const std::wstring& name) const = 0;
    virtual void Clear() = 0;

protected:
    ~VAUIPropertyDialog() = default;
};

class VAUISaveFileDialog
{
public:
    virtual bool Show() = 0;
    // Description and pattern pairs, all joined by "|".
    virtual void SetWildcard(const std::wstring& wildcard) = 0;
    virtual std::wstring GetWildcard() const = 0;
    virtual void SetPath(const std::wstring& path) = 0;
    virtual std::wstring GetPath() const = 0;

protected:
    ~VAUISaveFileDialog() = default;
};

class VAUISelectDirDialog
{
public:
    virtual bool Show() = 0;
    virtual void SetPath(const std::wstring& path) = 0;
    virtual std::wstring GetPath() const = 0;

protected:
    ~VAUISelectDirDialog() = default;
};

class VAUISelectItemDialog
{
public:
    // True when the user confirmed a choice out of a list that is not empty.
    virtual bool Show(const std::wstring& caption, const std::wstring& message) = 0;
    virtual void SetItems(const std::vector<std::wstring>& items) = 0;
    virtual void SetValue(const std::wstring& value) = 0;
    virtual std::wstring GetValue() const = 0;
    // The index of the last confirmed choice; -1 before the first.
    virtual std::int64_t GetSelection() const = 0;

protected:
    ~VAUISelectItemDialog() = default;
};

class VAUIWebView
{
public:
    // Opens the address in the desktop's browser.
    virtual bool Show(const std::wstring& address) = 0;

protected:
    ~VAUIWebView() = default;
};
