// The command table and the commands of the console and the xboard protocol.
// Commands are tried in table order; the first that matches wins.
#include "interface/commands.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "board/diagram.h"
#include "board/game_end.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/setup.h"
#include "book/book.h"
#include "book/learning.h"
#include "config/config.h"
#include "config/table_allocation.h"
#include "control/clock.h"
#include "control/driver.h"
#include "control/game_phase.h"
#include "control/game_record.h"
#include "control/statistics.h"
#include "core/decision_state.h"
#include "core/input_line.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "eval/network.h"
#include "interface/engine_move.h"
#include "interface/main_loop.h"
#include "partner/partner.h"
#include "proof/proof_search.h"
#include "search/search.h"
#include "search/strong_search.h"
#include "search/tt.h"
#include "suicide_tables/egtb.h"
#include "suicide_tables/tb_build.h"
#include "tools/epd_test.h"
#include "tools/speed_test.h"

namespace tarvo {

namespace {

int ping_number = 0;  // a "ping" without a readable number answers with the last one

// DONE when the command took the line, PASS when the row does not take it
// after all and matching goes on with the next row.
enum Next { DONE, PASS };

Next cmd_quit(char*) { shutdown_engine(); }

Next cmd_exit(char*) {
    if (!analyzing) shutdown_engine();
    analyzing = 0;
    pondering = 0;
    move_time = 0;
    return DONE;
}

// A number read from text, or false when none scans; values beyond the int
// range are kept at its ends.
bool scan_int(const char* text, int* value) {
    long long v;
    if (std::sscanf(text, "%lld", &v) != 1) return false;
    *value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    return true;
}

// The text after the command word and one blank ("" when the line is shorter).
const char* argument(const char* line, size_t word_length) {
    return std::strlen(line) > word_length ? line + word_length + 1 : "";
}

int clamp_to_int(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

Next cmd_nodes(char*) {
    const double share = nodes ? static_cast<double>(qnodes) * 3.0 / nodes * 3.0 * 100.0 : 0.0;
    out("Number of nodes: %ld (%0.2f%% qnodes)\n", static_cast<long>(3 * static_cast<int64_t>(nodes)), share);
    return DONE;
}

Next cmd_nps(char*) {
    const double t = decision_seconds();
    if (t > 0)
        out("NPS: %ld\n", static_cast<long>(static_cast<double>(3 * static_cast<int64_t>(nodes)) / t));
    else
        out("NPS: N/A\n");
    return DONE;
}

Next cmd_post(char*) {
    post_thinking = xboard_mode ? 1 : !post_thinking;
    return DONE;
}

Next cmd_nopost(char*) {
    post_thinking = 0;
    return DONE;
}

Next cmd_accept(char*) { return DONE; }

Next cmd_hard(char*) {
    ponder_enabled = 1;
    return DONE;
}

Next cmd_easy(char*) {
    ponder_enabled = 0;
    return DONE;
}

Next cmd_go(char*) {
    computer_side = side_to_move;
    force_mode = 0;
    return DONE;
}

// A clock reading in centiseconds. A clock below zero (a flag that fell) has
// nothing left to spend: it counts as 0, which keeps every sum of clocks
// inside the int range.
bool scan_clock(const char* text, int* value) {
    if (!scan_int(text, value)) return false;
    if (*value < 0) *value = 0;
    return true;
}

Next cmd_time(char* line) {
    int value;
    if (scan_clock(argument(line, 4), &value)) time_left = value;
    return DONE;
}

Next cmd_otim(char* line) {
    int value;
    if (scan_clock(argument(line, 4), &value)) opp_time_left = value;
    return DONE;
}

// "level moves minutes increment" or "level moves minutes:seconds increment".
// Both clocks start at the base time, with 59 seconds to the minute.
Next cmd_level(char* line) {
    const char* text = argument(line, 5);
    long long moves = tc_moves, minutes = tc_minutes, seconds = tc_seconds, increment = tc_increment;
    if (std::strchr(text, ':')) {
        std::sscanf(text, "%lld %lld:%lld %lld", &moves, &minutes, &seconds, &increment);
    } else {
        // Whole minutes: no seconds are left over from an earlier "level m:s".
        seconds = 0;
        std::sscanf(text, "%lld %lld %lld", &moves, &minutes, &increment);
    }
    // Each number is kept between 0 and a million, so that no clock sum can overflow.
    auto sane = [](long long v) { return static_cast<int>(v < 0 ? 0 : v > 1000000 ? 1000000 : v); };
    tc_moves = sane(moves);
    tc_minutes = sane(minutes);
    tc_seconds = sane(seconds);
    tc_increment = sane(increment);
    int64_t base = static_cast<int64_t>(tc_minutes) * 5900;
    if (std::strchr(text, ':')) base += static_cast<int64_t>(tc_seconds) * 100;
    opp_time_left = clamp_to_int(base);
    fixed_move_time = 0;
    time_bank = 0;
    time_left = opp_time_left;
    return DONE;
}

Next cmd_rating(char* line) {
    long long own = 0, opponent = 0;
    std::sscanf(argument(line, 6), "%lld %lld", &own, &opponent);
    if (own == 0) own = 2000;
    if (opponent == 0) opponent = 2000;
    return DONE;
}

// "style classic" or "style strong" at the console.
Next cmd_style(char* line) {
    const char* name = argument(line, 5);
    while (*name == ' ') ++name;
    if (!set_style(name)) {
        out("Unknown style: %s (classic or strong).\n", name);
        return DONE;
    }
    if (xboard_mode == 0) out("Style: %s\n", play_style == STYLE_STRONG ? "strong" : "classic");
    return DONE;
}

// "network" says which network the strong style uses in this variant;
// "network on", "network off" and "network FILE" (the line keeps its
// letter case, as a path needs) choose.
Next cmd_network(char* line) {
    const char* choice = argument(line, 7);
    while (*choice == ' ') ++choice;
    char text[DATA_PATH_SIZE];
    std::snprintf(text, sizeof text, "%s", choice);
    for (size_t n = std::strlen(text); n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\r'); --n) text[n - 1] = '\0';
    if (text[0]) {
        if (const char* problem = set_network(text)) {
            out("Network %s cannot be used: %s. The hand-written evaluation scores.\n", text, problem);
            return DONE;
        }
    }
    if (xboard_mode != 0) return DONE;
    const char* name = network_name(variant);
    if (!network_enabled)
        out("Network: off (the hand-written evaluation scores)\n");
    else if (!name[0])
        out("Network: none for this variant (the hand-written evaluation scores)\n");
    else
        out("Network: %s%s\n", name, play_style == STYLE_STRONG ? "" : " (used by the strong style)");
    return DONE;
}

// The interface's "option NAME=VALUE" for the options the engine offers
// (the line arrives lower-cased); others are ignored. A check option takes
// 0 or 1.
Next cmd_option(char* line) {
    if (std::strncmp(line, "option style=", 13) == 0) set_style(line + 13);
    if (std::strncmp(line, "option network=", 15) == 0 && (line[15] == '0' || line[15] == '1'))
        set_network(line[15] == '1' ? "on" : "off");
    struct Check {
        const char* prefix;
        int* flag;
    } const checks[] = {{"option ownbook=", &book_enabled}, {"option learning=", &learning_enabled}};
    for (const Check& check : checks) {
        const size_t length = std::strlen(check.prefix);
        const char* value = line + length;
        if (std::strncmp(line, check.prefix, length) != 0 || (value[0] != '0' && value[0] != '1')) continue;
        if (value[1 + std::strspn(value + 1, " \t\r")] == '\0') *check.flag = value[0] - '0';
    }
    return DONE;
}

// "egtpath suicide DIR": the folder of the suicide tables (the line keeps
// its letter case, as a path needs). Other kinds of tables are not read.
Next cmd_egtpath(char* line) {
    const char* p = argument(line, 7);
    while (*p == ' ') ++p;
    if (strncasecmp(p, "suicide ", 8) != 0) return DONE;
    p += 8;
    while (*p == ' ') ++p;
    char folder[DATA_PATH_SIZE];
    std::snprintf(folder, sizeof folder, "%s", p);
    for (size_t n = std::strlen(folder); n > 0 && (folder[n - 1] == ' ' || folder[n - 1] == '\r'); --n)
        folder[n - 1] = '\0';
    if (std::strlen(p) >= sizeof folder || !set_table_folder(folder))
        out("tellusererror The folder of the suicide tables is too long\n");
    return DONE;
}

// "memory N": the tables share N megabytes.
Next cmd_memory(char* line) {
    int megabytes;
    if (scan_int(argument(line, 6), &megabytes) && megabytes >= 1) resize_tables(megabytes);
    return DONE;
}

// "st S": S seconds a move, which interfaces may give with a fraction
// ("st 0.3"); kept to whole centiseconds, at least one for a time above 0.
// A text that is no number of seconds changes nothing.
Next cmd_st(char* line) {
    const char* p = argument(line, 2);
    while (*p == ' ') ++p;
    int64_t whole = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) whole = std::min<int64_t>(whole * 10 + (*p - '0'), INT_MAX);
    int64_t hundredths = 0;
    bool fraction = false;
    if (*p == '.') {
        ++p;
        for (int place = 0; *p >= '0' && *p <= '9'; ++p, ++place, ++digits) {
            if (place < 2) hundredths += (*p - '0') * (place == 0 ? 10 : 1);
            if (*p != '0') fraction = true;
        }
    }
    if (digits == 0) return DONE;
    int64_t cs = std::min<int64_t>(whole * 100 + hundredths, INT_MAX / 100 * 100);
    if (cs == 0 && fraction) cs = 1;
    fixed_move_time = static_cast<int>(cs);
    return DONE;
}

// The depth limit, kept between 1 and the deepest the search records hold.
Next cmd_sd(char* line) {
    int depth;
    if (scan_int(argument(line, 2), &depth))
        max_depth = depth < 1 ? 1 : depth > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH : depth;
    out("New max depth set to: %d\n", max_depth);
    return DONE;
}

// Analysis: the engine searches the position until input arrives; the
// input step starts it again after every command until "exit".
Next cmd_analyze(char*) {
    analyzing = 1;
    pondering = 1;
    decide_move();
    ply = 0;
    return DONE;
}

// "prove": asks for a time limit in seconds, then runs the proof search on
// the position. A limit that does not scan counts as 0.
Next cmd_prove(char*) {
    out("\nMax time to search (s): ");
    search_start = read_clock();
    if (!read_input_line()) shutdown_engine();
    int seconds = 0;
    scan_int(input_line, &seconds);
    pn_time_limit = seconds < 0 ? 0 : seconds > INT_MAX / 100 ? INT_MAX / 100 * 100 : seconds * 100;
    out("\n");
    prove_position();
    ply = 0;
    return DONE;
}

Next cmd_partner(char* line) {
    partner_assigned(line + 7);
    return DONE;
}

Next cmd_dollar_partner(char* line) {
    partner_assigned(line + 8);
    return DONE;
}

Next cmd_ptell(char* line) {
    partner_command(argument(line, 5));
    return DONE;
}

Next cmd_test(char*) {
    if (!run_test_suite()) shutdown_engine();
    return DONE;
}

Next cmd_speed(char*) {
    speed_test();
    return DONE;
}

// The tables are built and read under suicide rules; the game's own
// variant, and its position, are given back afterwards.
Next cmd_buildegtb(char*) {
    PositionState game;
    save_position(game);
    variant = VARIANT_SUICIDE;
    egtb_build();
    restore_position(game);
    return DONE;
}

Next cmd_lookup(char*) {
    const Variant game_variant = variant;
    variant = VARIANT_SUICIDE;
    out("Value : %d\n", egtb_probe(side_to_move == WHITE));
    variant = game_variant;
    return DONE;
}

Next cmd_book(char*) {
    if (!book_command()) shutdown_engine();
    return DONE;
}

Next cmd_fritz(char*) {
    fritz_mode = 1;
    return DONE;
}

Next cmd_auto(char*) {
    auto_play = 1;
    return DONE;
}

Next cmd_warranty(char*) {
    out("\nTarvo is provided \"as is\", without warranty of any kind, express or implied,\n"
        "including but not limited to the warranties of merchantability, fitness for a\n"
        "particular purpose and noninfringement.\n\n"
        "In no event shall the authors or copyright holders be liable for any claim,\n"
        "damages or other liability arising from, out of or in connection with Tarvo\n"
        "or its use.\n\n");
    return DONE;
}

Next cmd_distribution(char*) {
    out("\nTarvo may be used, copied, modified, merged, published, distributed,\n"
        "sublicensed and sold, free of charge, by anyone who receives a copy, under the\n"
        "terms of the MIT licence: the copyright notice and this permission notice\n"
        "must be included in all copies or substantial portions of the software.\n\n");
    return DONE;
}

Next cmd_rejected(char*) {
    out("Interface does not support a required feature...expect trouble.\n");
    return DONE;
}

Next cmd_toggle_board(char*) {
    show_board = !show_board;
    return DONE;
}

Next cmd_perft(char* line) {
    int depth;
    // Depths that the undo stack cannot hold are refused like unreadable ones
    // (numbers beyond the int range included: they must not wrap into a
    // small depth).
    if (std::strlen(line) > 6 && scan_int(line + 6, &depth) && depth >= 0 && depth < MAX_PLY - 2)
        perft_depth = depth;
    captures_only = 0;
    perft_leaves = 0;
    ply = 0;
    const int64_t start = wall_clock_ms();
    perft(perft_depth);
    const int64_t elapsed = wall_clock_ms() - start;
    out("Raw nodes for depth %d: %lld\n", perft_depth, static_cast<long long>(3 * perft_leaves));
    out("Time : %.2f\n", static_cast<double>(elapsed) / 1000.0);
    return DONE;
}

void start_position() {
    select_piece_values(VARIANT_NORMAL);
    variant = VARIANT_NORMAL;
    captures_only = 0;
    reset_game();
    compute_hashes();
}

Next cmd_new(char*) {
    if (xboard_mode) out("tellics set 1 Tarvo 4.3TK ZV (1998-07-15/%s)\n", config_signature);
    if (analyzing) {
        reset_game();
        compute_hashes();
        game_ply = 0;
        return DONE;
    }
    start_position();
    if (!fritz_mode) {
        tt_clear();
        load_book();
        ecache_clear();
    }
    forget_last_game();
    force_mode = 0;
    auto_play = 0;
    fixed_move_time = 0;
    computer_side = BLACK;
    game_ply = 0;
    game_hashes[0] = 0;
    moves_until_sit = 0;
    book_game_text[0] = '\0';
    return DONE;
}

Next cmd_reset(char*) {
    start_position();
    tt_clear();
    load_book();
    ecache_clear();
    force_mode = 0;
    fixed_move_time = 0;
    computer_side = BLACK;
    game_ply = 0;
    book_game_text[0] = '\0';
    return DONE;
}

// "ics HOST": the interface is connected to a chess server ("ics -": to
// none). Lines for the server go out from now on, beginning with the one
// that "xboard" held back.
Next cmd_ics(char* line) {
    const char* host = argument(line, 3);
    while (*host == ' ') ++host;
    const bool connected = *host && !(host[0] == '-' && (host[1] == '\0' || host[1] == ' '));
    const bool newly = connected && !ics_connected;
    ics_connected = connected ? 1 : 0;
    if (newly) out("tellics set f5 1=1\n");
    return DONE;
}

Next cmd_xboard(char*) {
    xboard_mode = 1;
    xboard_output = 1;
    show_board = !show_board;
    ignore_interrupt_signal();
    out("\n");
    out("tellics set f5 1=1\n");
    return DONE;
}

// Gives the move to side. An en-passant square belongs to the side that was
// to move: the other side cannot take on it. The recorded moves led to the
// other side's turn, so they cannot be taken back from the new one.
void give_move_to(int side) {
    if (side_to_move == side) return;
    ep_square = 0;
    side_to_move = side;
    clear_game_record();
}

Next cmd_white(char*) {
    give_move_to(WHITE);
    computer_side = BLACK;
    return DONE;
}

Next cmd_black(char*) {
    give_move_to(BLACK);
    computer_side = WHITE;
    return DONE;
}

Next cmd_force(char*) {
    force_mode = 1;
    return DONE;
}

Next cmd_eval(char*) {
    classify_phase();
    out("Eval: %d\n", evaluate());
    return DONE;
}

Next cmd_holding(char* line) {
    parse_holdings(line);
    return DONE;
}

Next cmd_variant(char* line) {
    struct Name {
        const char* word;
        Variant code;
        int giveaway;
    };
    // Searched in this order; the first name found in the line decides.
    static constexpr Name NAMES[] = {
        {"normal", VARIANT_NORMAL, -1},     {"crazyhouse", VARIANT_CRAZYHOUSE, -1},
        {"bughouse", VARIANT_BUGHOUSE, -1}, {"suicide", VARIANT_SUICIDE, 0},
        {"giveaway", VARIANT_SUICIDE, 1},   {"losers", VARIANT_LOSERS, -1},
    };
    for (const Name& name : NAMES) {
        if (!std::strstr(line, name.word)) continue;
        set_variant(name.code, name.giveaway);
        return DONE;
    }
    settle_position_under_rules(variant);
    return DONE;
}

Next cmd_undo(char*) {
    out("Move number : %d\n", game_ply);
    take_back_game_move();
    return DONE;
}

Next cmd_remove(char*) {
    if (game_ply > 1) {
        take_back_game_move();
        take_back_game_move();
    }
    return DONE;
}

Next cmd_edit(char*) {
    edit_mode = 1;
    edit_color = 0;
    return DONE;
}

Next cmd_leave_edit(char*) {
    if (!edit_mode) return PASS;
    edit_mode = 0;
    if (white_king_square == E1) white_castled = 0;
    if (black_king_square == E8) black_castled = 0;
    book_ply = 50;
    ep_square = 0;
    book_game_text[0] = '\0';
    tt_clear();
    rebuild_piece_list();
    compute_hashes();
    clear_game_record();
    return DONE;
}

// Puts the piece of a placement line (piece letter, file letter, rank digit)
// on the board; "x" empties the square. Squares off the board are ignored.
void place_piece(const char* line) {
    const char file = line[1], rank = line[2];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return;
    const int sq = file + 12 * rank - 659;
    int code;
    switch (line[0]) {
        case 'p': code = WHITE_PAWN; break;
        case 'n': code = WHITE_KNIGHT; break;
        case 'b': code = WHITE_BISHOP; break;
        case 'r': code = WHITE_ROOK; break;
        case 'q': code = WHITE_QUEEN; break;
        case 'k': code = WHITE_KING; break;
        case 'x': code = EMPTY; break;
        default: return;
    }
    if (code != EMPTY) code += edit_color;  // black codes are one higher
    board[sq] = code;
    ep_square = 0;  // the pawn that made it may be gone or covered
    // A king placed is its side's king; a king covered or cleared hands the
    // part to another king of its colour still on the board, if any.
    if (code == WHITE_KING) white_king_square = sq;
    if (code == BLACK_KING) black_king_square = sq;
    locate_kings();
    // The piece list follows the board at once, so that every command sees a
    // consistent position while editing.
    rebuild_piece_list();
}

bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }

Next cmd_edit_line(char* line) {
    if (!edit_mode) return PASS;
    if (line[0] == 'c') {
        edit_color ^= 1;
        return DONE;
    }
    if (line[0] == '#') {
        set_empty_board();
        game_ply = 0;
        return DONE;
    }
    if (is_lower_letter(line[0]) && is_lower_letter(line[1]) && line[2] >= '0' && line[2] <= '9') {
        place_piece(line);
        return DONE;
    }
    return PASS;
}

Next cmd_ping(char* line) {
    int number;
    if (scan_int(line + 4, &number)) ping_number = number;
    out("pong %d\n", ping_number);
    return DONE;
}

// A text that is no position the variant can play is refused, and the
// position stays as it was; under xboard in the protocol's form.
Next cmd_setboard(char* line) {
    const char* problem = set_up_position(std::strlen(line) > 9 ? line + 9 : "");
    if (problem) {
        if (xboard_mode)
            out("tellusererror Illegal position\n");
        else
            out("Illegal position (%s): the position stays as it was.\n", problem);
        return DONE;
    }
    tt_clear();
    return DONE;
}

Next cmd_dot(char*) { return DONE; }

Next cmd_protover(char*) {
    xboard_mode = 2;
    out("feature ping=1 setboard=1 playother=0 san=0 usermove=0 time=1\n");
    // No node-rate limit: an interface must not send "nps" and then take
    // the time limit for a node count.
    out("feature draw=0 sigint=0 sigterm=0 reuse=1 analyze=1 nps=0\n");
    out("feature myname=\"Tarvo 4.3TK ZV\"\n");
    out("feature variants=\"normal,bughouse,crazyhouse,suicide,giveaway,losers\"\n");
    out("feature memory=1 egt=\"suicide\"\n");
    // The options with their present values as defaults.
    out("feature option=\"Style -combo %s /// %s\"\n", play_style == STYLE_STRONG ? "classic" : "*classic",
        play_style == STYLE_STRONG ? "*strong" : "strong");
    out("feature option=\"OwnBook -check %d\"\n", book_enabled ? 1 : 0);
    out("feature option=\"Learning -check %d\"\n", learning_enabled ? 1 : 0);
    out("feature option=\"Network -check %d\"\n", network_enabled ? 1 : 0);
    out("feature colors=1 ics=1 name=0 pause=0 done=1\n");
    return DONE;
}

Next cmd_help(char*) {
    static constexpr const char* SEPARATOR = "-------------------------------------------------";
    show_board = 0;
    out("\n%s\n\n", SEPARATOR);
    out("diagram/d:       toggle diagram display\n");
    out("exit/quit:       terminate Tarvo\n");
    out("go:              make Tarvo play the side to move\n");
    out("new:             start a new game\n");
    out("reset:           start a new game, with new book and tables\n");
    out("e2e4, e7e8q, N@f3: a move in coordinate form (castling as the king's move)\n");
    out("level <x>:       the xboard style command to set time\n");
    out("  <x> should be in the form: <a> <b> <c> where:\n");
    out("  a -> moves to TC (0 if using an ICS style TC)\n");
    out("  b -> minutes per game\n");
    out("  c -> increment in seconds\n");
    out("time/otim <x>:   Tarvo's and the opponent's clock in centiseconds\n");
    out("sd <x>:          limit thinking to depth x\n");
    out("st <x>:          limit thinking to x seconds a move (fractions allowed)\n");
    out("nodes:           outputs the number of nodes searched\n");
    out("nps:             outputs Tarvo's NPS in search\n");
    out("perft <x>:       compute raw nodes to depth x\n");
    out("post/nopost:     toggles thinking output / turns it off\n");
    out("hard/easy:       think / do not think on the opponent's time\n");
    out("white/black:     the side to move is white / black, Tarvo plays the other\n");
    out("force:           disable computer moving\n");
    out("auto:            computer plays both sides\n");
    out("analyze:         analyse the position until exit\n");
    out("undo:            back up a half move\n");
    out("remove:          back up a full move\n");
    out("setboard <FEN>:  set board to a specified FEN string\n");
    out("variant <x>:     normal, crazyhouse, bughouse, suicide, giveaway or losers\n");
    out("holding [..] [..]: the pieces in hand, white's first (crazyhouse, bughouse)\n");
    out("edit:            set up the board (# clears, c switches colour, Ke1 places,\n");
    out("                 xe1 clears a square, . leaves)\n");
    out("eval:            outputs the static evaluation of the position\n");
    out("style <x>:       play in the classic or the strong style\n");
    out("network <x>:     the strong style's network: on, off or a network file\n");
    out("memory <x>:      give the tables x megabytes\n");
    out("prove/proof:     try to prove or disprove the current pos\n");
    out("buildegtb:       write the suicide endgame tables (stb/)\n");
    out("lookup:          look up the position in the suicide endgame tables\n");
    out("test:            run an EPD testsuite\n");
    out("speed:           test movegen and evaluation speed\n");
    out("book:            asks for a PGN book, which Tarvo does not read\n");
    out("fritz:           new games keep the tables and the book as they are\n");
    out("xboard:          put Tarvo into xboard mode\n");
    out("partner <x>, ptell <x>: bughouse partner on a chess server\n");
    out("  (ptell help lists the partner's commands)\n");
    out("protover, ping, option, rating, result, random, accepted, rejected, ?:\n");
    out("                 xboard protocol commands\n");
    out("warranty:        show warranty details\n");
    out("distribution:    show distribution details\n");
    out("\n%s\n\n", SEPARATOR);
    return DONE;
}

struct Command {
    const char* word;
    int prefix;  // 0: the whole line must equal the word; n: its first n characters
    Next (*run)(char* line);
};

// In matching order.
constexpr Command COMMANDS[] = {
    {"quit", 0, cmd_quit},
    {"exit", 0, cmd_exit},
    {"diagram", 0, cmd_toggle_board},
    {"d", 0, cmd_toggle_board},
    {"perft", 5, cmd_perft},
    {"new", 0, cmd_new},
    {"xboard", 0, cmd_xboard},
    {"nodes", 0, cmd_nodes},
    {"nps", 0, cmd_nps},
    {"post", 0, cmd_post},
    {"nopost", 0, cmd_nopost},
    {"random", 0, cmd_accept},
    {"hard", 0, cmd_hard},
    {"easy", 0, cmd_easy},
    {"?", 0, cmd_accept},  // a search in progress has already been stopped by the input
    {"white", 0, cmd_white},
    {"black", 0, cmd_black},
    {"force", 0, cmd_force},
    {"eval", 0, cmd_eval},
    {"go", 0, cmd_go},
    {"time", 4, cmd_time},
    {"otim", 4, cmd_otim},
    {"level", 5, cmd_level},
    {"rating", 6, cmd_rating},
    {"holding", 7, cmd_holding},
    {"variant", 7, cmd_variant},
    {"analyze", 7, cmd_analyze},
    {"undo", 4, cmd_undo},
    {"remove", 5, cmd_remove},
    {"edit", 4, cmd_edit},
    {".", 1, cmd_leave_edit},
    {"", 0, cmd_edit_line},  // edit-mode lines, whatever their first word
    {"partner", 7, cmd_partner},
    {"$partner", 8, cmd_dollar_partner},
    {"ptell", 5, cmd_ptell},
    {"test", 4, cmd_test},
    {"style", 5, cmd_style},
    {"network", 7, cmd_network},
    {"st", 2, cmd_st},
    {"book", 4, cmd_book},
    {"speed", 5, cmd_speed},
    {"result", 6, cmd_accept},
    {"prove", 5, cmd_prove},
    {"proof", 5, cmd_prove},
    {"ping", 4, cmd_ping},
    {"option", 6, cmd_option},
    {"memory", 6, cmd_memory},
    {"egtpath", 7, cmd_egtpath},
    {"ics", 3, cmd_ics},
    {"fritz", 5, cmd_fritz},
    {"reset", 5, cmd_reset},
    {"setboard", 8, cmd_setboard},
    {"buildegtb", 9, cmd_buildegtb},
    {"lookup", 6, cmd_lookup},
    {".", 1, cmd_dot},
    {"sd", 2, cmd_sd},
    {"auto", 4, cmd_auto},
    {"protover", 8, cmd_protover},
    {"accepted", 8, cmd_accept},
    {"rejected", 8, cmd_rejected},
    {"warranty", 8, cmd_warranty},
    {"distribution", 12, cmd_distribution},
    {"help", 0, cmd_help},
};

bool matches(const Command& command, const char* line) {
    if (command.run == cmd_edit_line) return true;
    if (command.prefix == 0) return std::strcmp(line, command.word) == 0;
    return std::strncmp(line, command.word, command.prefix) == 0;
}

}  // namespace

// The playing style by its name; false for a name that is none. The styles
// share the evaluation cache but not their evaluations, so a change of
// style empties it.
const char* set_network(const char* choice) {
    const char* problem = nullptr;
    if (strcasecmp(choice, "on") == 0)
        network_enabled = 1;
    else if (strcasecmp(choice, "off") == 0 || strcasecmp(choice, "none") == 0)
        network_enabled = 0;
    else
        problem = load_network_file(choice);
    ecache_clear();
    strong_ecache_clear();
    return problem;
}

bool set_style(const char* name) {
    int style;
    if (std::strncmp(name, "classic", 7) == 0)
        style = STYLE_CLASSIC;
    else if (std::strncmp(name, "strong", 6) == 0)
        style = STYLE_STRONG;
    else
        return false;
    const bool changed = style != play_style;
    play_style = style;
    if (changed) {
        ecache_clear();
        load_book();  // the styles may read different books
    }
    return true;
}

// The position stays, seen with the new rules: its material counted in the
// new values, and hands only where pieces can be dropped. before: the
// variant the position was played under.
void settle_position_under_rules(Variant before) {
    captures_only = 0;
    if (variant != VARIANT_CRAZYHOUSE && variant != VARIANT_BUGHOUSE) {
        std::memset(holdings, 0, sizeof holdings);
        std::memset(assumed_in_hand, 0, sizeof assumed_in_hand);
        holdings_assumed = 0;
        hand_value[0] = hand_value[1] = 0;
    }
    rebuild_piece_list();
    // Kings become royal again after suicide, where they may have been taken
    // or made by promotion without their squares being kept.
    locate_kings();
    compute_hashes();
    // Moves made under other rules cannot be taken back under these, and an
    // end the game had under them is judged again under these.
    if (variant != before) {
        clear_game_record();
        game_result = board_game_result();
    }
    tt_clear();
    ecache_clear();
}

void forget_last_game() {
    told_trade_freely = 1;
    forced_win_announced = 0;
    must_sit = 0;
    go_fast = 0;
    partner_dead = 0;
    partner_must_sit = 0;
    check_mate_threats(1);
    saved_holding_text[0] = '\0';  // the holdings of the last game say nothing now
    reset_hand_piece_values();
}

void set_variant(Variant code, int giveaway) {
    const Variant before = variant;
    variant = code;
    if (giveaway >= 0) giveaway_rules = giveaway;
    select_piece_values(code);
    load_book();
    settle_position_under_rules(before);
}

void dispatch_command(char* line) {
    // A FEN's letters and a path keep their case.
    if (!std::strstr(line, "setboard") && strncasecmp(line, "egtpath", 7) != 0 && strncasecmp(line, "network ", 8) != 0)
        for (char* p = line; *p; ++p)
            if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    for (const Command& command : COMMANDS) {
        if (!matches(command, line)) continue;
        if (command.run(line) != PASS) return;
    }
    if (xboard_mode == 0) out("Illegal move: %s\n", line);
}

}  // namespace tarvo
