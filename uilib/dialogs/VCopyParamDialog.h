#pragma once

// "Копирование параметров в новый файл": cuts a range of a ride, given by exact track coordinates or by whole
// kilometres of its passport data, out into a new ride file of the source's kind or a measurement file (.inm).
// "Копировать" asks for the target; the dialog ends with wxID_OK, the target named, only once the copy was
// written. A refused target or a failed copy shows its error and leaves the dialog open.

#include <functional>
#include <memory>
#include <string>

#include <wx/dialog.h>

#include "baselib/folders/VFileName.h"
#include "baselib/types/VWayCoord.h"

class VDataSet;
class wxButton;
class wxRadioBox;
class wxTextCtrl;

// Asks for the target path of a copy: over the parent, the proposed path (folder and name, no extension) and the
// file dialog's wildcard; empty when the user cancels.
using VCopyTargetChooser =
    std::function<std::wstring(wxWindow* parent, const std::wstring& proposed, const std::wstring& wildcard)>;

// The save dialog "Сохранить как..." (overwrite prompt, change of the working folder).
std::wstring ChooseCopyTarget(wxWindow* parent, const std::wstring& proposed, const std::wstring& wildcard);

class VCopyParamDialog : public wxDialog
{
public:
    // The choices of the variant box.
    enum : int
    {
        VARIANT_EXACT = 0,
        VARIANT_KILOMETRES = 1,
    };
    static constexpr wxWindowID VariantBoxId = 10101;

    // Opens the source for reading; an error of the file layer passes to the caller.
    VCopyParamDialog(wxWindow* parent, const std::wstring& sourceFile, VCopyTargetChooser chooser = ChooseCopyTarget);
    ~VCopyParamDialog() override;

    // Empty until a copy was written.
    const VFileName& GetTarget() const { return target; }
    // "Файлы поездок(*.c4f)|*.c4f|Измерения(*.inm)|*.inm", with *.s4f for any other source.
    static std::wstring GetWildcard(const std::wstring& sourceFile);

    wxTextCtrl* GetStartKm() const { return startKm; }
    wxTextCtrl* GetStartM() const { return startM; }
    wxTextCtrl* GetEndKm() const { return endKm; }
    wxTextCtrl* GetEndM() const { return endM; }
    wxTextCtrl* GetFirstKm() const { return firstKm; }
    wxTextCtrl* GetLastKm() const { return lastKm; }
    wxRadioBox* GetVariantBox() const { return variantBox; }
    wxButton* GetCopyButton() const { return copyButton; }
    wxButton* GetCancelButton() const { return cancelButton; }

private:
    void BuildControls(const VWaySection& bounds);
    void OnVariant(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    // The range of the chosen variant, the texts read the way atoi reads them.
    VWaySection ReadRange();

    wxTextCtrl* startKm = nullptr;
    wxTextCtrl* startM = nullptr;
    wxTextCtrl* endKm = nullptr;
    wxTextCtrl* endM = nullptr;
    wxTextCtrl* firstKm = nullptr;
    wxTextCtrl* lastKm = nullptr;
    wxButton* copyButton = nullptr;
    wxButton* cancelButton = nullptr;
    wxRadioBox* variantBox = nullptr;
    std::unique_ptr<VDataSet> source;
    VFileName target;
    VCopyTargetChooser chooser;
};
