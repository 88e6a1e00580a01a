/*
 * Decides whether a control packet is fit to be handed on. The first character picks the format, a
 * loader flattens the text into a tag tree local to the check, and the required paths are then
 * looked up in that tree. Nothing read from the packet is returned: the caller gets a yes or no,
 * and the reasons for a no go to the log.
 */
#include "kesp/acquisition/ControlPacket.h"

#include "baselib/log/WriteLog.h"
#include "baselib/tagtree/VTagTree.h"
#include "kesp/acquisition/ConfigTextLoaders.h"
#include "kesp/acquisition/VFileConfig.h"

#include <vector>

namespace
{
const std::wstring MissingText = L"В управляющей посылке отсутствует необходимый параметр: ";

// A required field: present when every one of its keys holds a text; the message names it.
struct VRequiredField
{
    std::vector<std::wstring> keys;
    std::wstring name;
};

// Goes on after a missing field, so one refused packet logs all its gaps at once.
bool CheckFields(const VTagTree& tree, const std::vector<VRequiredField>& fields)
{
    bool complete = true;
    for (const VRequiredField& field : fields)
    {
        bool present = true;
        // A field with two keys, such as end_km with end_m, fails as a whole and gives one
        // message.
        for (const std::wstring& key : field.keys)
            present = present && HasText(tree, key);
        if (!present)
        {
            WriteLog(LogLevelError, MissingText + field.name);
            complete = false;
        }
    }
    return complete;
}

// The loader call is an argument, so it has finished before this body reads the error message from
// the same tree.
bool Loaded(VTagTree& tree, bool loaded)
{
    if (!loaded)
        WriteLog(LogLevelError, GetTextRef(tree, ErrorMessageKey));
    return loaded;
}

bool CheckXmlPacket(const std::wstring& text)
{
    VTagTree tree;
    if (!Loaded(tree, LoadXmlText(tree, text)))
        return false;
    std::vector<VRequiredField> fields;
    for (const wchar_t* name :
         {L"direction", L"putNumber", L"startCOORD_KM", L"startCOORD_M", L"startType", L"kmChange", L"rideType"})
        fields.push_back({{std::wstring(L"registrationStart/") + name}, name});
    return CheckFields(tree, fields);
}

bool CheckJsonPacket(const std::wstring& text)
{
    VTagTree tree;
    if (!Loaded(tree, LoadJsonText(tree, text)))
        return false;
    // A stopping packet needs nothing more.
    if (GetTextRef(tree, L"common/regStatus") == L"0")
        return true;
    // Of a route of several sections only the first is checked.
    const std::wstring route = tree.Find(L"common/route/" + RecordCountSuffix).GetKind() == VTagKind::Int
                                   ? L"common/route#0/"
                                   : L"common/route/";
    return CheckFields(tree, {{{route + L"upnom"}, route + L"upnom"},
                              {{route + L"putnom"}, route + L"putnom"},
                              {{route + L"start_km"}, route + L"start_km"},
                              {{route + L"start_m"}, route + L"start_m"},
                              {{L"ombrik/start"}, route + L"start_type"},
                              {{route + L"end_km", route + L"end_m"}, route + L"end_km"},
                              {{L"ombrik/ride"}, L"ombrik/ride"}});
}
} // namespace

bool ParseControlPacket(const std::wstring& text)
{
    if (text.empty())
    {
        WriteLog(LogLevelError, L"Пустая управляющая посылка");
        return false;
    }
    // Leading white space is not skipped: a text starting with a space is refused as unrecognised.
    if (text.front() == L'<')
        return CheckXmlPacket(text);
    if (text.front() == L'{')
        return CheckJsonPacket(text);
    WriteLog(LogLevelError, L"Неопознанный формат управляющей посылки");
    return false;
}
