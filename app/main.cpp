// The process entry point: bring the platform up, run, release, exit with the run's status.
#include <cstdio>
#include <string>

#include "app/Startup.h"
#include "framework/Platform.h"

int main(int argc, char** argv) {
    const std::string unreachable = fw::Platform::Init(argc, argv);
    if (!unreachable.empty()) {
        std::fprintf(stderr, "hisomori: %s\n", unreachable.c_str());
        return 1;
    }
    int status = Main();
    Shutdown();
    fw::Platform::Shutdown();
    return status;
}
