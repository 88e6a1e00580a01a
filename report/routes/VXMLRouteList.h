#pragma once

// The user's routes in the order they were added or read, with the reader and the writer of route files: one
// UTF-8 XML file per route, a root element (written "route") with the attribute "name" and one element
// "section" per way section with the attributes direction, way, start_km, start_m, end_km and end_m.

#include "report/routes/VRoute.h"

#include <cstdint>
#include <string>
#include <vector>

class VXMLRouteList
{
public:
    // Appends a route of this name without sections.
    void AddRoute(const std::wstring& name);
    void Append(const VRoute& route) { routes.push_back(route); }
    // A position at or past the end does nothing.
    void RemoveAt(size_t index);
    size_t GetCount() const { return routes.size(); }
    // std::out_of_range past the end.
    VRoute& At(size_t index) { return routes.at(index); }
    const VRoute& At(size_t index) const { return routes.at(index); }
    // The first route of exactly this name; -1 when there is none.
    std::int64_t FindByName(const std::wstring& name) const;

    // Reads one route file and appends its route; a file that does not read leaves the list as it was. No root
    // element: std::runtime_error "Неправильно составлен шаблон: <path>" with the source place; a coordinate that
    // is no number (not-a-number and the infinities included): std::runtime_error naming the attribute, its value
    // and the file.
    void Load(const std::wstring& path);
    // Writes the route into the folder under the file name, or under RouteFileName of its name when the file name
    // is empty; the file name is made safe first (SafeFileName), so the file always lies in the folder. The file is
    // replaced only by a complete new one; a failed write is std::runtime_error "Не удалось записать файл маршрута:
    // <path>". newFile: a route new to the folder, put there only while no file has its name (never over one that
    // another program wrote meanwhile): std::runtime_error "Маршрут с таким именем уже есть." when one has. The path
    // written.
    static std::wstring Save(const std::wstring& folder, const VRoute& route, const std::wstring& fileName,
                             bool newFile = false);

private:
    std::vector<VRoute> routes;
};

// A file name without any folder in it: the characters no file system of the suite takes (VFileName::SanitizeName)
// and control characters become "_", and so do the dots of a name of dots alone ("." and "..").
std::wstring SafeFileName(const std::wstring& name);
// The file of a route in the routes folder: its name made safe, followed by ".xml".
std::wstring RouteFileName(const std::wstring& routeName);
