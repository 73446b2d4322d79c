#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

//! Keeps the console output and remembers each benchmark's time per iteration, so a benchmark
//! program can close with the ratio of two of them. Run with --benchmark_repetitions (as `make bench`
//! does), a benchmark's time is the median of its repetitions, so a moment of load on the machine moves
//! neither side of a ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    //! Runs the benchmarks the command line chose, reporting here, and ends Google Benchmark.
    void runAll();

    //! Time of the benchmark whose name is \a name or starts with it followed by options ("/min_time..."),
    //! the median of its repetitions; 0 when it did not run.
    double time(const std::string& name) const;

    //! Prints the time of \a numerator over that of \a denominator as printRatio(\a name, ratio, \a goal)
    //! does; nothing when either did not run (a --benchmark_filter left it out).
    void printRatio(const char* name, const std::string& numerator, const std::string& denominator,
                    double goal) const;

    //! Prints \a ratio for people ("ratio: 1.18") and as the line `make bench` collects into its summary:
    //! "RATIO <name> <ratio> <goal>", the ratio being good when it is at most \a goal.
    static void printRatio(const char* name, double ratio, double goal);

private:
    std::map<std::string, std::vector<double>> m_times;
};
