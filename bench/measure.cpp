// Runs a command as a whole process and prints its wall time in seconds and its peak resident
// memory in KiB, one line per run: "seconds kib". Standard input comes from a file, standard
// output goes to /dev/null.
//
//     measure RUNS INPUT_FILE PROGRAM [ARGS...]
//
// Linked statically so that its own few pages stay below any program it measures: a child's peak
// resident size carries over what its parent had mapped when it forked, and Python or a
// dynamically linked runner would show up in every figure.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double now_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: measure RUNS INPUT_FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    int runs = std::atoi(argv[1]);
    for (int run = 0; run < runs; ++run) {
        int in = open(argv[2], O_RDONLY);
        int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0) {
            std::perror("measure: open");
            return 2;
        }
        double start = now_seconds();
        pid_t pid = fork();
        if (pid == 0) {
            dup2(in, 0);
            dup2(out, 1);
            close(in);
            close(out);
            execv(argv[3], argv + 3);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        double seconds = now_seconds() - start;
        close(in);
        close(out);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "measure: %s did not exit with 0 (status %d)\n", argv[3], status);
            return 1;
        }
        std::printf("%.6f %ld\n", seconds, usage.ru_maxrss);
    }
    return 0;
}
