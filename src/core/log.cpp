#include "core/log.h"

#include <unistd.h>

#include <string>

namespace zemlo {

void log_line(std::string_view line) {
    // One write per line keeps lines from different threads whole.
    std::string buf;
    buf.reserve(line.size() + 1);
    for (char c : line) buf.push_back(c == '\n' ? ' ' : c);
    buf.push_back('\n');
    const char* p = buf.data();
    size_t left = buf.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace zemlo
