// The page (web/site/program.js) is the terminal: the module is created with quarfelWrite,
// quarfelDrawn and quarfelRead, and runs main with ccall's async mode so that a read can await the
// player.
#include <cmath>
#include <cstdint>

#include <emscripten/emscripten.h>

#include "console-system.h"

// The bodies are JavaScript, which clang-format would lay out as C++.
// clang-format off
EM_JS(void, page_write, (const char* from, std::size_t size), {
    Module.quarfelWrite(HEAPU8.slice(from, from + size));
});

// Resolves once the terminal has drawn all that was written.
EM_ASYNC_JS(void, page_drawn, (), {
    await Module.quarfelDrawn();
});

EM_ASYNC_JS(std::size_t, page_read, (char* into, std::size_t size), {
    const bytes = await Module.quarfelRead(size);
    HEAPU8.set(bytes, into);
    return bytes.length;
});

EM_JS(double, page_now_ms, (), {
    return performance.now();
});

EM_JS(double, page_calendar_seconds, (), {
    return Date.now() / 1000;
});
// clang-format on

namespace {

double drawing_ms = 0;

}  // namespace

// A problem's clock starts before the page has drawn it: time spent drawing the program's own
// output is kept off the clock, so that an answer's time runs from the problem seen to Enter.
std::size_t system_read(char* into, std::size_t size) {
    double before = page_now_ms();
    page_drawn();
    drawing_ms += page_now_ms() - before;
    return page_read(into, size);
}

bool system_write(const char* from, std::size_t size) {
    page_write(from, size);
    return true;
}

std::int32_t system_clock_ms() {
    auto ms = static_cast<std::int64_t>(std::floor(page_now_ms() - drawing_ms));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

std::uint32_t system_calendar_seconds() {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(page_calendar_seconds()));
}
