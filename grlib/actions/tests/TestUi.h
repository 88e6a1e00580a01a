#pragma once

// User-interface callbacks of the action tests: each answers as the test set it and keeps what it was asked.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grlib/actions/UiInterfaces.h"

class VAnsweringSelectItemDialog final : public VAUISelectItemDialog
{
public:
    // The choice is the item at answer; a negative answer is a refusal.
    bool Show(const std::wstring& caption, const std::wstring& message) override
    {
        captions.push_back(caption);
        messages.push_back(message);
        if (answer < 0 || answer >= static_cast<std::int64_t>(items.size()))
            return false;
        value = items[static_cast<std::size_t>(answer)];
        selection = answer;
        return true;
    }
    void SetItems(const std::vector<std::wstring>& values) override { items = values; }
    void SetValue(const std::wstring& text) override { value = preselected = text; }
    std::wstring GetValue() const override { return value; }
    std::int64_t GetSelection() const override { return selection; }

    std::int64_t answer = -1;
    std::vector<std::wstring> items;
    std::wstring preselected;
    std::wstring value;
    std::int64_t selection = -1;
    std::vector<std::wstring> captions;
    std::vector<std::wstring> messages;
};

// Keeps every caption and source it is asked to show.
class VRecordingImageView final : public VAUIImageView
{
public:
    bool Show(const std::wstring& caption, std::shared_ptr<VImageSource> source) override
    {
        captions.push_back(caption);
        sources.push_back(std::move(source));
        return true;
    }

    std::vector<std::wstring> captions;
    std::vector<std::shared_ptr<VImageSource>> sources;
};

class VRecordingWebView final : public VAUIWebView
{
public:
    bool Show(const std::wstring& address) override
    {
        addresses.push_back(address);
        return true;
    }

    std::vector<std::wstring> addresses;
};

class VRecordingProgressDialog final : public VAUIProgressDialog
{
public:
    void Open(std::size_t, const std::wstring& title) override
    {
        titles.push_back(title);
        ++open;
    }
    void Close() override { --open; }
    void SetRange(std::size_t, unsigned value) override { maximum = value; }
    void SetPosition(std::size_t, unsigned value) override { position = value; }
    void SetMessage(std::size_t, const std::wstring& text) override { messages.push_back(text); }
    bool IsCancelled() override { return false; }

    int open = 0;
    unsigned maximum = 0;
    unsigned position = 0;
    std::vector<std::wstring> titles;
    std::vector<std::wstring> messages;
};

// Confirms the folder the test gives unless it is told to refuse.
class VAnsweringSelectDirDialog final : public VAUISelectDirDialog
{
public:
    bool Show() override
    {
        ++shown;
        return confirm;
    }
    void SetPath(const std::wstring& value) override { path = value; }
    std::wstring GetPath() const override { return path; }

    bool confirm = true;
    std::wstring path;
    int shown = 0;
};

// Confirms with the answer unless it is told to refuse.
class VAnsweringInputDialog final : public VAUIInputDialog
{
public:
    bool Show(const std::wstring& caption, const std::wstring& defaultValue) override
    {
        captions.push_back(caption);
        value = confirm ? answer : defaultValue;
        return confirm;
    }
    const std::wstring& GetValue() const override { return value; }

    bool confirm = true;
    std::wstring answer;
    std::wstring value;
    std::vector<std::wstring> captions;
};

// Shows the values it was given (kept by name), then takes the test's edits unless it is told to refuse.
class VAnsweringPropertyDialog final : public VAUIPropertyDialog
{
public:
    bool Show(const std::wstring& title) override
    {
        titles.push_back(title);
        shown = values;
        if (!confirm)
            return false;
        for (const auto& [name, value] : edits)
            values[name] = value;
        return true;
    }
    std::size_t GetCount() const override { return values.size(); }
    void AddProperty(const std::wstring& name, const std::wstring& value) override { values.emplace(name, value); }
    void InsertProperty(const std::wstring& name, const std::wstring& value) override { values[name] = value; }
    const std::wstring& GetProperty(const std::wstring& name) const override
    {
        static const std::wstring none;
        const auto found = values.find(name);
        return found == values.end() ? none : found->second;
    }
    void Clear() override { values.clear(); }

    bool confirm = true;
    std::map<std::wstring, std::wstring> edits;
    std::map<std::wstring, std::wstring> values;
    std::map<std::wstring, std::wstring> shown;
    std::vector<std::wstring> titles;
};

// Confirms the path the test gives (or the proposed one when the test gives none) unless told to refuse.
class VAnsweringSaveFileDialog final : public VAUISaveFileDialog
{
public:
    bool Show() override
    {
        ++shown;
        if (!answer.empty())
            path = answer;
        return confirm;
    }
    void SetWildcard(const std::wstring& value) override { wildcard = value; }
    std::wstring GetWildcard() const override { return wildcard; }
    void SetPath(const std::wstring& value) override { path = proposed = value; }
    std::wstring GetPath() const override { return path; }

    bool confirm = true;
    std::wstring answer;
    std::wstring wildcard;
    std::wstring proposed;
    std::wstring path;
    int shown = 0;
};
