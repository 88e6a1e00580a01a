#pragma once

// What the commands of the menus share: the ride a single-ride command works on, the file dialogs they ask with
// (none of them changes the process's working folder) and the loading of the parameters a command needs.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class VDataSet;
class wxWindow;

// The first of the selected files; VSimpleException "Необходимо выделить один файл" when none is selected.
const std::wstring& FirstSelectedFile(const std::vector<std::wstring>& selectedFiles);

// The save dialog, asking before an existing file is replaced; the chosen path, empty when cancelled.
std::wstring AskSavePath(wxWindow* parent, const std::wstring& title, const std::wstring& folder,
                         const std::wstring& proposedName, const std::wstring& filter);
// The open dialog for an existing file; the chosen path, empty when cancelled.
std::wstring AskOpenPath(wxWindow* parent, const std::wstring& title, const std::wstring& folder,
                         const std::wstring& filter);

// Loads the codes in order; VSimpleException "Не загружен параметр: ..." with the data set's reason at the first
// that does not load.
void LoadRideParameters(VDataSet& ride, std::initializer_list<std::int32_t> codes);
