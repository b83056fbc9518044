// The EPD test. A test line is the first four fields of a FEN text (perhaps
// with its two move counters) followed by operations, each an opcode and its
// operands ended by ';', for example
//   2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id "WAC.001";
// Only "bm" (best moves) and "am" (avoided moves) are read; a quoted operand
// may hold blanks and semicolons.
#include "tools/epd_test.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/diagram.h"
#include "board/notation.h"
#include "board/setup.h"
#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "control/statistics.h"
#include "core/input_line.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "core/platform.h"
#include "eval/evaluate.h"
#include "proof/proof_search.h"
#include "search/search.h"
#include "search/tt.h"

namespace tarvo {

namespace {

constexpr int SAN_WORD_SIZE = 16;

// The move word in the form used for comparing: check and mate marks,
// annotation marks and the '=' of a promotion left out, castling written
// with the letter O.
void normalise_san(const char* word, size_t length, char* out_text) {
    size_t n = 0;
    for (size_t i = 0; i < length && n < SAN_WORD_SIZE - 1; ++i) {
        char c = word[i];
        if (c == '+' || c == '#' || c == '!' || c == '?' || c == '=') continue;
        if (c == '0') c = 'O';
        out_text[n++] = c;
    }
    out_text[n] = '\0';
}

// Skips blanks; returns the pointer to the first other character.
const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return p;
}

// Whether the field at p is a number: digits up to a blank or the end.
bool numeric_field(const char* p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    return *p == '\0' || *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n';
}

// The operations part of the line: what follows the four position fields
// and the two FEN move counters that some files keep after them (no opcode
// is a number).
const char* operations_of(const char* line) {
    const char* p = skip_blanks(line);
    for (int field = 0; field < 6 && *p; ++field) {
        if (field >= 4 && !numeric_field(p)) break;
        while (*p && *p != ' ' && *p != '\t') ++p;
        p = skip_blanks(p);
    }
    return p;
}

// Finds the operation with the opcode; on success *operands points at its
// operands and *end at the ';' (or the end of the line) that closes it.
bool find_operation(const char* ops, const char* opcode, const char** operands, const char** end) {
    const size_t opcode_length = std::strlen(opcode);
    const char* p = ops;
    while (*(p = skip_blanks(p))) {
        const char* word = p;
        while (*p && *p != ' ' && *p != '\t' && *p != ';') ++p;
        const bool match = static_cast<size_t>(p - word) == opcode_length && std::strncmp(word, opcode, opcode_length) == 0;
        const char* start = p;
        bool quoted = false;
        while (*p && (quoted || *p != ';')) {
            if (*p == '"') quoted = !quoted;
            ++p;
        }
        if (match) {
            *operands = start;
            *end = p;
            return true;
        }
        if (*p == ';') ++p;
    }
    return false;
}

// Whether one of the operand words between operands and end equals the move.
bool operands_name(const char* operands, const char* end, const char* wanted) {
    const char* p = operands;
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == ',')) ++p;
        const char* word = p;
        while (p < end && *p != ' ' && *p != '\t' && *p != ',') ++p;
        if (p == word) continue;
        char text[SAN_WORD_SIZE];
        normalise_san(word, static_cast<size_t>(p - word), text);
        if (std::strcmp(text, wanted) == 0) return true;
    }
    return false;
}

// Reads one line of at most EPD_LINE_LIMIT characters into buffer. Returns
// -1 at the end of the file, 0 for a line that was too long (its rest is
// read and dropped), 1 for a line.
int read_test_line(std::FILE* file, char* buffer) {
    if (!std::fgets(buffer, EPD_LINE_LIMIT + 2, file)) return -1;
    const size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') {
        buffer[length - 1] = '\0';
        return 1;
    }
    if (length <= EPD_LINE_LIMIT) return 1;  // the last line, without a line feed
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
    return 0;
}

