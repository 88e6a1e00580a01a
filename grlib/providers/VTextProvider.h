#pragma once

// Lines of text that an element shows instead of points, and the list of lines that the ride graph sheets fill.

#include <cstddef>
#include <string>
#include <vector>

class VTextProvider
{
public:
    virtual ~VTextProvider() = default;
    virtual std::size_t GetLineCount() = 0;
    // std::out_of_range for an index at or past the line count.
    virtual const std::wstring& GetLine(std::size_t index) = 0;
};

class VUserTextProvider : public VTextProvider
{
public:
    std::size_t GetLineCount() override { return lines.size(); }
    const std::wstring& GetLine(std::size_t index) override { return lines.at(index); }

    void AddLine(const std::wstring& text) { lines.push_back(text); }
    void Clear() { lines.clear(); }

private:
    std::vector<std::wstring> lines;
};
