#pragma once

// A file replaced only as a whole: what is written goes into a temporary file beside the target, which takes the
// target's name when Commit is called. Until then, and whenever writing or the rename fails, a file that is already
// at the target stays as it was; the temporary file is removed unless it was committed.

#include <fstream>
#include <string>

class VReplacingFile
{
public:
    explicit VReplacingFile(const std::wstring& target);
    VReplacingFile(const VReplacingFile&) = delete;
    VReplacingFile& operator=(const VReplacingFile&) = delete;
    ~VReplacingFile();

    // The binary stream of the temporary file, opened on first use; VSimpleException "Не удалось создать файл"
    // with the target when it cannot be created.
    std::ofstream& Stream();
    // The temporary file, for a writer that opens the file by its name.
    const std::wstring& GetTemporaryPath() const { return temporary; }
    const std::wstring& GetTarget() const { return target; }
    // Closes the stream and renames the temporary file to the target; VSimpleException "Не удалось сохранить
    // файл" with the target and the reason when the stream failed or the rename does not succeed.
    void Commit();

private:
    std::wstring target;
    std::wstring temporary;
    std::ofstream stream;
    bool committed = false;
};

// The bytes as the whole content of the file, through a VReplacingFile.
void WriteWholeFile(const std::wstring& target, const std::string& bytes);
