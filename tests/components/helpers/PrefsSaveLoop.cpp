// Saver for the reliability tests. Run as "prefs_save_loop FROM COUNT" it saves COUNT times, the settings of
// save FROM first, and ends with status 0. Run without arguments (the kill test), for each line "S n" on
// stdin it forks a child that saves settings in a loop, writing "B k" before and "D k" after save k (from n
// on) to stdout, and it reports "P pid" for the child and "E" once that child has died. Starting children by
// fork from this small process keeps each one cheap.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "components/ApplPreferences.h"
#include "components/helpers/KillTestPayload.h"

namespace {

void Say(const std::string& line) {
    // One write per line, straight to the pipe: the test must see every line written before a kill.
    (void)!::write(STDOUT_FILENO, line.data(), line.size());
}

void SaveOnce(long n) {
    ApplPreferences store("ひそもりの設定", "HsoK");
    store.SetData(KillTestPayload(n));
    store.Save();
}

// A save that fails ends the saver with a status, not by the abort of an uncaught exception: the test must
// not take it for its own kill.
[[noreturn]] void SaveForever(long n) {
    try {
        for (;; ++n) {
            Say("B " + std::to_string(n) + "\n");
            SaveOnce(n);
            Say("D " + std::to_string(n) + "\n");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "save %ld failed: %s\n", n, e.what());
        ::_exit(3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        long from = std::strtol(argv[1], nullptr, 10), count = std::strtol(argv[2], nullptr, 10);
        for (long n = from; n < from + count; ++n) SaveOnce(n);
        return 0;
    }
    char command = 0;
    long n = 0;
    while (std::scanf(" %c %ld", &command, &n) == 2) {
        pid_t child = ::fork();
        if (child < 0) return 1;
        if (child == 0) SaveForever(n);
        Say("P " + std::to_string(child) + "\n");
        int status = 0;
        ::waitpid(child, &status, 0);
        Say(WIFSIGNALED(status) ? "E\n" : "F\n");
    }
    return 0;
}
