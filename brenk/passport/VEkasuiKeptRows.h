#pragma once

// The rows of an EKASUI entity file read to its end once and kept, so that the importers of the run that walk the
// same file (NAKL.xml's bolt slots and long rails) take its rows from memory instead of parsing it again: each row's
// attributes as the reader read them, and the root's VersionDate. The attribute names are held once for the file and
// the values of all rows in one UTF-8 text (a field is its name's index and where its value begins, the value ending
// where the next field's begins), so that the rows cost about what their values do: less than the file on disk.

#include "brenk/passport/VXmlRowStream.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class VEkasuiKeptRows
{
public:
    explicit VEkasuiKeptRows(std::wstring versionDate) : versionDate(std::move(versionDate)) {}

    // The row's fields after those before it: read into a row, or the attributes of a row element as the parser gave
    // them (the first of two equal names is the one given).
    void Add(const VXmlRow& row);
    void Add(const std::vector<std::pair<std::wstring, std::wstring>>& attributes);
    std::size_t Rows() const { return rowStarts.size(); }
    // The attribute of the row (from 0); none when the row lacks it.
    std::optional<std::wstring> Attribute(std::size_t row, const std::wstring& name) const;
    const std::wstring& VersionDate() const { return versionDate; }
    // The rows all added: what was reserved for more is given back.
    void Shrink();
    // The bytes that the kept rows take (their names, fields, row starts and values, as Shrink leaves them).
    std::size_t Bytes() const;

private:
    // Where the value begins in the values (a kept file is far below 4 GB).
    struct VField
    {
        std::uint32_t name;
        std::uint32_t begin;
    };

    template <class Fields> void AddRow(const Fields& row);
    // The index of the attribute's name (added when new), the field at the place given in the row being added.
    std::uint32_t NameIndex(const std::wstring& name, std::size_t place);

    std::wstring versionDate;
    // The attribute names by their index, and their indexes by name (a file's rows may name many of their own).
    std::vector<std::wstring> names;
    std::unordered_map<std::wstring, std::uint32_t> indexes;
    // What the names and their index take (Bytes).
    std::size_t nameBytes = 0;
    std::vector<VField> fields;
    // The first field of each row.
    std::vector<std::uint32_t> rowStarts;
    std::string values;
};
