#pragma once

// The box that ends a passport package import: its summary, titled by whether the import went through whole.

#include <functional>
#include <string>

class wxWindow;

// Shows a text in a box over parent (may be null): "Результаты импорта" when the import is whole, a warning box
// "Импорт выполнен не полностью" when it is not.
std::function<void(const std::wstring& text)> ImportSummaryBox(wxWindow* parent, bool whole);
