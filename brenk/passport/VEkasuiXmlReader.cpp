/*
 * Walks the rows of an XML file forward, or rows kept in memory, behind the same calls. Open
 * checks the root and leaves the first row current, so a caller uses that row before its first
 * step. The stepping methods then move on and drop hasRow when the rows end or the parse fails,
 * after which GetAttribute gives nothing. GetAttribute picks its source by whether rows are kept
 * and whether Skip has been used.
 */
#include "brenk/passport/VEkasuiXmlReader.h"

#include "brenk/passport/PassportText.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>

VEkasuiXmlReader::VEkasuiXmlReader(const std::wstring& path, const std::wstring& rootName, const std::wstring& rowName,
                                   VEkasuiFields fields)
    : rootName(rootName), rowName(rowName), fields(fields)
{
    valid = Open(path);
    if (!valid)
    {
        hasRow = false;
        row.clear();
    }
}

// The pointer is dereferenced at once, so it must not be null; sharing ownership keeps the rows
// alive as long as the reader.
VEkasuiXmlReader::VEkasuiXmlReader(std::shared_ptr<const VEkasuiKeptRows> rows)
    : fields(VEkasuiFields::Attributes), keptRows(std::move(rows))
{
    versionDate = keptRows->VersionDate();
    valid = hasRow = keptRows->Rows() > 0;
}

bool VEkasuiXmlReader::Open(const std::wstring& path)
{
    if (!stream.Open(path) || !EqualIgnoringCase(stream.Name(), rootName))
        return false;
    VXmlRow root;
    stream.ReadAttributes(root);
    if (const auto found = root.find(L"VersionDate"); found != root.end())
        versionDate = found->second;
    // The row name is checked here alone: the steps that follow take the next element at depth 1
    // whatever its name.
    if (!stream.NextElement(1) || !EqualIgnoringCase(stream.Name(), rowName))
        return false;
    ReadRow();
    return !stream.Failed();
}

void VEkasuiXmlReader::ReadRow()
{
    hasRow = true;
    if (fields == VEkasuiFields::ChildElements)
        stream.ReadChildTexts(row);
    else
        stream.ReadAttributes(row);
}

bool VEkasuiXmlReader::Next()
{
    if (keptRows)
    {
        // Testing hasRow first stops the index at the end: with two rows it goes 0, 1 (true), 2
        // (false), and a further call leaves it at 2.
        hasRow = hasRow && ++keptRow < keptRows->Rows();
        return hasRow;
    }
    if (hasRow && stream.NextElement(1))
    {
        ReadRow();
        if (!stream.Failed())
            return true;
    }
    hasRow = false;
    row.clear();
    return false;
}

bool VEkasuiXmlReader::NextInto(VEkasuiKeptRows& rows)
{
    if (fields == VEkasuiFields::ChildElements)
    {
        const bool more = Next();
        if (more)
            rows.Add(row);
        return more;
    }
    // The first row was read by Open and is not added here, so a caller that wants it among the
    // rows takes it before the first call.
    row.clear();
    if (hasRow && stream.NextElement(1))
    {
        rows.Add(stream.Attributes());
        if (!stream.Failed())
            return true;
    }
    hasRow = false;
    return false;
}

bool VEkasuiXmlReader::Skip()
{
    return Skip({});
}

bool VEkasuiXmlReader::Skip(const std::vector<std::wstring>& keeping)
{
    // A row of child elements is whole only once they are read; a kept row costs nothing to read.
    if (fields == VEkasuiFields::ChildElements || keptRows)
        return Next();
    if (!skipping || keeping != kept)
    {
        std::vector<std::string> names;
        for (const std::wstring& name : keeping)
            names.push_back(WStringToUtf8(name));
        stream.KeepElementsOnly(std::move(names));
        skipping = true;
        kept = keeping;
    }
    row.clear();
    if (hasRow && stream.NextElement(1) && !stream.Failed())
        return true;
    hasRow = false;
    return false;
}

std::optional<std::wstring> VEkasuiXmlReader::GetAttribute(const std::wstring& name) const
{
    if (keptRows)
        return hasRow ? keptRows->Attribute(keptRow, name) : std::nullopt;
    // Of a row skipped, the attributes kept alone (rows that the parser read before the skip have all of theirs).
    if (skipping)
    {
        // A name outside kept gives none even if the stream still holds its value, so the answer
        // does not depend on how far the parser had read ahead.
        const std::wstring* value =
            hasRow && std::find(kept.begin(), kept.end(), name) != kept.end() ? stream.Attribute(name) : nullptr;
        return value == nullptr ? std::nullopt : std::optional<std::wstring>(*value);
    }
    const auto found = row.find(name);
    if (!hasRow || found == row.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::wstring> VEkasuiXmlReader::GetNumberText(const std::wstring& name) const
{
    auto value = GetAttribute(name);
    if (value)
        *value = CommaToPoint(*value);
    return value;
}
