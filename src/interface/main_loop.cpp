// Start-up, the main loop, typed moves, the game record and shutdown.
#include "interface/main_loop.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "board/attacks.h"
#include "board/diagram.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/notation.h"
#include "book/book.h"
#include "book/learning.h"
#include "config/config.h"
#include "config/table_allocation.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "core/data_files.h"
#include "core/decision_state.h"
#include "core/input_line.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "core/platform.h"
#include "core/settings.h"
#include "interface/commands.h"
#include "interface/engine_move.h"
#include "interface/uci.h"
#include "partner/partner.h"
#include "proof/proof_search.h"
#include "search/thinking.h"
#include "search/tt.h"
#include "suicide_tables/egtb.h"

namespace tarvo {

int show_board = 1;
int force_mode = 0;
int edit_mode = 0;
int edit_color = 0;
int auto_play = 0;
int fritz_mode = 0;
int ponder_enabled = 1;
int perft_depth = 4;


// The ground floor starts computer_side at 0 without knowing the colours.
static_assert(BLACK == 0, "computer_side starts as black");

namespace {

// A first line read before the start-up texts were shown, waiting to be
// carried out by the first pass of the loop.
bool first_line_waiting = false;
// How long an interface may take to send its first line through a pipe.
constexpr int FIRST_LINE_WAIT_MS = 500;

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void startup() {
    // Output is made unbuffered before anything is printed: a stream's
    // buffering can only be chosen before its first use.
    platform_init();
    data_folder_from_environment();
    read_config();
    init_hash_keys();
    variant = VARIANT_NORMAL;
    select_piece_values(VARIANT_NORMAL);
    if (!load_book()) out("No .OPN opening book found.\n");
    // The learn files stay beside books of the working folder; a data folder
    // elsewhere may be shared or not the user's to write.
    if (choose_learn_folder(book_place == PLACE_WORKING)) open_learn_files();
    out("\nTarvo version 4.3TK ZV, a chess engine for normal chess and its variants\n");
    out("Type help for the commands.\n");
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
    // On the opponent's time the position is the opponent's to move; the
    // thinking lines still give the engine's view. Analysis and a bughouse
    // sit think for the side to move.
    if (!analyzing && side_to_move != computer_side) thinking_sign = -1;
    decide_move();
    thinking_sign = 1;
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
    if (first_line_waiting) {
        first_line_waiting = false;
        return true;
    }
    return read_input_line();
}

// The first line decides the protocol. Through a pipe it is read before any
// start-up text goes out, so that a UCI interface sees none of them; the
// other protocols see the same bytes as ever, only a moment later. An
// interface speaks at once; when nothing has come after a short while, a
// person is typing into the pipe: the start-up texts and the prompt go out
// then, and the loop reads the first line as any other.
void read_first_line() {
    hold_output();
    start_engine();
    if (!wait_for_input(FIRST_LINE_WAIT_MS)) {
        release_held_output();
        return;
    }
    const bool got = read_input_line();
    if (got && is_uci_command(input_line)) {
        discard_held_output();
        run_uci();
    }
    // An xboard interface gets the start-up texts as comments too.
    if (got && strcasecmp(input_line, "xboard") == 0) xboard_output = 1;
    release_held_output();
    first_line_waiting = got;
}

}  // namespace

int read_arguments(int argc, char** argv) {
    platform_init();  // before anything is printed
    for (int i = 1; i < argc; ++i) {
        const char* const value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(argv[i], "--help") == 0) {
            out("Usage: tarvo [--style classic|strong] [--network FILE|none] [--datadir DIR] [--help] [--version]\n"
                "Plays normal chess, crazyhouse, bughouse, suicide, giveaway and losers at the\n"
                "console (type help), under the xboard protocol and under UCI.\n"
                "  --style classic|strong  the playing style (classic when not given)\n"
                "  --network FILE|none     the strong style's evaluation network (built in when not given)\n"
                "  --datadir DIR           a folder of books, tables and tarvo.rc (or TARVO_DATA)\n"
                "  --help                  print this text and exit\n"
                "  --version               print the name and version and exit\n"
                "Books, tables and tarvo.rc are read from the working folder, then the\n"
                "--datadir folder, then %s.\n",
                installed_data_folder[0] ? installed_data_folder : "no installed folder");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            out("Tarvo 4.3TK ZV\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--style") == 0) {
            if (value && std::strcmp(value, "classic") == 0) {
                play_style = STYLE_CLASSIC;
            } else if (value && std::strcmp(value, "strong") == 0) {
                play_style = STYLE_STRONG;
            } else {
                out_error("tarvo: --style takes classic or strong (see tarvo --help)\n");
                return 2;
            }
            ++i;
        } else if (std::strcmp(argv[i], "--network") == 0) {
            if (!value || !value[0]) {
                out_error("tarvo: --network takes a network file or none (see tarvo --help)\n");
                return 2;
            }
            if (const char* problem = set_network(value))
                out_error("tarvo: network %s cannot be used: %s; the hand-written evaluation scores\n", value, problem);
            ++i;
        } else if (std::strcmp(argv[i], "--datadir") == 0) {
            if (!value || !value[0]) {
                out_error("tarvo: --datadir takes a folder (see tarvo --help)\n");
                return 2;
            }
            if (std::strlen(value) >= DATA_PATH_SIZE) {
                out_error("tarvo: the --datadir folder is longer than %zu characters\n", DATA_PATH_SIZE - 1);
                return 2;
            }
            if (!is_directory(value)) {
                out_error("tarvo: --datadir %s: no such folder\n", value);
                return 2;
            }
            set_folder(data_folder, value);
            ++i;
        } else {
            out_error("tarvo: unknown argument %s (see tarvo --help)\n", argv[i]);
            return 2;
        }
    }
    return -1;
}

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
    // A person reads a terminal: no interface is there to be kept from the
    // start-up texts.
    if (input_is_terminal() || output_is_terminal())
        start_engine();
    else
        read_first_line();
    for (bool first = true; next_loop_line(); first = false) {
        if (first && is_uci_command(input_line)) run_uci();
        dispatch_line(input_line);
    }
    shutdown_engine();
}

bool engine_to_move() {
    if (edit_mode) return false;
    if (computer_side != side_to_move && !auto_play) return false;
    return !force_mode;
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
