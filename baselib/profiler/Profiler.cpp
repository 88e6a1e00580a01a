#include "baselib/profiler/Profiler.h"

#include <sstream>
#include <vector>

#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/VException.h"

namespace
{

// A double as a stream writes it by default: six significant digits, no trailing zeros.
std::string DefaultDoubleText(double value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

} // namespace

ProfileScope::ProfileScope(std::string tag, VTextSink sink, VProfileClock clock)
    : tag(std::move(tag)), sink(std::move(sink)), clock(clock)
{
    if (!clock)
        NULL_POINTER_ERROR;
    this->sink("Profile scope: " + this->tag);
    start = clock();
}

ProfileScope::~ProfileScope()
{
    // Whole milliseconds, as the scope has always reported them.
    auto elapsed = clock() - start;
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    try
    {
        Profiler::Instance().Add(tag, std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed));
        sink("Complete in " + DefaultDoubleText(static_cast<double>(milliseconds) / 1000) + " sec.");
    }
    catch (...)
    {
        // A sink that fails at the end of a scope cannot be reported from a destructor.
    }
}

Profiler::Profiler()
{
    table.max_load_factor(1);
    table.rehash(8);
}

Profiler& Profiler::Instance()
{
    static Profiler profiler;
    return profiler;
}

void Profiler::Add(const std::string& tag, std::chrono::nanoseconds elapsed)
{
    std::lock_guard guard(lock);
    VEntry& entry = table[tag];
    entry.nanoseconds += static_cast<std::uint64_t>(elapsed.count());
    ++entry.hits;
}

void Profiler::Report(VTextSink sink)
{
    // The texts are made under the lock and sent after it, so a sink that profiles does not deadlock.
    std::vector<std::string> texts;
    {
        std::lock_guard guard(lock);
        if (table.empty())
            return;
        texts.push_back("Profiler report:");
        for (const auto& [tag, entry] : table)
        {
            texts.push_back("Tag: " + tag);
            texts.push_back("Hits: " + std::to_string(entry.hits) +
                            " Time: " + DefaultDoubleText(static_cast<double>(entry.nanoseconds) / 1e9) + " sec.");
        }
        table.clear();
    }
    for (const std::string& text : texts)
        sink(text);
}

void Profiler::Reset()
{
    std::lock_guard guard(lock);
    table.clear();
}

void ReportProfile(const VTextSink& sink)
{
    if (ENABLE_PROFILER::Instance().GetValue())
        Profiler::Instance().Report(sink);
    else
        Profiler::Instance().Reset();
}
