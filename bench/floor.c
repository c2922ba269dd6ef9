/* The floor of a scripted session: the least work that a run of N problems must do, to time
   quarfel against. It skips the three setup answers, then for each problem writes "x+y=", reads
   the monotonic clock, reads one answer, reads the clock again and writes the verdict line, as
   quarfel does, through 64 KiB buffers, writing out what is buffered before each read; and
   nothing else: no settings, no checks, no report.

       quarfel_floor N < answers */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "texts.h"

enum { buffer_size = 1 << 16 };
static char in_buf[buffer_size], out_buf[buffer_size];
static size_t in_pos, in_len, out_len;

static void flush_output(void) {
    size_t done = 0;
    while (done < out_len) {
        ssize_t put = write(1, out_buf + done, out_len - done);
        if (put <= 0) exit(0);
        done += (size_t)put;
    }
    out_len = 0;
}

static void put(const char* text, size_t size) {
    if (size > buffer_size - out_len) flush_output();
    memcpy(out_buf + out_len, text, size);
    out_len += size;
}

/* A string literal, without its terminating null. */
#define put_text(literal) put(literal, sizeof literal - 1)

static void put_number(int64_t value) {
    char reversed[24], digits[24];
    int count = 0;
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    do reversed[count++] = (char)('0' + magnitude % 10);
    while (magnitude /= 10);
    if (value < 0) reversed[count++] = '-';
    for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
    put(digits, (size_t)count);
}

/* The next input byte, or -1 at the end. */
static int next_byte(void) {
    if (in_pos == in_len) {
        flush_output();
        ssize_t got = read(0, in_buf, sizeof in_buf);
        if (got <= 0) return -1;
        in_len = (size_t)got;
        in_pos = 0;
    }
    return (unsigned char)in_buf[in_pos++];
}

static int64_t clock_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

int main(int argc, char** argv) {
    long problems = argc > 1 ? atol(argv[1]) : 1000000;
    for (int lines = 0; lines < 3;) {
        int c = next_byte();
        if (c < 0) return 0;
        if (c == '\n') ++lines;
    }
    /* The draws: the C library's classic rand(), reduced to one digit. */
    uint32_t state = 12345;
    for (long i = 0; i < problems; ++i) {
        state = state * 214013u + 2531011u;
        int64_t x = ((state >> 16) & 0x7fff) % 10;
        state = state * 214013u + 2531011u;
        int64_t y = ((state >> 16) & 0x7fff) % 10;
        put_number(x);
        put("+", 1);
        put_number(y);
        put("=", 1);

        int64_t start = clock_ms();
        int c = next_byte();
        while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = next_byte();
        int negative = c == '-';
        if (negative) c = next_byte();
        int64_t answer = 0;
        while (c >= '0' && c <= '9') {
            answer = answer * 10 + (c - '0');
            c = next_byte();
        }
        if (negative) answer = -answer;
        int64_t spent = clock_ms() - start;

        /* The time always shows as 0.00; the test keeps the clock readings from being dropped. */
        if (spent > 1000000) put("?", 1);
        if (answer == x + y) {
            put_text(QUARFEL_TIME_USED "0.00" QUARFEL_RIGHT);
        } else {
            put_text(QUARFEL_TIME_USED "0.00" QUARFEL_WRONG);
            put_number(x + y);
            put_text(QUARFEL_WRONG_END);
        }
    }
    flush_output();
    return 0;
}
