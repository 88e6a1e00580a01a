#include "calclib/options/OptionFileStorage.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Closes the descriptor and removes the temporary file unless it was renamed into place.
class VTemporaryFile
{
public:
    explicit VTemporaryFile(std::string path) : path(std::move(path))
    {
        descriptor = ::open(this->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    VTemporaryFile(const VTemporaryFile&) = delete;
    VTemporaryFile& operator=(const VTemporaryFile&) = delete;
    ~VTemporaryFile()
    {
        Close();
        if (!renamed)
            ::unlink(path.c_str());
    }

    bool IsOpen() const { return descriptor >= 0; }
    int Descriptor() const { return descriptor; }

    bool WriteAll(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += static_cast<size_t>(written);
        }
        return true;
    }

    bool Close()
    {
        if (descriptor < 0)
            return true;
        const bool closed = ::close(descriptor) == 0;
        descriptor = -1;
        return closed;
    }

    bool RenameTo(const std::string& target)
    {
        renamed = ::rename(path.c_str(), target.c_str()) == 0;
        return renamed;
    }

private:
    std::string path;
    int descriptor = -1;
    bool renamed = false;
};

std::string TemporaryName(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    std::ostringstream name;
    name << path << '.' << ::getpid() << '.' << counter.fetch_add(1) << ".tmp";
    return name.str();
}
} // namespace

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    if (!input)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    if (input.bad())
        return std::nullopt;
    return bytes;
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes)
{
    VTemporaryFile temporary(TemporaryName(path));
    if (!temporary.IsOpen())
        return false;
    struct stat existing
    {
    };
    if (::stat(path.c_str(), &existing) == 0 && ::fchmod(temporary.Descriptor(), existing.st_mode & 07777) != 0)
        return false;
    if (!temporary.WriteAll(bytes) || ::fsync(temporary.Descriptor()) != 0 || !temporary.Close())
        return false;
    return temporary.RenameTo(path);
}
