/*
 * Reads one chunk of at most 512 bytes a call, so longer input takes several; on false `bytes`
 * keeps its old content.
 */
#include "standard_input.h"

#include <unistd.h>

#include <cerrno>

bool ReadStandardInput(std::string& bytes) {
    char buffer[512];
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;  // Ctrl+C's handler ran
        if (count <= 0) return false;
        bytes.assign(buffer, static_cast<std::size_t>(count));
        return true;
    }
}