bool blank_line(const char* line) { return *skip_blanks(line) == '\0'; }

void print_test_statistics(double seconds) {
    out("\nNodes: %ld (%0.2f%% qnodes)\n", static_cast<long>(nodes),
        nodes ? static_cast<double>(qnodes) / static_cast<double>(nodes) * 100.0 : 0.0);
    if (seconds > 0)
        out("NPS: %ld\n", static_cast<long>(static_cast<double>(nodes) / seconds));
    else
        out("NPS: N/A\n");
    print_counter_lines();
    out("Material score: %d   Eval : %d\n", material, evaluate());
    out("\n");
}

// The file being run; one line buffer for the whole run.
char test_line[EPD_LINE_LIMIT + 2];

}  // namespace

int epd_move_ok(const char* line, const Move& move) {
    char san[MOVE_TEXT_SIZE];
    format_move_san(move, san);
    char wanted[SAN_WORD_SIZE];
    normalise_san(san, std::strlen(san), wanted);

    const char* ops = operations_of(line);
    const char* operands;
    const char* end;
    if (find_operation(ops, "bm", &operands, &end)) return operands_name(operands, end, wanted) ? 1 : 0;
    if (find_operation(ops, "am", &operands, &end)) return operands_name(operands, end, wanted) ? 0 : 1;
    out("No best-move or avoid-move found!");
    return 0;
}

bool run_test_suite() {
    out("\nName of EPD testsuite: ");
    if (!read_input_line()) return false;
    char name[INPUT_LINE_SIZE];
    std::snprintf(name, sizeof name, "%s", input_line);
    out("\nTime per move (s): ");
    if (!read_input_line()) return false;
    int seconds = 0;
    if (std::sscanf(input_line, "%d", &seconds) != 1 || seconds < 0) seconds = 0;
    if (seconds > INT_MAX / 100) seconds = INT_MAX / 100;
    out("\n");

    std::FILE* file = std::fopen(name, "r");
    if (!file) {
        out("Cannot open the EPD testsuite %s.\n", name);
        return true;
    }
    int tried = 0, solved = 0, line_number = 0;
    double last_seconds = 0;
    int status;
    while ((status = read_test_line(file, test_line)) >= 0) {
        ++line_number;
        if (status == 0) {
            // A test line never needs this much text; a piece of it would be
            // a position that was never meant.
            out("Line %d is longer than %d characters and is skipped.\n", line_number, EPD_LINE_LIMIT);
            continue;
        }
        if (blank_line(test_line)) continue;
        // A line that gives no playable position is no test: the engine
        // would otherwise search the position of the line before.
        if (const char* problem = set_up_epd_position(test_line)) {
            out("Line %d is no position the variant can play (%s) and is skipped.\n", line_number, problem);
            continue;
        }
        ++tried;
        pn_defender = side_to_move == WHITE ? BLACK : WHITE;
        tt_clear();
        compute_hashes();
        print_board(stdout, 1 - computer_side);
        pn_solved = 0;
        out("Time: %f\n", last_seconds);
        if (input_pending() && !read_input_line()) {
            std::fclose(file);
            return false;
        }
        fixed_move_time = seconds * 100;
        decision_clock_start = process_clock_ms();
        const Move move = decide_move();
        decision_clock_end = process_clock_ms();
        ply = 0;
        last_seconds = decision_seconds();
        print_test_statistics(last_seconds);
        if (!pn_solved) {
            if (epd_move_ok(test_line, move)) {
                ++solved;
                out("Solution found.\n");
            } else {
                out("Solution not found.\n");
            }
        } else {
            ++solved;
        }
        out("Solved: %d/%d\n", solved, tried);
    }
    // A folder opens like a file but gives no line: say so rather than end
    // as if the suite were empty.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        out("Cannot read the EPD testsuite %s.\n", name);
        return true;
    }
    out("\n");
    return true;
}

}  // namespace tarvo
