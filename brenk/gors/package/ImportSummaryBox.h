#pragma once

// The boxes that end a passport import: its summary, titled by whether the import went through whole, or its stop.

#include <functional>
#include <string>

class wxWindow;

// Shows a text in a box over parent (may be null): "Результаты импорта" when the import is whole, a warning box
// "Импорт выполнен не полностью" when it is not.
std::function<void(const std::wstring& text)> ImportSummaryBox(wxWindow* parent, bool whole);

// The end of an import stopped as the program ends (VImportStopped), whose changes were taken back: logged under the
// title and told in a box over parent (may be null) that says so (ImportStoppedText), never with totals.
void TellImportStopped(const std::wstring& title, wxWindow* parent);
