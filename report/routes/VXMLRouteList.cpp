/*
 * Keeps routes in memory and moves single routes between that list and XML files. Load builds a
 * route section by section and appends it only after the whole file has been read, so an exception
 * on the way leaves the list as it was. Save writes the route it is handed, without consulting the
 * list, under a name cleaned by SafeFileName. Routes hold wide strings and the XML narrow ones, so
 * text is converted on each crossing.
 */
#include "report/routes/VXMLRouteList.h"

#include "baselib/folders/VFileName.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"
#include "calclib/reports/ReportDocument.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
const xmlChar* Xml(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// An absent attribute gives nullopt and an empty one an empty string, so callers can tell the two
// apart.
std::optional<std::string> Attribute(xmlNode* element, const char* name)
{
    xmlChar* value = xmlGetNoNsProp(element, Xml(name));
    if (value == nullptr)
        return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    // libxml2 hands over a copy that must be freed here.
    xmlFree(value);
    return text;
}

// Sets the field from the attribute when the element has it.
template <typename Field, typename Convert>
void ReadAttribute(xmlNode* element, const char* name, Field& field, Convert convert, const std::wstring& path)
{
    const std::optional<std::string> value = Attribute(element, name);
    if (!value)
        return;
    try
    {
        // For start_km="1.5" ParseRouteKm throws before the field is assigned, and the handler
        // turns that into a message with the attribute, its value and the file.
        field = convert(*value);
    }
    catch (const boost::bad_lexical_cast&)
    {
        throw std::runtime_error(
            boost::str(boost::format("Неверное значение атрибута %1%=\"%2%\" в файле маршрута %3%") % name % *value %
                       WStringToString(path)));
    }
}

VRouteSection ReadSection(xmlNode* element, const std::wstring& path)
{
    // Attributes the element lacks leave these defaults: empty codes and zero coordinates.
    VRouteSection section;
    const auto text = [](const std::string& value) { return StringToWString(value); };
    ReadAttribute(element, "direction", section.direction, text, path);
    ReadAttribute(element, "way", section.way, text, path);
    ReadAttribute(element, "start_km", section.startKm, ParseRouteKm, path);
    ReadAttribute(element, "start_m", section.startM, ParseRouteMetres, path);
    ReadAttribute(element, "end_km", section.endKm, ParseRouteKm, path);
    ReadAttribute(element, "end_m", section.endM, ParseRouteMetres, path);
    return section;
}

bool IsSection(const xmlNode* node)
{
    // The type check skips the whitespace text nodes that Indent puts between sections.
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, Xml("section")) == 0;
}

void SetAttribute(xmlNode* element, const char* name, const std::string& value)
{
    // Appends without looking for an existing attribute, so set each name once per element.
    xmlNewProp(element, Xml(name), Xml(value.c_str()));
}

// One space per nesting level, as text between the children of the root.
void Indent(xmlNode* root, const char* text)
{
    xmlAddChild(root, xmlNewDocText(root->doc, Xml(text)));
}

std::string RouteText(const VRoute& route)
{
    // Owns the whole tree: nodes linked below are freed with it.
    const VXmlDocument document(xmlNewDoc(Xml("1.0")));
    xmlNode* root = xmlNewDocNode(document.get(), nullptr, Xml("route"), nullptr);
    xmlDocSetRootElement(document.get(), root);
    SetAttribute(root, "name", WStringToString(route.GetName()));
    for (size_t index = 0; index < route.GetCount(); ++index)
    {
        const VRouteSection& section = route.GetItem(index);
        Indent(root, "\n ");
        xmlNode* element = xmlNewDocNode(document.get(), nullptr, Xml("section"), nullptr);
        xmlAddChild(root, element);
        SetAttribute(element, "direction", WStringToString(section.direction));
        SetAttribute(element, "way", WStringToString(section.way));
        SetAttribute(element, "start_km", boost::str(boost::format("%d") % section.startKm));
        // Six decimals: 12.5 is written as 12.500000, which ParseRouteMetres reads back.
        SetAttribute(element, "start_m", boost::str(boost::format("%f") % section.startM));
        SetAttribute(element, "end_km", boost::str(boost::format("%d") % section.endKm));
        SetAttribute(element, "end_m", boost::str(boost::format("%f") % section.endM));
    }
    // Puts the closing tag on its own line; a route without sections gets no text at all.
    if (route.GetCount() > 0)
        Indent(root, "\n");
    return WriteXmlText(document.get());
}

