/*
 * Records each iteration run's adjusted real time under its full benchmark name while still
 * printing to the console. It then reduces a name's times to their median to print a ratio.
 */
#include "support/RatioReporter.h"

#include <algorithm>
#include <cstdio>

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // Aggregate rows from repetitions (mean, median, stddev) are skipped, and so are runs with
        // no iterations.
        if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            m_times[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::runAll()
{
    benchmark::RunSpecifiedBenchmarks(this);
    benchmark::Shutdown();
}

double RatioReporter::time(const std::string& name) const
{
    for (const auto& [full, times] : m_times) {
        // Matches the exact name or the name followed by '/'. So BM_X matches BM_X/min_time:1 but
        // not BM_XY.
        if (full != name && full.rfind(name + "/", 0) != 0)
            continue;
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        const size_t middle = sorted.size() / 2;
        // Times 3,1,2 give 2; times 1,2,3,4 give 2.5.
        return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
    }
    return 0.0;
}

void RatioReporter::printRatio(const char* name, const std::string& numerator, const std::string& denominator,
                               double goal) const
{
    const double above = time(numerator);
    const double below = time(denominator);
    // A zero time means the benchmark did not run, so nothing is printed.
    if (above > 0.0 && below > 0.0)
        printRatio(name, above / below, goal);
}

void RatioReporter::printRatio(const char* name, double ratio, double goal)
{
    std::printf("ratio: %.2f\nRATIO %s %.2f %g\n", ratio, name, ratio, goal);
    std::fflush(stdout);
}
