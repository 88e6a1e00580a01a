#pragma once

// A report template as the template lists and the parameter grid see it: the attributes of its "report"
// element (name, short name, order, group, filter) and its parameter elements with their values and permitted
// values. Building reports from the template is not part of this class yet.

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>
#include <vector>

class VIBDatabase;

class VXMLReportBuilder
{
public:
    // protect: built reports are signed unless the template's "protect" attribute says otherwise.
    explicit VXMLReportBuilder(bool protect);

    // Reads the template; a VException when the file cannot be read or holds no "report" element.
    void LoadTemplate(const std::wstring& path);

    const std::wstring& GetName() const { return name; }
    const std::wstring& GetShortName() const { return shortName; }
    const std::wstring& GetGroup() const { return group; }
    const std::wstring& GetFilter() const { return filter; }
    int GetOrder() const { return order; }
    const std::wstring& GetTemplatePath() const { return templatePath; }
    bool IsProtected() const { return protect; }

    // The elements named exactly "parameter", in document order; indexes from 0, std::runtime_error
    // "Out of bounds <file>:<line>" outside them.
    size_t GetParameterCount() const { return parameters.size(); }
    std::wstring GetParameterName(size_t index) const;
    std::wstring GetParameterDescription(size_t index) const;
    // std::runtime_error "Неправильно составлен шаблон. Не указано значение параметра" for a parameter without
    // a value.
    std::wstring GetParameterValue(size_t index) const;
    void SetParameterValueAt(size_t index, const std::wstring& value);
    // The rows of avail_query run on the database, or avail_list split at ";"; empty without either.
    std::vector<std::wstring> GetAvailableValues(size_t index, const boost::shared_ptr<VIBDatabase>& database) const;

private:
    struct Parameter
    {
        std::wstring name;
        std::wstring value;
        bool hasValue = false;
        std::wstring description;
        std::wstring availQuery;
        std::wstring availList;
    };
    const Parameter& At(size_t index) const;

    bool protect;
    std::wstring templatePath;
    std::wstring name;
    std::wstring shortName;
    std::wstring group;
    std::wstring filter;
    int order = 0;
    std::vector<Parameter> parameters;
};

// "name=value;name=value" as a map from names to values; empty entries are skipped, an entry without "="
// gives an empty value.
std::map<std::wstring, std::wstring> ParseDelimitedString(const std::wstring& text);
