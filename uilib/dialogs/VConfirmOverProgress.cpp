/*
 * Makes the progress window visible first, then asks through a VConfirmDialog that has it as
 * parent.
 */
#include "uilib/dialogs/VConfirmOverProgress.h"

#include "uilib/common/VProgressWindow.h"
#include "uilib/dialogs/VConfirmDialog.h"

bool VConfirmOverProgress::Confirm(const std::wstring& title, const std::wstring& question)
{
    progress.ShowNow();
    return VConfirmDialog(&progress).Confirm(title, question);
}
