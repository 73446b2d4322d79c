#include "support/RatioReporter.h"

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::time(const std::string& name) const
{
    for (const auto& [full, seconds] : m_times)
        if (full == name || full.rfind(name + "/", 0) == 0)
            return seconds;
    return 0.0;
}
