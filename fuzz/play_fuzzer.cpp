// libFuzzer target: plays each input as a whole run (see play.h) and aborts on any unsound one,
// on top of what AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer itself catch.
#include <cstdio>
#include <cstdlib>

#include "play.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzRun run = play_fuzz_input(data, size, false);
    if (!run.played) return -1;
    if (!run.fault.empty()) {
        run = play_fuzz_input(data, size);
        std::fprintf(stderr, "quarfel fault: %s\n--- transcript ---\n%s--- end ---\n",
                     run.fault.c_str(), run.output.c_str());
        std::abort();
    }
    return 0;
}
