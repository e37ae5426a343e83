// The process entry point: bring the platform up, run, release, exit with the run's status.
#include "app/Startup.h"
#include "framework/Platform.h"

int main(int argc, char** argv) {
    fw::Platform::Init(argc, argv);
    int status = Main();
    Shutdown();
    fw::Platform::Shutdown();
    return status;
}
