// What the benchmarks that draw share: their main.
#pragma once

#include <QByteArray>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace benchsupport {

// Runs the registered benchmarks inside a GUI application: drawing text needs one, and the
// offscreen platform needs no display.
// Runs the benchmarks inside an offscreen application of the given kind (QGuiApplication, or
// QApplication for benchmarks that make widgets).
template <class Application>
int runWithApplication(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int runWithGuiApplication(int argc, char** argv)
{
    return runWithApplication<QGuiApplication>(argc, argv);
}

} // namespace benchsupport
