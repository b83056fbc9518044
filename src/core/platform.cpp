// POSIX implementation of the platform layer. Input is read straight from
// descriptor 0, one byte at a time, so that no characters ever wait in a
// library buffer where a poll of the descriptor could not see them.
#include "core/platform.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {

namespace {
int pushed_back = -1;  // -1: nothing pushed back
}

void platform_init() {
    // The buffering of a stream can only be chosen before its first use:
    // once only.
    static bool done = false;
    if (done) return;
    done = true;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

int read_input_char() {
    if (pushed_back >= 0) {
        int c = pushed_back;
        pushed_back = -1;
        return c;
    }
    unsigned char c;
    for (;;) {
        ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got == 1) return c;
        if (got < 0 && errno == EINTR) continue;
        return -1;
    }
}

void push_back_input_char(int c) { pushed_back = c; }

int input_ready() {
    if (pushed_back >= 0) return 1;
    pollfd fd = {STDIN_FILENO, POLLIN, 0};
    for (;;) {
        const int n = poll(&fd, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        return n != 0;  // readable, ended, failed, or an error of poll itself
    }
}

int wait_for_input(int milliseconds) {
    if (pushed_back >= 0) return 1;
    pollfd fd = {STDIN_FILENO, POLLIN, 0};
    const int64_t until = wall_clock_ms() + milliseconds;
    for (;;) {
        const int64_t left = until - wall_clock_ms();
        const int n = poll(&fd, 1, left > 0 ? static_cast<int>(left) : 0);
        if (n < 0 && errno == EINTR) continue;
        return n != 0;
    }
}

int input_is_terminal() { return isatty(STDIN_FILENO) ? 1 : 0; }

int output_is_terminal() { return isatty(STDOUT_FILENO) ? 1 : 0; }

void ignore_interrupt_signal() { std::signal(SIGINT, SIG_IGN); }

uint64_t reported_available_memory(const char* meminfo_path) {
    std::FILE* file = std::fopen(meminfo_path, "r");
    if (!file) return 0;
    char line[256];
    unsigned long long kilobytes = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, file))
        found = std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1;
    std::fclose(file);
    return found && kilobytes <= UINT64_MAX / 1024 ? static_cast<uint64_t>(kilobytes) * 1024 : 0;
}

uint64_t available_memory_bytes() {
    // The free pages alone leave out the page cache, which the kernel gives
    // up on demand; older kernels report no MemAvailable.
    if (const uint64_t reported = reported_available_memory("/proc/meminfo")) return reported;
    const long pages = sysconf(_SC_AVPHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}

bool make_directory(const char* path) {
    if (mkdir(path, 0755) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;  // there, but no folder
    return false;
}

bool is_directory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

const char* last_error_text() { return std::strerror(errno); }

int last_error_was_missing_file() { return errno == ENOENT ? 1 : 0; }

int64_t regular_file_size(std::FILE* file) {
    struct stat st;
    const int fd = fileno(file);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool truncate_file(std::FILE* file, int64_t size) {
    std::fflush(file);
    const int fd = fileno(file);
    if (fd < 0) return false;
    for (;;) {
        if (ftruncate(fd, static_cast<off_t>(size)) == 0) return true;
        if (errno != EINTR) return false;
    }
}

int64_t wall_clock_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t process_clock_ms() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

TimeStamp read_clock() {
    const int64_t ms = wall_clock_ms();
    int64_t seconds = ms / 1000;
    int64_t rest = ms % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    return TimeStamp{seconds, static_cast<uint16_t>(rest)};
}

int clock_diff_cs(const TimeStamp& a, const TimeStamp& b) {
    const int64_t whole = (a.seconds - b.seconds) * 100;
    const int part = (static_cast<int>(a.milliseconds) - static_cast<int>(b.milliseconds)) / 10;
    return static_cast<int>(whole + part);
}

}  // namespace tarvo
