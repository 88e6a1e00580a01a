#pragma once

// A command's run over many ride files, one after the other: a ride that cannot be opened or processed gets its
// error line in the log and is counted, and the run goes on with the next ride; the command's closing message
// then tells how many rides failed and which.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class VFileName;

class VRideBatch
{
public:
    // A ride whose work throws is logged as head, the ride's path, tail, ": " and the error's text, e.g.
    // "Перешифровка файла " and " завершена с ошибкой".
    VRideBatch(std::wstring head, std::wstring tail);

    // Runs the work of one ride; a VException (its full text) or std::exception it throws is the ride's failure.
    // True when the ride neither threw nor failed through Fail.
    bool Run(const VFileName& ride, const std::function<void()>& work);
    // A failure the command tells itself: the line into the log as an error, the ride counted.
    void Fail(const VFileName& ride, const std::wstring& line);

    std::size_t GetFailedCount() const { return failures.size(); }
    // "Не удалось обработать файлов: 2 (ride-2.c4f, ride-5.c4f)"; empty when no ride failed.
    std::wstring Summary() const;
    // The summary, then the failed rides' lines one under the other; empty when no ride failed.
    std::wstring Report() const;
    // The command's closing line into the log, at the level of information; when rides failed, followed by
    // ". " and the summary, as a warning.
    void LogClosing(const std::wstring& line) const;

private:
    struct VFailure
    {
        std::wstring name;
        std::wstring line;
    };

    std::wstring head;
    std::wstring tail;
    std::vector<VFailure> failures;
};
