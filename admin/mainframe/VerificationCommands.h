#pragma once

// The checks of the main window that change nothing: whether a saved XML report document still carries the
// report builder's signature, and the quality report over several ride files.

#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"

class VProgressInterface;
class wxWindow;

// Asks for an XML document ("Открыть файл...") and verifies its signature; the result goes to the program log
// only: "Верификация документа: <path>", then "Ok!" (info) or "Fail!" (error). Nothing happens without a choice.
// A file that is not XML is a VException.
void VerifyChosenDocument(wxWindow* parent);

// Writes the quality report of the ride files to the path: the second line of the progress window (which may be
// null) says "Файл <n> из <count>" for each file and its second bar steps once per file. The errors of the files
// that could not be evaluated, each as its path, a line feed, its message and two line feeds; empty when none. A
// page that cannot be written is the VException "Не удалось сохранить файл" with the path.
std::wstring WriteFileQualityReport(const std::vector<VFileName>& files, const std::wstring& path,
                                    VProgressInterface* progress);
