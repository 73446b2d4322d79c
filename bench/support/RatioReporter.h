#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

//! Keeps the console output and remembers each benchmark's time per iteration, so a benchmark
//! program can close with the ratio of two of them.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    //! Time of the benchmark whose name is \a name or starts with it followed by options ("/min_time...");
    //! 0 when it did not run.
    double time(const std::string& name) const;

private:
    std::map<std::string, double> m_times;
};
