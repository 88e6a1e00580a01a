#include "uilib/common/AppearanceSetting.h"

#include <dlfcn.h>

#include <wx/fileconf.h>
#include <wx/filename.h>

#include "baselib/folders/VDirectory.h"
#include "uilib/program/VSettingsFile.h"

int ReadAppearanceSetting()
{
    const VFileName path(VDirectory::Instance().GetConfigDir(), L".ui");
    if (!path.Exists())
        return 0;
    const VSettingsFile config(path.GetFullName());
    long appearance = 0;
    if (!config.Read("/appearance", &appearance))
        return 0;
    return static_cast<int>(appearance);
}

namespace
{
constexpr const char* PreferDark = "gtk-application-prefer-dark-theme";

using SettingsDefault = void* (*)();
using ObjectAccess = void (*)(void* object, const char* first, ...);

template <class Function> Function Lookup(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

// GTK's settings of the default screen; null before GTK is up or without GTK.
void* GtkSettings()
{
    const auto settings = Lookup<SettingsDefault>("gtk_settings_get_default");
    return settings != nullptr ? settings() : nullptr;
}
} // namespace

void ApplyAppearance(int appearance)
{
    if (appearance != 1 && appearance != 2)
        return;
    void* settings = GtkSettings();
    const auto set = Lookup<ObjectAccess>("g_object_set");
    if (settings != nullptr && set != nullptr)
        set(settings, PreferDark, appearance == 2 ? 1 : 0, nullptr);
}

bool PrefersDarkAppearance()
{
    void* settings = GtkSettings();
    const auto get = Lookup<ObjectAccess>("g_object_get");
    int dark = 0; // a gboolean
    if (settings != nullptr && get != nullptr)
        get(settings, PreferDark, &dark, nullptr);
    return dark != 0;
}
