#pragma once

// Sending a finished export file to an outside service: posted to a web service, or stored in a folder of
// an FTP server. Servers, folders and logins come from the export options; progress and errors go to the
// program log, which never receives a user name or a password.

#include <string>

class wxXmlNode;

enum class VUploadMessages
{
    Hide, // log only
    Show, // log, and a box for the user
};

// Stores the file under its own name in the folder of the FTP server ("host" or "host:port"). True when the
// whole file was stored. A blank server address gives false without a log line.
bool UploadFileFTP(const std::wstring& path, const std::wstring& server, const std::wstring& folder,
                   const std::wstring& user, const std::wstring& password, VUploadMessages messages);

// Posts the file as "text/xml;charset=utf-8" to the service address ("http://...", http when without a scheme;
// the query and fragment are not sent) and logs the service's answer (its "out", "Error" or "ErrorDesc"
// element). Redirects are followed, up to 5: 301, 302, 307 and 308 post the file again to the new address, 303
// fetches it. An https address, given or redirected to, is refused with a log line and nothing is sent: there is
// no TLS here, and the file never goes in clear to it. True when the service took the file; false when nothing
// could be sent, the transfer failed, the last answer was no success or the service answered with "Error" or
// "ErrorDesc".
bool PostFileHTTP(const std::wstring& path, const std::wstring& address);

// The upload of a finished export file: posted to the web service, and stored on the FTP server when that did
// not succeed (no address, or any failure). True when one of them took the file.
bool SendExportFile(const std::wstring& path, const std::wstring& httpAddress, const std::wstring& ftpServer,
                    const std::wstring& ftpFolder, const std::wstring& ftpUser, const std::wstring& ftpPassword,
                    VUploadMessages messages);

// The first element, depth first and the node itself first, whose whole name is the given one; null when none.
wxXmlNode* FindXmlNodeByName(wxXmlNode* node, const std::wstring& name);
