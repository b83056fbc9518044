// Runs build/tarvo on the scripted sessions of tests/e2e/sessions and compares
// its whole standard output with the expected lines, one test per file.
//
// Session file lines:
//   # ...      comment
//   > text     a line of standard input ("" after ">" gives an empty line)
//   >| text    the last input, without a newline after it
//   @wait re   the input lines that follow are sent only once the engine has
//              printed a line matching the regular expression (after the
//              line that released the previous wait)
//   @signal INT  the interrupt signal is sent to the engine at this point
//   ~ regex    one output line matching the regular expression
//   ~* regex   any number of output lines (none included) matching it
//   | text     one output line, literally (for lines that start with # > ~ | @ +)
//   @include name  the expected lines of sessions/name.part
//   @file name     a file written into the working directory before the run
//                  (its folders made as needed);
//   + text         the lines that follow it ("+" alone for an empty line)
//   anything else: one output line, literally; a final "$" is dropped, so
//   "Tarvo: $" stands for the prompt with its trailing space.
// Standard input is closed after the last input line. Each session runs in a
// fresh empty working directory, with a fresh empty folder of its own as the
// user's data folder (XDG_DATA_HOME, where learn files go when the working
// folder has no book) and no TARVO_DATA, and must end with status 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Kind { LITERAL, PATTERN, REPEATED_PATTERN };

struct Expected {
    Kind kind;
    std::string text;
};

// Input sent once the output holds a line matching wait (no wait for the
// first), after the signal, if any, has been sent.
struct InputChunk {
    std::string wait;
    std::string text;
    int signal_number = 0;
};

struct Session {
    std::vector<InputChunk> input;
    std::vector<Expected> output;
    std::vector<std::pair<std::string, std::string>> files;  // name, content
};

Session load_session(const fs::path& path) {
    Session s;
    s.input.push_back({});
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#", 0) == 0) continue;
        if (line.rfind("@file ", 0) == 0) {
            s.files.emplace_back(line.substr(6), "");
        } else if (line.rfind("+", 0) == 0 && !s.files.empty()) {
            s.files.back().second += line.substr(line.size() > 1 && line[1] == ' ' ? 2 : 1) + "\n";
        } else if (line.rfind("@include ", 0) == 0) {
            const Session part = load_session(path.parent_path() / (line.substr(9) + ".part"));
            s.output.insert(s.output.end(), part.output.begin(), part.output.end());
        } else if (line.rfind("@wait ", 0) == 0) {
            s.input.push_back({line.substr(6), ""});
        } else if (line == "@signal INT") {
            s.input.push_back({"", "", SIGINT});
        } else if (line.rfind(">|", 0) == 0) {
            s.input.back().text += line.substr(line.size() > 2 && line[2] == ' ' ? 3 : 2);
        } else if (line.rfind(">", 0) == 0) {
            s.input.back().text += line.substr(line.size() > 1 && line[1] == ' ' ? 2 : 1) + "\n";
        } else if (line.rfind("~* ", 0) == 0) {
            s.output.push_back({Kind::REPEATED_PATTERN, line.substr(3)});
        } else if (line.rfind("~ ", 0) == 0) {
            s.output.push_back({Kind::PATTERN, line.substr(2)});
        } else if (line.rfind("| ", 0) == 0) {
            s.output.push_back({Kind::LITERAL, line.substr(2)});
        } else {
            if (!line.empty() && line.back() == '$') line.pop_back();
            s.output.push_back({Kind::LITERAL, line});
        }
    }
    return s;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

struct RunResult {
    std::string output;
    int status = -1;
    bool timed_out = false;
};