bool IsControl(wchar_t c)
{
    return c < 0x20 || c == 0x7f;
}
} // namespace

void VXMLRouteList::AddRoute(const std::wstring& name)
{
    VRoute route;
    route.SetName(name);
    routes.push_back(route);
}

void VXMLRouteList::RemoveAt(size_t index)
{
    // An index past the end is ignored, and so is FindByName's -1, which converts to the largest
    // size_t.
    if (index < routes.size())
        routes.erase(routes.begin() + static_cast<std::ptrdiff_t>(index));
}

std::int64_t VXMLRouteList::FindByName(const std::wstring& name) const
{
    // Names need not be unique, since neither AddRoute nor Load checks them; the first match wins.
    const auto found = std::find_if(routes.begin(), routes.end(), [&](const VRoute& r) { return r.GetName() == name; });
    return found == routes.end() ? -1 : found - routes.begin();
}

void VXMLRouteList::Load(const std::wstring& path)
{
    const VXmlDocument document = ReadXmlFile(path);
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    // Covers both a null document and one without a root element; the root's own name is not
    // checked.
    if (root == nullptr)
        ThrowLocationError(L"Неправильно составлен шаблон: " + path, __FILE__, __LINE__);
    VRoute route;
    const std::optional<std::string> name = Attribute(root, "name");
    route.SetName(name ? StringToWString(*name) : L"Маршрут");
    for (xmlNode* child = root->children; child != nullptr; child = child->next)
    {
        // AddItem sorts, so the order of sections in the file does not matter.
        if (IsSection(child))
            route.AddItem(ReadSection(child, path));
    }
    routes.push_back(route);
}

std::wstring VXMLRouteList::Save(const std::wstring& folder, const VRoute& route, const std::wstring& fileName,
                                 bool newFile)
{
    // A given file name is used without adding an extension; only the name derived from the route
    // gets ".xml".
    const fs::path target =
        platform::ToPath(folder) /
        platform::ToPath(fileName.empty() ? RouteFileName(route.GetName()) : SafeFileName(fileName));
    const std::wstring shown = platform::ToWide(target);
    std::wstring refusal;
    // Stays 0 when an existing file may be replaced, so the EEXIST test below concerns new files
    // only.
    const int created = newFile ? CreateFileContents(target, RouteText(route), refusal) : 0;
    if (created == EEXIST)
        throw std::runtime_error(WStringToString(L"Маршрут с таким именем уже есть."));
    // The two writers report success in opposite ways: 0 from creating, true from replacing.
    if (newFile ? created != 0 : !ReplaceFileContents(target, RouteText(route), &refusal))
        throw std::runtime_error(
            WStringToString(L"Не удалось записать файл маршрута: " + shown + L" (" + refusal + L")"));
    return shown;
}

std::wstring SafeFileName(const std::wstring& name)
{
    std::wstring result = VFileName::SanitizeName(name);
    std::replace_if(result.begin(), result.end(), IsControl, L'_');
    // A name of dots alone, such as "..", would denote a directory, so it becomes "__"; "a.b"
    // keeps its dot.
    if (result.empty() || result.find_first_not_of(L'.') == std::wstring::npos)
        std::replace(result.begin(), result.end(), L'.', L'_');
    return result;
}

std::wstring RouteFileName(const std::wstring& routeName)
{
    // Cleaning comes before the extension, because with ".xml" attached the dots-only test could
    // no longer match.
    return SafeFileName(routeName) + L".xml";
}
