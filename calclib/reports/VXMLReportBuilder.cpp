#include "calclib/reports/VXMLReportBuilder.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dbfunc/DbFunctions.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <fstream>
#include <functional>
#include <sstream>

namespace
{
using Tree = boost::property_tree::ptree;

const Tree* FindFirst(const Tree& node, const std::string& elementName)
{
    for (const auto& [key, child] : node)
    {
        if (key.empty() || key.front() == '<')
            continue;
        if (key == elementName)
            return &child;
        if (const Tree* found = FindFirst(child, elementName))
            return found;
    }
    return nullptr;
}

void ForEach(const Tree& node, const std::string& elementName, const std::function<void(const Tree&)>& action)
{
    for (const auto& [key, child] : node)
    {
        if (key.empty() || key.front() == '<')
            continue;
        if (key == elementName)
            action(child);
        ForEach(child, elementName, action);
    }
}

// An attribute as wide text, and whether it is there.
bool Attribute(const Tree& element, const char* attribute, std::wstring& value)
{
    const auto text = element.get_optional<std::string>(std::string("<xmlattr>.") + attribute);
    if (!text)
        return false;
    value = Utf8ToWString(*text);
    return true;
}

std::wstring AttributeOr(const Tree& element, const char* attribute, const std::wstring& fallback)
{
    std::wstring value;
    return Attribute(element, attribute, value) ? value : fallback;
}
} // namespace

VXMLReportBuilder::VXMLReportBuilder(bool protect) : protect(protect) {}

void VXMLReportBuilder::LoadTemplate(const std::wstring& path)
{
    std::ifstream file(WStringToString(path), std::ios::binary);
    if (!file)
        throw VSIMPLE_EXCEPTION(L"Не удалось открыть файл", path);
    Tree document;
    try
    {
        boost::property_tree::read_xml(file, document);
    }
    catch (const boost::property_tree::xml_parser_error& error)
    {
        throw VSIMPLE_EXCEPTION(L"Ошибка при загрузке XML: " + path, CharsToWString(error.what()));
    }
    const Tree* report = FindFirst(document, "report");
    if (report == nullptr)
        throw VSIMPLE_EXCEPTION(L"Файл не является шаблоном ведомости: " + path, L"");
    templatePath = path;
    name = AttributeOr(*report, "name", path);
    shortName = AttributeOr(*report, "short_name", name);
    group = AttributeOr(*report, "group", L"Остальные");
    filter = AttributeOr(*report, "filter", L"main;station;repair;database");
    order = LexicalCastToInt(Trim(AttributeOr(*report, "order", L"0")));
    parameters.clear();
    ForEach(document, "parameter",
            [this](const Tree& element)
            {
                Parameter parameter;
                Attribute(element, "name", parameter.name);
                parameter.hasValue = Attribute(element, "value", parameter.value);
                parameter.value = Trim(parameter.value);
                Attribute(element, "description", parameter.description);
                Attribute(element, "avail_query", parameter.availQuery);
                Attribute(element, "avail_list", parameter.availList);
                parameters.push_back(parameter);
            });
}

const VXMLReportBuilder::Parameter& VXMLReportBuilder::At(size_t index) const
{
    if (index >= parameters.size())
        OUT_OF_BOUNDS_ERROR;
    return parameters[index];
}

std::wstring VXMLReportBuilder::GetParameterName(size_t index) const
{
    return At(index).name;
}

std::wstring VXMLReportBuilder::GetParameterDescription(size_t index) const
{
    return At(index).description;
}

std::wstring VXMLReportBuilder::GetParameterValue(size_t index) const
{
    const Parameter& parameter = At(index);
    if (!parameter.hasValue)
        LOCATION_ERROR(L"Неправильно составлен шаблон. Не указано значение параметра");
    return parameter.value;
}

void VXMLReportBuilder::SetParameterValueAt(size_t index, const std::wstring& value)
{
    At(index);
    parameters[index].value = value;
    parameters[index].hasValue = true;
}

std::vector<std::wstring> VXMLReportBuilder::GetAvailableValues(size_t index,
                                                                const boost::shared_ptr<VIBDatabase>& database) const
{
    const Parameter& parameter = At(index);
    if (!parameter.availQuery.empty())
        return SelectStrings(database, parameter.availQuery);
    std::vector<std::wstring> values;
    std::wstringstream list(parameter.availList);
    for (std::wstring value; std::getline(list, value, L';');)
        if (!Trim(value).empty())
            values.push_back(Trim(value));
    return values;
}

std::map<std::wstring, std::wstring> ParseDelimitedString(const std::wstring& text)
{
    std::map<std::wstring, std::wstring> result;
    std::wstringstream entries(text);
    for (std::wstring entry; std::getline(entries, entry, L';');)
    {
        if (entry.empty())
            continue;
        const size_t equals = entry.find(L'=');
        result.emplace(entry.substr(0, equals),
                       equals == std::wstring::npos ? std::wstring() : entry.substr(equals + 1));
    }
    return result;
}
