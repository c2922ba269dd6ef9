// Finding and counting text in a run's output, for the tests and the fuzz harness.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// string_view::find without memcmp, whose every call libFuzzer would otherwise take as a hint:
// the fuzz harness's checks are its own, not the program's.
inline std::size_t find_in(std::string_view text, std::string_view what, std::size_t from = 0) {
    while (from + what.size() <= text.size()) {
        const void* first = std::memchr(text.data() + from, what.front(), text.size() - from);
        if (!first) break;
        from = static_cast<std::size_t>(static_cast<const char*>(first) - text.data());
        std::size_t i = 1;
        while (i < what.size() && from + i < text.size() && text[from + i] == what[i]) ++i;
        if (i == what.size()) return from;
        ++from;
    }
    return std::string_view::npos;
}

// How many times `what` stands in `text`, none overlapping.
inline std::size_t count(std::string_view text, std::string_view what) {
    std::size_t found = 0;
    for (std::size_t at = find_in(text, what); at != std::string_view::npos;
         at = find_in(text, what, at + what.size()))
        ++found;
    return found;
}
