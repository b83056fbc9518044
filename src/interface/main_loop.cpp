// Start-up, the main loop, typed moves, the game record and shutdown.
#include "interface/main_loop.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "board/attacks.h"
#include "config/config.h"
#include "config/table_allocation.h"
#include "board/diagram.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/notation.h"
#include "book/book.h"
#include "book/learning.h"
#include "control/driver.h"
#include "interface/commands.h"
#include "interface/engine_move.h"
#include "partner/partner.h"
#include "proof/proof_search.h"
#include "suicide_tables/egtb.h"
#include "interface/output.h"
#include "interface/platform.h"
#include "search/tt.h"

namespace tarvo {

int show_board = 1;
int force_mode = 0;
int edit_mode = 0;
int edit_color = 0;
int auto_play = 0;
int fritz_mode = 0;
int ponder_enabled = 1;
int perft_depth = 4;
char book_game_text[BOOK_GAME_TEXT_SIZE];
char input_line[INPUT_LINE_SIZE];

int computer_side = BLACK;
int xboard_mode = 0;

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void startup() {
    // Output is made unbuffered before anything is printed: a stream's
    // buffering can only be chosen before its first use.
    platform_init();
    read_config();
    init_hash_keys();
    variant = VARIANT_NORMAL;
    select_piece_values(VARIANT_NORMAL);
    if (!load_book()) out("No .OPN opening book found.\n");
    open_learn_files();
    out("\nTarvo version 4.3TK ZV, a chess engine for normal chess and its variants\n");
    reset_game();
    compute_hashes();
    tt_clear();
    egtb_available = egtb_load();
    ply = 0;
    xboard_mode = 0;
    computer_side = BLACK;
    ponder_enabled = 1;
    game_phase = PHASE_OPENING;
    clear_game_record();
    for (auto& m : game_moves) m = NO_MOVE;
    for (auto& r : game_undo) r = UndoRecord{};
}

// Under xboard the engine thinks while it waits for the next line: on the
// opponent's time, while it must sit, and in analysis. The search returns as
// soon as input arrives.
void ponder_until_input() {
    const bool wanted = must_sit || (ponder_enabled && !edit_mode && !force_mode && game_ply > 0) || analyzing;
    if (!wanted || game_result != RESULT_NONE || auto_play) return;
    pondering = 1;
    decide_move();
    pondering = 0;
    ply = 0;
}

// The input step up to its line. moved: whether the engine played a move in
// this pass of the loop. In auto play the last line is carried out again
// without a read. Returns false at the end of input.
bool input_step(bool moved) {
    // Playing both sides ends when the engine cannot play (the game is over,
    // it is in force or edit mode, it must sit, the record is full): it then
    // waits for input instead of repeating the last line for ever.
    if (auto_play && !moved) auto_play = 0;
    if (xboard_mode == 0) {
        if (show_board) {
            out("\n");
            print_board(stdout, 1 - computer_side);
        }
        if (auto_play) return true;
        out("Tarvo: ");
    } else {
        ponder_until_input();
        if (auto_play) return true;
    }
    return read_input_line();
}

}  // namespace

void start_engine() { startup(); }

bool next_loop_line() {
    // The decision point.
    const bool moved = engine_to_move() && think_step();
    return input_step(moved);
}

void dispatch_line(char* line) {
    if (!edit_mode && looks_like_move(line)) {
        play_typed_move(line);
        return;
    }
    dispatch_command(line);
}

[[noreturn]] void run_engine() {
    start_engine();
    while (next_loop_line()) dispatch_line(input_line);
    shutdown_engine();
}

bool engine_to_move() {
    if (edit_mode) return false;
    if (computer_side != side_to_move && !auto_play) return false;
    return !force_mode;
}

bool read_input_line() {
    int length = 0;
    int c = read_input_char();
    if (c < 0) return false;
    for (; c >= 0 && c != '\n'; c = read_input_char())
        if (length < INPUT_LINE_SIZE - 1) input_line[length++] = static_cast<char>(c);
    if (length > 0 && input_line[length - 1] == '\r') --length;
    input_line[length] = '\0';
    return true;
}

