#pragma once

// The check of a CSV file's bytes as UTF-8 text, line by line.

#include <cstddef>
#include <optional>
#include <string>

// The first line (from 1) that is not UTF-8, and whether it is only the file's end that cuts its last letter
// short (the file is cut off, not of another code page).
struct VNotUtf8
{
    std::size_t line = 0;
    bool cutOff = false;
};

std::optional<VNotUtf8> FirstLineNotUtf8(const std::string& bytes);