// Feeds the input chunks (each after its wait is met) and collects the output.
RunResult run_engine(std::vector<InputChunk> input, const fs::path& workdir, const fs::path& data_home) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        dup2(from_child[1], 2);
        close(to_child[0]);
        close(to_child[1]);
        close(from_child[0]);
        close(from_child[1]);
        if (chdir(workdir.c_str()) != 0) _exit(127);
        setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        unsetenv("TARVO_DATA");
        execl(TARVO_BINARY, TARVO_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    signal(SIGPIPE, SIG_IGN);
    fcntl(to_child[1], F_SETFL, O_NONBLOCK);

    RunResult result;
    size_t chunk = 0, written = 0;
    size_t looked_at = 0;  // complete output lines already searched for waits
    // A wait is met by a complete output line after the one that met the last.
    auto wait_met = [&](InputChunk& c) {
        if (c.wait.empty()) return true;
        const std::vector<std::string> lines = split_lines(result.output);
        const size_t complete = result.output.empty() || result.output.back() == '\n' ? lines.size() : lines.size() - 1;
        const std::regex wait(c.wait);
        for (; looked_at < complete; ++looked_at) {
            if (std::regex_search(lines[looked_at], wait)) {
                ++looked_at;
                c.wait.clear();
                return true;
            }
        }
        return false;
    };
    int in_fd = to_child[1];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        if (in_fd >= 0) {
            while (chunk < input.size() && written == input[chunk].text.size() && wait_met(input[chunk]) &&
                   !input[chunk].signal_number) {
                ++chunk;
                written = 0;
            }
            if (chunk == input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        const bool can_write = in_fd >= 0 && wait_met(input[chunk]);
        if (can_write && input[chunk].signal_number) {
            kill(pid, input[chunk].signal_number);
            input[chunk].signal_number = 0;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[2] = {{from_child[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
        if (poll(fds, can_write ? 2 : 1, 100) < 0) break;
        if (can_write && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const std::string& text = input[chunk].text;
            const ssize_t w = write(in_fd, text.data() + written, text.size() - written);
            if (w > 0) written += static_cast<size_t>(w);
            if (w < 0) {
                close(in_fd);
                in_fd = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[65536];
            const ssize_t r = read(from_child[0], buffer, sizeof buffer);
            if (r <= 0) break;
            result.output.append(buffer, static_cast<size_t>(r));
        }
    }
    if (in_fd >= 0) close(in_fd);
    close(from_child[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Where the output first departs from the expected lines, or "" when it matches.
std::string compare(const std::vector<Expected>& expected, const std::vector<std::string>& actual) {
    size_t a = 0;
    for (size_t e = 0; e < expected.size(); ++e) {
        const Expected& x = expected[e];
        if (x.kind == Kind::REPEATED_PATTERN) {
            const std::regex pattern(x.text);
            while (a < actual.size() && std::regex_match(actual[a], pattern)) ++a;
            continue;
        }
        if (a == actual.size()) return "output ended; expected next: " + x.text;
        const bool ok = x.kind == Kind::PATTERN ? std::regex_match(actual[a], std::regex(x.text)) : actual[a] == x.text;
        if (!ok)
            return "output line " + std::to_string(a + 1) + "\n  expected: " + (x.kind == Kind::PATTERN ? "~ " : "") +
                   x.text + "\n  actual:   " + actual[a];
        ++a;
    }
    if (a != actual.size()) return "unexpected output from line " + std::to_string(a + 1) + ": " + actual[a];
    return "";
}

std::vector<fs::path> session_files() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(TARVO_SESSION_DIR))
        if (entry.path().extension() == ".session") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class Sessions : public ::testing::TestWithParam<fs::path> {};

TEST_P(Sessions, OutputMatches) {
    // After the working folder the engine reads the folder it was built to be
    // installed with: books or tables there would change every session.
    const fs::path installed(TARVO_INSTALLED_DATA);
    std::error_code error;
    ASSERT_FALSE(fs::is_directory(installed, error) && !fs::is_empty(installed, error))
        << installed << " holds data files of an installed Tarvo, which this build's engine reads; the sessions "
                        "need it empty (remove them, or configure the build with another CMAKE_INSTALL_PREFIX)";
    const Session session = load_session(GetParam());
    char dir_template[] = "/tmp/tarvo-e2e-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    ASSERT_NE(dir, nullptr);
    char home_template[] = "/tmp/tarvo-e2e-home-XXXXXX";
    const char* data_home = mkdtemp(home_template);
    ASSERT_NE(data_home, nullptr);
    for (const auto& [name, content] : session.files) {
        fs::create_directories((fs::path(dir) / name).parent_path());
        std::ofstream(fs::path(dir) / name) << content;
    }
    const RunResult run = run_engine(session.input, dir, data_home);
    fs::remove_all(dir);
    fs::remove_all(data_home);
    ASSERT_FALSE(run.timed_out) << "engine did not end; output so far:\n" << run.output;
    EXPECT_EQ(run.status, 0);
    const std::string difference = compare(session.output, split_lines(run.output));
    EXPECT_EQ(difference, "") << "whole output:\n" << run.output;
}

std::string session_name(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(E2E, Sessions, ::testing::ValuesIn(session_files()), session_name);

}  // namespace