bool looks_like_move(const char* line) {
    if (!is_alpha(line[0]) || !line[1] || !line[2] || !line[3]) return false;
    return (is_digit(line[1]) || line[1] == '@') && is_alpha(line[2]) && is_digit(line[3]);
}

bool play_typed_move(const char* line) {
    Move list[MAX_MOVES];
    // In losers a capture, when one is legal, is compulsory.
    const int n = generate_allowed_moves(list, 1);

    for (int i = 0; i < n; ++i) {
        char text[MOVE_TEXT_SIZE];
        format_move_coord(list[i], text);
        if (strcasecmp(text, line) != 0) continue;
        make_move(list, i);
        const int legal = move_was_legal(list, i, 1);
        unmake_move(list, i);
        if (!legal) continue;
        if (game_record_full()) {
            // The record holds no more moves; the move is refused rather
            // than played without a way back.
            out("Illegal move (game record full): %s\n", line);
            return false;
        }
        record_game_move(list, i);
        if (show_board) {
            out("\n");
            print_board(stdout, 1 - computer_side);
        }
        return true;
    }
    out("Illegal move: %s\n", line);
    return false;
}

bool game_record_full() { return game_ply >= MAX_GAME_MOVES; }

void record_game_move(const Move* list, int i) {
    if (game_record_full()) return;  // callers refuse the move first
    char text[MOVE_TEXT_SIZE];
    format_move_coord(list[i], text);
    game_hashes[game_ply] = hash;
    game_moves[game_ply] = list[i];
    ply = 0;
    make_move(list, i);
    ply = 0;  // between game moves the loop stands at ply 0
    game_undo[game_ply] = undo_stack[0];
    ++game_ply;
    rebuild_piece_list();
    if (book_ply < 40) {
        const size_t used = std::strlen(book_game_text);
        if (used + std::strlen(text) < sizeof book_game_text) std::strcat(book_game_text, text);
    }
    ++book_ply;
}

void take_back_game_move() {
    if (game_ply == 0) return;
    PositionState before;
    save_position(before);
    const int ply_before = ply;
    --game_ply;
    UndoRecord record = game_undo[game_ply];
    // The piece list has been rebuilt since the move was made, so the slot the
    // record names for the restored victim may now belong to another piece;
    // the rebuilt list has no holes, and its first free slot serves instead.
    if (record.captured_slot) record.captured_slot = piece_count + 1;
    undo_stack[0] = record;
    ply = 1;
    unmake_move(game_moves, game_ply);
    rebuild_piece_list();
    // A holdings text since the move may have emptied the hand that a
    // crazyhouse capture filled: the captured piece cannot go back to the
    // board from there, and the move stays.
    for (const auto& hand : holdings)
        for (int count : hand)
            if (count < 0) {
                restore_position(before);
                ply = ply_before;
                ++game_ply;
                return;
            }
}

void clear_game_record() {
    game_ply = 0;
    game_hashes[0] = hash;
}

const char* set_up_position(const char* fen) {
    if (const char* problem = fen_text_problem(fen)) return problem;
    PositionState before;
    save_position(before);
    // The move counts of the previous game say nothing about the new position.
    std::memset(moved_count, 0, sizeof moved_count);
    load_fen(fen);
    if (const char* problem = position_problem()) {
        restore_position(before);
        return problem;
    }
    // Moves of the previous position can no longer be taken back, and its
    // result, if it had one, is not that of the new position.
    clear_game_record();
    game_result = RESULT_NONE;
    return nullptr;
}

const char* result_line(int result) {
    switch (result) {
        case RESULT_BLACK_MATES: return "0-1 {Black Mates}\n";
        case RESULT_WHITE_MATES: return "1-0 {White Mates}\n";
        case RESULT_FIFTY_MOVES: return "1/2-1/2 {Fifty move rule}\n";
        case RESULT_REPETITION: return "1/2-1/2 {3 fold repetition}\n";
        default: return "1/2-1/2 {Draw}\n";
    }
}

void print_result_line(int result) { out("%s", result_line(result)); }

[[noreturn]] void shutdown_engine() {
    close_learn_files();
    free_hash_tables();
    free_eval_cache();
    egtb_free();
    std::exit(0);
}

}  // namespace tarvo
