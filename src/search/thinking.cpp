// Input polling during a search, the stat01 status line, the thinking line
// and the continuation of a variation from the transposition tables.
#include "search/thinking.h"

#include <algorithm>
#include <cstring>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/notation.h"
#include "board/position.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "core/platform.h"
#include "core/settings.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/tt.h"

namespace tarvo {

namespace {

// Whether an entry of the main tables belongs to the position on the board.
bool entry_matches(const TTEntry& e) {
    return e.hash == hash && e.hold_hash == hold_hash &&
           (e.flags & TT_SIDE_BIT) == (side_to_move == BLACK ? TT_SIDE_BIT : 0);
}

}  // namespace

bool move_stands_on_board(const Move& m) {
    if (m.from != 0) return board[m.from] == EMPTY;
    return board[m.target] != EMPTY;
}

// Reads xboard_mode, pondering and variant. Consumes a pending "?" (move now)
// and a pending "." with the character after it; any other character is given
// back for the command loop.
int (*input_pending_hook)() = nullptr;
void (*thinking_hook)(int score) = nullptr;
int thinking_sign = 1;

namespace {
constexpr long XBOARD_MATE = 100000;  // a mate in N moves shows as 100000 + N
}  // namespace

int mate_in_moves(int score) {
    if (score > MATE_BOUND) return std::max(1, (MATE - score) / 2);
    if (score < -MATE_BOUND) return -std::max(1, (MATE + score) / 2);
    return 0;
}

int input_pending() {
    if (input_pending_hook) return input_pending_hook();
    if (xboard_mode == 0) return 0;
    if (!input_ready()) return 0;
    const int c = read_input_char();
    // At the end of input the search stops; the command loop then meets the end.
    if (c < 0) return 1;
    if (c == '?') return 1;
    if (c == '.') {
        read_input_char();
        print_search_status();
        return 0;
    }
    push_back_input_char(c);
    // Holdings updates arrive during the engine's own crazyhouse and
    // bughouse searches and must not cut them short.
    if (pondering) return 1;
    return variant != VARIANT_CRAZYHOUSE && variant != VARIANT_BUGHOUSE;
}

void print_search_status() {
    const long elapsed = elapsed_cs();
    const long shown_nodes = static_cast<long>(nodes) * 3;
    if (xboard_mode == 1)
        out("stat01: %ld %ld %d %d %d\n", elapsed, shown_nodes, iteration_depth, root_moves_left,
            root_move_total);
    else if (xboard_mode == 2)
        out("stat01: %ld %ld %d %d %d %s\n", elapsed, shown_nodes, iteration_depth, root_moves_left,
            root_move_total, root_move_text);
}

// Prints row 1 of pv_table, making its moves as it goes, and the table
// continuation behind it; the position (with the root move made or not, as
// it was found) is restored.
void print_thinking(int score) {
    if (thinking_hook) {
        thinking_hook(score);
        return;
    }
    long shown = static_cast<long>(score) * thinking_sign;
    if (xboard_mode) {
        const int mate = mate_in_moves(static_cast<int>(shown));
        if (mate > 0) shown = XBOARD_MATE + mate;
        if (mate < 0) shown = -XBOARD_MATE + mate;
    }
    out("%2d %7ld %5ld %8ld  ", iteration_depth, shown, static_cast<long>(elapsed_cs()), static_cast<long>(nodes) * 3);
    const int length = pv_length[1];
    Move* const line = pv_table[1];
    // The root search prints while its root move is made.
    const bool remake = length > 1 && move_stands_on_board(line[1]);
    if (remake) unmake_move(line, 1);
    char text[MOVE_TEXT_SIZE];
    for (int i = 1; i < length; ++i) {
        format_move_san(line[i], text);
        out("%s ", text);
        make_move(line, i);
    }
    char continuation[THINKING_TEXT_SIZE];
    std::memset(continuation, 0, sizeof continuation);
    append_hash_line(7, continuation, sizeof continuation);
    out("%s", continuation);
    for (int i = length - 1; i >= 1; --i) unmake_move(line, i);
    if (remake) make_move(line, 1);
    out("\n");
}

// The stored move index is one of the list that generate_moves gives now.
Move table_move() {
    if (tt_size <= 0 || !tt_table1 || !tt_table2) return NO_MOVE;
    ++tt_probes;
    const uint32_t index = hash % static_cast<uint32_t>(tt_size);
    const TTEntry* entry = &tt_table1[index];
    if (!entry_matches(*entry)) {
        entry = &tt_table2[index];
        if (!entry_matches(*entry)) return NO_MOVE;
    }
    ++tt_hits;
    const int i = entry->move_index;
    Move list[MAX_MOVES];
    generate_moves(list);
    if (i < 0 || i >= move_count) return NO_MOVE;
    return list[i];
}

// Follows the stored moves of tt_table1, else tt_table2, from the position on
// the board for at most levels - 1 moves, appending "<move> " for each legal
// one. Counts tt_probes and tt_hits. A move whose text would not fit into the
// size bytes of text (terminator included) ends the line there.
void append_hash_line(int levels, char* text, int size) {
    if (--levels <= 0) return;
    const Move line[1] = {table_move()};
    if (line[0].target == 0) return;
    char move_text[MOVE_TEXT_SIZE];
    format_move_san(line[0], move_text);
    make_move(line, 0);
    if (move_was_legal(line, 0, 1)) {
        const int used = static_cast<int>(std::strlen(text));
        const int move_length = static_cast<int>(std::strlen(move_text));
        // "<", the move, "> " and the terminator.
        if (used + move_length + 4 <= size) {
            char* end = text + used;
            *end++ = '<';
            std::memcpy(end, move_text, static_cast<size_t>(move_length));
            end += move_length;
            *end++ = '>';
            *end++ = ' ';
            *end = '\0';
            append_hash_line(levels, text, size);
        }
    }
    unmake_move(line, 0);
}

}  // namespace tarvo
