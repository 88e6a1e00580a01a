#pragma once

// The program-log lines written while a capture lives, for tests that expect (or forbid) a line.
//
// The capture reads the process log's file: on construction it points the process log at a file of this test
// process (in the temporary folder, removed when the process ends) and notes where the file ends, so every
// line written afterwards is seen exactly as the log writes it, whatever its level and whatever the log's
// threshold. The log's threshold is left as it is.

#include <string>
#include <vector>

class VLogCapture
{
public:
    VLogCapture();

    // Forgets the lines written so far: later calls see only what follows.
    void Reset();

    // Whole lines (UTF-8, without CR LF) written since construction or the last Reset.
    std::vector<std::string> Lines() const;
    // The texts (from column 37, UTF-8) of the lines of one level.
    std::vector<std::string> Texts(int level) const;
    // The texts of the lines at or below the log's threshold, as the log pane shows them.
    std::vector<std::wstring> Texts() const;

    // Whether a line at or below the threshold has exactly this text, or begins with the prefix.
    bool Has(const std::wstring& text) const;
    bool HasStart(const std::wstring& prefix) const;
    // Whether a line of the level has exactly this text, whatever the threshold.
    bool Has(int level, const std::wstring& text) const;

    // The file the process log writes to while a capture is used; opening it once early keeps the lines of
    // set-up code (connections made before the first capture) in one place.
    static const std::string& LogPath();

private:
    std::size_t mark = 0;
};
