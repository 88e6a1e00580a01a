/*
 * Wraps toolkit dialogs in classes that take and return standard strings. The property, file,
 * folder and item dialogs change their stored value only when the user confirms, so after a cancel
 * it is still the earlier one; the text entry falls back to its default instead. The progress
 * wrapper has a window only between Open and Close, and its other calls do nothing outside that
 * span.
 */
#include "uilib/common/UiInterfaceDialogs.h"

#include <filesystem>

#include <wx/choicdlg.h>
#include <wx/log.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "uilib/common/VImageViewDialog.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/common/VwxPropertyDialog.h"

bool VImageView::Show(const std::wstring&, std::shared_ptr<VImageSource> source)
{
    VImageViewDialog dialog(parent, std::move(source), true, true, L"Просмотр изображений");
    dialog.ShowModal();
    return true;
}

bool VInputDialog::Show(const std::wstring& caption, const std::wstring& defaultValue)
{
    wxTextEntryDialog dialog(parent, wxEmptyString, wxString(caption), wxString(defaultValue),
                             wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() == wxID_OK)
    {
        value = dialog.GetValue().ToStdWstring();
        return true;
    }
    // A cancelled entry drops what was typed and also the value of an earlier Show.
    value = defaultValue;
    return false;
}

VProgressDialog::VProgressDialog(wxWindow* parent) : parent(parent) {}

VProgressDialog::~VProgressDialog() = default;

void VProgressDialog::Open(std::size_t barCount, const std::wstring& title)
{
    // A second Open before Close keeps the existing window, with the bar count and title it was
    // made with.
    if (!window)
        window = std::make_unique<VProgressWindow>(static_cast<unsigned>(barCount), title, true, parent);
}

void VProgressDialog::Close()
{
    if (!window)
        return;
    // A run that ended before its window was due has no window to hide.
    if (window->IsBuilt())
        window->Hide();
    window.reset();
}

void VProgressDialog::SetRange(std::size_t bar, unsigned maximum)
{
    if (window)
        window->SetRange(static_cast<unsigned>(bar), maximum);
}

void VProgressDialog::SetPosition(std::size_t bar, unsigned position)
{
    if (window)
        window->SetPosition(static_cast<unsigned>(bar), position);
}

void VProgressDialog::SetMessage(std::size_t line, const std::wstring& text)
{
    if (window)
        window->SetMessage(static_cast<unsigned>(line), text);
}

bool VProgressDialog::IsCancelled()
{
    return window && window->IsCancelled();
}

bool VPropertyDialog::Show(const std::wstring& title)
{
    VwxPropertyDialog dialog(parent, title, properties);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    properties = dialog.GetProperties();
    return true;
}

void VPropertyDialog::AddProperty(const std::wstring& name, const std::wstring& value)
{
    properties.emplace(name, value);
}

void VPropertyDialog::InsertProperty(const std::wstring& name, const std::wstring& value)
{
    properties.emplace(name, value);
}

const std::wstring& VPropertyDialog::GetProperty(const std::wstring& name) const
{
    // Static, so the reference returned for an absent name stays valid. A reference to a found
    // value is good only until the properties change, as they do when Show ends with OK.
    static const std::wstring none;
    const auto found = properties.find(name);
    return found == properties.end() ? none : found->second;
}

VSaveFileDialog::VSaveFileDialog(wxWindow* parent, const std::wstring& message, const std::wstring& wildcard)
    : dialog(parent, wxString(message), wxEmptyString, wxEmptyString, wxString(wildcard),
             wxFD_SAVE | wxFD_OVERWRITE_PROMPT)
{
}

bool VSaveFileDialog::Show()
{
    // The dialog object is kept between calls, so each showing starts again from the last accepted
    // or set path, not from a choice the user cancelled.
    dialog.SetPath(wxString(path));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath().ToStdWstring();
    return true;
}

void VSaveFileDialog::SetWildcard(const std::wstring& wildcard)
{
    dialog.SetWildcard(wxString(wildcard));
}

std::wstring VSaveFileDialog::GetWildcard() const
{
    return dialog.GetWildcard().ToStdWstring();
}

void VSaveFileDialog::SetPath(const std::wstring& newPath)
{
    path = newPath;
    dialog.SetPath(wxString(path));
}

std::wstring VSaveFileDialog::GetPath() const
{
    return path;
}

VSelectDirDialog::VSelectDirDialog(wxWindow* parent, const std::wstring& message)
    : dialog(parent, wxString(message), wxEmptyString, wxDD_DEFAULT_STYLE)
{
}

bool VSelectDirDialog::Show()
{
    dialog.SetPath(wxString(path));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath().ToStdWstring();
    return true;
}

void VSelectDirDialog::SetPath(const std::wstring& newPath)
{
    path = newPath;
    dialog.SetPath(wxString(path));
}

std::wstring VSelectDirDialog::GetPath() const
{
    return path;
}

bool VSelectItemDialog::Show(const std::wstring& caption, const std::wstring& message)
{
    // A hidden parent counts as none, and the dialog then opens without an owner.
    wxWindow* owner = parent != nullptr && parent->IsShown() ? parent : nullptr;
    wxSingleChoiceDialog dialog(owner, wxString(message), wxString(caption), items, nullptr,
                                wxCHOICEDLG_STYLE | wxRESIZE_BORDER);
    // An empty list has no index to preselect; the dialog is still shown, but even OK then returns
    // false.
    if (!items.empty())
    {
        // The first item equal to the current value is preselected, or item 0 when none is: for
        // "a", "b", "c" and the value "b" the loop stops at 1.
        int preselected = 0;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].ToStdWstring() == value)
            {
                preselected = static_cast<int>(i);
                break;
            }
        dialog.SetSelection(preselected);
    }
    if (dialog.ShowModal() != wxID_OK || items.empty())
        return false;
    selection = dialog.GetSelection();
    // Checked before indexing: a result such as wxNOT_FOUND (-1) would reach outside the items.
    if (selection < 0 || selection >= static_cast<std::int64_t>(items.size()))
        return false;
    value = items[static_cast<std::size_t>(selection)].ToStdWstring();
    return true;
}

void VSelectItemDialog::SetItems(const std::vector<std::wstring>& texts)
{
    // Cleared first, so a second call replaces the list; the value stays and is looked up among
    // the new items at the next Show.
    items.clear();
    for (const std::wstring& text : texts)
        items.push_back(wxString(text));
}

bool VWebView::Show(const std::wstring& address)
{
    const bool web = address.starts_with(L"http://") || address.starts_with(L"https://");
    if (!web)
    {
        // A local file: a plain path or a file: address, which must name a file that is there.
        const std::wstring path = address.starts_with(L"file://") ? address.substr(7) : address;
        if (path.empty() || (address.find(L"://") != std::wstring::npos && !address.starts_with(L"file://")))
            return false;
        // With an error code, a path that cannot be examined gives false instead of an exception.
        std::error_code error;
        if (!std::filesystem::is_regular_file(platform::ToPath(path), error))
            return false;
    }
    // Whether a browser could be started is not the caller's concern; the toolkit's complaint stays out of
    // the user's way.
    wxLogNull quiet;
    wxLaunchDefaultBrowser(wxString(address));
    return true;
}
