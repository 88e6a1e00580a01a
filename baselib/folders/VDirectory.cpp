#include "baselib/folders/VDirectory.h"

#include "baselib/platform/PlatformPaths.h"
#include "baselib/strlib/Strings.h"

VDirectory::VDirectory(const VFileName& profileFolder, const VFileName& programDir)
    : dataRoot(profileFolder, L"Vornek3"), settingsRoot(profileFolder, L"Vornek3"), config(settingsRoot, L"config"),
      log(settingsRoot, L"log"), logBackup(settingsRoot, L"logbackup"), backup(dataRoot, L"backup"),
      report(dataRoot, L"report"), spooler(dataRoot, L"spooler"), routes(dataRoot, L"routes"),
      video(dataRoot, L"video"), temp(settingsRoot, L"temp"), debug(settingsRoot, L"debug"),
      userTemplate(dataRoot, L"template"), userGraphics(dataRoot, L"graphics"), userExport(dataRoot, L"export"),
      programFolder(programDir), programTemplate(programDir, L"template"), programExport(programDir, L"export"),
      programGraphics(programDir, L"graphics"), sql(programDir, L"sql"), ekasui(dataRoot, L"ekasui"),
      ekasuiSdmi(dataRoot, L"ekasui_sdmi"), xsl(programDir, L"xsl")
{
    // A folder that cannot be created is passed over: writing into it fails later, where it is attempted.
    for (const VFileName* folder : {&config, &log, &logBackup, &backup, &report, &spooler, &routes, &video, &temp,
                                    &debug, &ekasui, &ekasuiSdmi, &userTemplate, &userExport, &userGraphics})
        folder->CreateFolder();
}

const VDirectory& VDirectory::Instance()
{
    static const VDirectory directory(GetUserProfileFolder(), VFileName(StringToWString(platform::ProgramDir())));
    return directory;
}
