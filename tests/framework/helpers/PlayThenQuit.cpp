// The quit test's program: plays the warm-up sound every 100 ms as the game's tick would, until a line comes
// on standard input; then plays the last sound and ends at once, in the game's order.
//   play_then_quit WARM.wav LAST.wav
#include <poll.h>

#include "framework/Platform.h"
#include "framework/Sound.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    fw::Platform::Init(argc, argv);
    {
        auto warm = fw::Sound::Open(argv[1]);
        auto last = fw::Sound::Open(argv[2]);
        if (warm.IsNil() || last.IsNil()) return 2;
        pollfd input{0, POLLIN, 0};
        while (::poll(&input, 1, 100) == 0) warm->Play();
        last->Play();
    }
    fw::Platform::Shutdown();
    return 0;
}
