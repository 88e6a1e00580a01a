/*
 * Builds the comparison's result document as a libxml2 tree and returns it as wide text.
 * WriteComparisonXml walks the nested maps of differences in key order, opens one element per
 * direction and way, and lets AddKilometre write each pair as attributes. The finished tree is
 * dumped as UTF-8 and converted back to a wide string.
 */
#include "brenk/ekasui/compare/ComparisonXml.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <libxml/tree.h>

#include <memory>

namespace
{
// Lets a unique_ptr own the tree, so it is also freed when AddKilometre throws halfway.
struct VDocumentFree
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

void SetAttribute(xmlNode* node, const char* name, const std::string& value)
{
    // libxml2 copies the name and the value, so callers may pass temporary strings.
    xmlNewProp(node, X(name), X(value.c_str()));
}

std::string Metre(const VNstKmRecord& record, std::int16_t value)
{
    // An absent record holds zeros in its number fields; writing them would look like a real metre
    // 0, so the attribute stays empty.
    return record.absent ? std::string() : std::to_string(value);
}

std::string Length(const VNstKmRecord& record)
{
    return record.absent || record.lengthIsNull ? std::string() : std::to_string(record.length);
}

void AddKilometre(xmlNode* way, const VNstKmRecord& database, const VNstKmRecord& ekasui)
{
    if (database.absent && ekasui.absent)
        throw VSimpleException(L"Ошибка", L"Сравнение БПД: оба километра не могут быть пустыми!");
    xmlNode* km = xmlNewChild(way, nullptr, X("km"), nullptr);
    // The number comes from whichever side is present: with the database side absent and EKASUI
    // kilometre 17 the attribute is "17". The check above ensures that one side has it.
    SetAttribute(km, "km", std::to_string(database.absent ? ekasui.km : database.km));
    SetAttribute(km, "c_start_m", Metre(database, database.startM));
    SetAttribute(km, "c_end_m", Metre(database, database.endM));
    SetAttribute(km, "c_len", Length(database));
    SetAttribute(km, "e_start_m", Metre(ekasui, ekasui.startM));
    SetAttribute(km, "e_end_m", Metre(ekasui, ekasui.endM));
    SetAttribute(km, "e_len", Length(ekasui));
}
} // namespace

std::wstring WriteComparisonXml(const VNstKmDifferences& differences)
{
    if (differences.empty())
        return {};
    std::unique_ptr<xmlDoc, VDocumentFree> document(xmlNewDoc(X("1.0")));
    xmlNode* result = xmlNewNode(nullptr, X("result"));
    // From here the document owns the root and all nodes below it, so no node is freed on its own.
    xmlDocSetRootElement(document.get(), result);
    xmlNode* kms = xmlNewChild(result, nullptr, X("kms"), nullptr);
    for (const auto& [direction, ways] : differences)
        for (const auto& [way, pairs] : ways)
        {
            xmlNode* napr = xmlNewChild(kms, nullptr, X("napr"), nullptr);
            SetAttribute(napr, "napr", WStringToUtf8(direction + L"-" + way));
            for (const auto& [database, ekasui] : pairs)
                AddKilometre(napr, database, ekasui);
        }
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(document.get(), &text, &size, "UTF-8", 1);
    // The dump allocates its own buffer, which is copied by its reported size and then released
    // with libxml2's own xmlFree.
    const std::string bytes(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    return Utf8ToWString(bytes);
}
