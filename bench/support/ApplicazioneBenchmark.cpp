/*
 * QApplication is built before Google Benchmark reads the arguments, so Qt takes out its own
 * options first.
 */
#include "support/ApplicazioneBenchmark.h"

#include <benchmark/benchmark.h>

#include <QApplication>

std::unique_ptr<QApplication> applicazioneBenchmark(int& argc, char** argv)
{
    // A platform chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return nullptr;
    return app;
}
