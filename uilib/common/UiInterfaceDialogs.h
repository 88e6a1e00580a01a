#pragma once

// The window implementations of the user-interface callbacks (grlib/actions/UiInterfaces.h). Each keeps a plain pointer to
// its parent window, the graph window whose drawing holds the implementations and so outlives every call.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include "grlib/actions/UiInterfaces.h"

class VProgressWindow;
class wxWindow;

class VImageView final : public VAUIImageView
{
public:
    explicit VImageView(wxWindow* parent) : parent(parent) {}
    // The viewer "Просмотр изображений" (the caption is not shown); true however it was closed.
    bool Show(const std::wstring& caption, std::shared_ptr<VImageSource> source) override;

private:
    wxWindow* parent;
};

class VInputDialog final : public VAUIInputDialog
{
public:
    explicit VInputDialog(wxWindow* parent) : parent(parent) {}
    bool Show(const std::wstring& caption, const std::wstring& defaultValue) override;
    const std::wstring& GetValue() const override { return value; }

private:
    wxWindow* parent;
    std::wstring value;
};

class VProgressDialog final : public VAUIProgressDialog
{
public:
    explicit VProgressDialog(wxWindow* parent);
    ~VProgressDialog();

    // Opens a cancellable progress window unless one is open already (its title then stays).
    void Open(std::size_t barCount, const std::wstring& title) override;
    void Close() override;
    void SetRange(std::size_t bar, unsigned maximum) override;
    void SetPosition(std::size_t bar, unsigned position) override;
    void SetMessage(std::size_t line, const std::wstring& text) override;
    // False while no window is open.
    bool IsCancelled() override;

    VProgressWindow* GetWindow() const { return window.get(); }

private:
    wxWindow* parent;
    std::unique_ptr<VProgressWindow> window;
};

class VPropertyDialog final : public VAUIPropertyDialog
{
public:
    explicit VPropertyDialog(wxWindow* parent) : parent(parent) {}
    // Edits a copy; only "Сохранить" replaces the values.
    bool Show(const std::wstring& title) override;
    std::size_t GetCount() const override { return properties.size(); }
    void AddProperty(const std::wstring& name, const std::wstring& value) override;
    void InsertProperty(const std::wstring& name, const std::wstring& value) override;
    // An empty text for a name that was never added.
    const std::wstring& GetProperty(const std::wstring& name) const override;
    void Clear() override { properties.clear(); }

private:
    wxWindow* parent;
    std::map<std::wstring, std::wstring> properties;
};

// One file dialog serves every call, so the last filter and path stay from one call to the next.
class VSaveFileDialog final : public VAUISaveFileDialog
{
public:
    VSaveFileDialog(wxWindow* parent, const std::wstring& message, const std::wstring& wildcard);
    bool Show() override;
    void SetWildcard(const std::wstring& wildcard) override;
    std::wstring GetWildcard() const override;
    void SetPath(const std::wstring& path) override;
    std::wstring GetPath() const override;

private:
    wxFileDialog dialog;
    // The native dialog tells its path only after it was shown, so the last proposed or confirmed path is
    // kept here.
    std::wstring path;
};

class VSelectDirDialog final : public VAUISelectDirDialog
{
public:
    VSelectDirDialog(wxWindow* parent, const std::wstring& message);
    bool Show() override;
    void SetPath(const std::wstring& path) override;
    std::wstring GetPath() const override;

private:
    wxDirDialog dialog;
    std::wstring path;
};

class VSelectItemDialog final : public VAUISelectItemDialog
{
public:
    explicit VSelectItemDialog(wxWindow* parent) : parent(parent) {}
    // Preselects the first item equal to the value (case counts), else the first item.
    bool Show(const std::wstring& caption, const std::wstring& message) override;
    void SetItems(const std::vector<std::wstring>& items) override;
    void SetValue(const std::wstring& value) override { this->value = value; }
    std::wstring GetValue() const override { return value; }
    std::int64_t GetSelection() const override { return selection; }

private:
    wxWindow* parent;
    wxArrayString items;
    std::wstring value;
    std::int64_t selection = -1;
};

class VWebView final : public VAUIWebView
{
public:
    explicit VWebView(wxWindow* parent) : parent(parent) {}
    // Only http and https addresses and local files that exist are handed to the browser; anything else
    // (another scheme, a missing file) is refused with false.
    bool Show(const std::wstring& address) override;

private:
    wxWindow* parent;
};

// Gives a freshly made drawing one set of the implementations, all parented to the window: save file
// ("Сохранить как ...", "Все файлы |*.*"), folder ("Выберите папку ..."), item choice, progress, properties,
// text input, image view and web view, each through the drawing's setter of that interface.
template <class Drawing> void InstallUiInterfaces(const std::shared_ptr<Drawing>& drawing, wxWindow* window)
{
    drawing->SetSaveFileDialog(std::make_shared<VSaveFileDialog>(window, L"Сохранить как ...", L"Все файлы |*.*"));
    drawing->SetSelectDirDialog(std::make_shared<VSelectDirDialog>(window, L"Выберите папку ..."));
    drawing->SetSelectItemDialog(std::make_shared<VSelectItemDialog>(window));
    drawing->SetProgressDialog(std::make_shared<VProgressDialog>(window));
    drawing->SetPropertyDialog(std::make_shared<VPropertyDialog>(window));
    drawing->SetInputDialog(std::make_shared<VInputDialog>(window));
    drawing->SetImageView(std::make_shared<VImageView>(window));
    drawing->SetWebView(std::make_shared<VWebView>(window));
}
