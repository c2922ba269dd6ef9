// Plays fuzz inputs (files, or every file in a folder) as play_fuzzer would, without libFuzzer:
// prints each transcript, or with -q only a line per input, and exits 1 if any run was unsound.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "play.h"

int main(int argc, char* argv[]) {
    bool quiet = false;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-q") == 0) {
            quiet = true;
        } else if (std::filesystem::is_directory(argv[i])) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: quarfel_fuzz_replay [-q] FILE-OR-FOLDER...\n");
        return 2;
    }
    int faults = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read\n", file.string().c_str());
            return 2;
        }
        std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        FuzzRun run =
            play_fuzz_input(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
        if (!run.fault.empty()) ++faults;
        std::printf("== %s: %s, %d round(s), %zu bytes out%s%s\n", file.string().c_str(),
                    run.played ? "played" : "rejected", run.rounds, run.output.size(),
                    run.fault.empty() ? "" : ", FAULT: ", run.fault.c_str());
        if (!quiet) std::fwrite(run.output.data(), 1, run.output.size(), stdout);
    }
    return faults > 0 ? 1 : 0;
}
