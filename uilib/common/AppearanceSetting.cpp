#include "uilib/common/AppearanceSetting.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

#include "baselib/folders/VDirectory.h"

int ReadAppearanceSetting()
{
    const VFileName path(VDirectory::Instance().GetConfigDir(), L".ui");
    if (!path.Exists())
        return 0;
    wxFileConfig config(wxEmptyString, wxEmptyString, wxString(path.GetFullName()), wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE, wxConvAuto());
    long appearance = 0;
    if (!config.Read("/appearance", &appearance))
        return 0;
    return static_cast<int>(appearance);
}
