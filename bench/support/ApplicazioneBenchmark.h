#pragma once

#include <memory>

class QApplication;

//! The application of a benchmark program that builds windows: the offscreen platform unless another is
//! chosen, then Google Benchmark's own options taken out of \a argc and \a argv. Returns nothing when an
//! option is unknown (Google Benchmark has said which). \a argc must outlive the application.
std::unique_ptr<QApplication> applicazioneBenchmark(int& argc, char** argv);
