#include "bench/BenchMain.h"

#include "shell/TApplication.h"

void ensureApplication() {
    static int argc = 1;
    static char name[] = "zemt_benchmarks";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application object, so that its windows can run here too.
    new TApplication(argc, argv);
}
