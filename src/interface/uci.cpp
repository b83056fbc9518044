// The UCI protocol: the handshake and options, positions with their moves,
// "go" with its limits mapped onto the clock of the style in force, the
// lines that arrive while the engine searches, and the info lines.
#include "interface/uci.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "board/make_move.h"
#include "board/attacks.h"
#include "board/move_gen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/setup.h"
#include "book/book.h"
#include "book/learning.h"
#include "config/table_allocation.h"
#include "control/clock.h"
#include "control/driver.h"
#include "control/game_phase.h"
#include "control/game_record.h"
#include "core/decision_state.h"
#include "core/input_line.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "core/platform.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "interface/commands.h"
#include "interface/main_loop.h"
#include "partner/partner.h"
#include "proof/proof_search.h"
#include "search/root_search.h"
#include "search/search.h"
#include "eval/network.h"
#include "search/thinking.h"
#include "search/tt.h"
#include "suicide_tables/egtb.h"

namespace tarvo {

namespace {

// A position command holds the whole game: room for far more moves than
// the game record keeps.
constexpr int UCI_LINE_SIZE = 65536;
constexpr int WORD_SIZE = 256;
// A search without a clock (go depth, go nodes, go infinite) runs on this
// fixed time, which no search reaches: 11 days.
constexpr int UNLIMITED_CS = 100000000;
// Moves of the tables' continuation shown behind a principal variation.
constexpr int CONTINUATION_MOVES = 6;

char line[UCI_LINE_SIZE];     // the line being carried out
char pending[UCI_LINE_SIZE];  // a command that arrived during a search and ended it
char incoming[UCI_LINE_SIZE];  // a line read while a go is in progress
bool have_pending = false;

// The "go" in progress.
bool stop_requested = false;   // "stop" (or the end of input) arrived
bool quit_requested = false;   // "quit" or the end of input
bool waiting_for_hit = false;  // "go ponder" until "ponderhit"
bool infinite = false;         // "go infinite": the best move waits for "stop"
bool clock_frozen = false;     // pondering: the clock of the move starts at ponderhit
uint64_t node_limit = 0;       // "go nodes", 0 for none
// A decision that restarts after a refuted move (suicide, losers) counts
// its nodes from 0 again; the go's count goes on over its passes.
uint64_t nodes_before = 0;  // of the passes before the one in progress
uint32_t nodes_seen = 0;    // the last count seen of the pass in progress
int64_t go_start_ms = 0;
void (*style_time_test)() = nullptr;  // the time test that the UCI one wraps

// The options: the defaults are the settings at the handshake (the
// configured table sizes, the variant and style the engine started with).
int hash_default_mb = 1;
int default_tt_size = 1, default_ecache_size = 1;
const char* default_variant = "chess";
int default_style = STYLE_CLASSIC;
int ponder_option = 0;

struct VariantName {
    const char* name;
    Variant code;
    int giveaway;
};
constexpr VariantName VARIANT_NAMES[] = {
    {"chess", VARIANT_NORMAL, -1},       {"crazyhouse", VARIANT_CRAZYHOUSE, -1}, {"bughouse", VARIANT_BUGHOUSE, -1},
    {"suicide", VARIANT_SUICIDE, 0},     {"giveaway", VARIANT_SUICIDE, GIVEAWAY_RULES},
    {"losers", VARIANT_LOSERS, -1},
    // Suicide as the largest server and its clients know it: a side without
    // a move wins, and there is no castling.
    {"antichess", VARIANT_SUICIDE, ANTICHESS_RULES},
    {"normal", VARIANT_NORMAL, -1},  // the xboard name, accepted too
};

const char* variant_name() {
    if (variant == VARIANT_SUICIDE)
        return giveaway_rules == ANTICHESS_RULES ? "antichess" : giveaway_rules ? "giveaway" : "suicide";
    for (const VariantName& v : VARIANT_NAMES)
        if (v.code == variant) return v.name;
    return "chess";
}

// The next blank-separated word of the text at *p into word (longer words
// are cut); false when only blanks are left.
bool next_word(const char*& p, char* word) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return false;
    int n = 0;
    for (; *p && *p != ' ' && *p != '\t'; ++p)
        if (n < WORD_SIZE - 1) word[n++] = *p;
    word[n] = '\0';
    return true;
}

bool is_word(const char* word, const char* expected) { return std::strcmp(word, expected) == 0; }

// A number of a go parameter: 0 without digits, values beyond the 64-bit
// range kept at its ends.
int64_t number_of(const char* word) {
    char* end = nullptr;
    const long long v = std::strtoll(word, &end, 10);
    return end == word ? 0 : static_cast<int64_t>(v);
}

bool is_choice(const Move& m, const Move* legal, int n) {
    for (int i = 0; i < n; ++i)
        if (same_move(m, legal[i])) return true;
    return false;
}

// ---- the info line ----

// The nodes of the go so far; the counter is read at least every 8192
// nodes, so a restarted pass loses at most that many of the one before.
uint64_t go_nodes() {
    if (nodes < nodes_seen) nodes_before += nodes_seen;
    nodes_seen = nodes;
    return nodes_before + nodes;
}

// Permille of the first thousand entries of the decision's table that hold
// a position.
int hash_permille() {
    if (!tt_table1 || tt_size <= 0) return 0;
    const int n = std::min(1000, tt_size);
    int used = 0;
    for (int i = 0; i < n; ++i) used += tt_table1[i].hash != 0 || tt_table1[i].depth != 0;
    return used * 1000 / n;
}

void append_text(char* text, size_t size, const char* word) {
    const size_t used = std::strlen(text), length = std::strlen(word);
    if (used + length + 2 > size) return;
    text[used] = ' ';
    std::memcpy(text + used + 1, word, length + 1);
}

// The principal variation of row 1 in UCI's move form, with the moves the
// tables keep behind it (not in losers, where a stored move may not be one
// the capture rule allows). The position is left as it was found, with the
// root move made or not.
void principal_variation(char* text, size_t size) {
    text[0] = '\0';
    const int length = pv_length[1];
    Move* const pv = pv_table[1];
    if (length <= 1) return;
    const bool remake = move_stands_on_board(pv[1]);
    if (remake) unmake_move(pv, 1);
    char move_text[MOVE_TEXT_SIZE];
    for (int i = 1; i < length; ++i) {
        format_move_uci(pv[i], move_text);
        append_text(text, size, move_text);
        make_move(pv, i);
    }
    Move more[CONTINUATION_MOVES];
    int extra = 0;
    while (variant != VARIANT_LOSERS && extra < CONTINUATION_MOVES && ply + 2 < MAX_PLY) {
        more[extra] = table_move();
        if (more[extra].target == 0) break;
        format_move_uci(more[extra], move_text);
        make_move(more, extra);
        if (!move_was_legal(more, extra, 1)) {
            unmake_move(more, extra);
            break;
        }
        append_text(text, size, move_text);
        ++extra;
    }
    while (extra > 0) {
        --extra;
        unmake_move(more, extra);
    }
    for (int i = length - 1; i >= 1; --i) unmake_move(pv, i);
    if (remake) make_move(pv, 1);
}

// "score cp N" or, for a mate, "score mate N" in moves (negative when the
// engine is mated).
void score_text(int score, char* text, size_t size) {
    if (const int mate = mate_in_moves(score))
        std::snprintf(text, size, "mate %d", mate);
    else
        std::snprintf(text, size, "cp %d", score);
}

// The first move of the last info line's variation (NO_MOVE before one).
Move last_info_move = NO_MOVE;

// One info line: the iteration's depth, the score, the go's nodes and time,
// and the variation pv (empty for none).
void print_info_line(int score, const char* pv) {
    char score_part[32];
    score_text(score, score_part, sizeof score_part);
    const int64_t ms = std::max<int64_t>(0, wall_clock_ms() - go_start_ms);
    const uint64_t searched = go_nodes();
    const int64_t nps = static_cast<int64_t>(searched * 1000 / static_cast<uint64_t>(std::max<int64_t>(1, ms)));
    out_uci("info depth %d seldepth %d score %s nodes %llu nps %lld time %lld hashfull %d%s%s\n", iteration_depth,
            std::max(iteration_depth, selective_depth - 1), score_part, static_cast<unsigned long long>(searched),
            static_cast<long long>(nps), static_cast<long long>(ms), hash_permille(), pv[0] ? " pv" : "", pv);
}

void print_info(int score) {
    char pv[MAX_PLY * 7 + 8];
    principal_variation(pv, sizeof pv);
    last_info_move = pv_length[1] > 1 ? pv_table[1][1] : NO_MOVE;
    print_info_line(score, pv);
}

// ---- lines during a search ----

enum LineKind { LINE_IGNORED, LINE_ISREADY, LINE_STOP, LINE_PONDERHIT, LINE_QUIT, LINE_COMMAND };

// The command of a line: its first word that is one (the protocol skips
// unknown words before it), and where its arguments start.
struct Command {
    char word[WORD_SIZE];
    const char* arguments;
};

bool find_command(const char* text, Command& c) {
    static constexpr const char* WORDS[] = {"uci",      "debug",      "isready", "setoption", "register", "ucinewgame",
                                            "position", "go",         "stop",    "ponderhit", "quit"};
    const char* p = text;
    while (next_word(p, c.word))
        for (const char* w : WORDS)
            if (is_word(c.word, w)) {
                c.arguments = p;
                return true;
            }
    return false;
}

LineKind kind_of(const char* text) {
    Command c;
    if (!find_command(text, c)) return LINE_IGNORED;
    if (is_word(c.word, "isready")) return LINE_ISREADY;
    if (is_word(c.word, "stop")) return LINE_STOP;
    if (is_word(c.word, "ponderhit")) return LINE_PONDERHIT;
    if (is_word(c.word, "quit")) return LINE_QUIT;
    if (is_word(c.word, "debug") || is_word(c.word, "register")) return LINE_IGNORED;
    return LINE_COMMAND;
}

void ponder_hit() {
    if (!waiting_for_hit) return;
    waiting_for_hit = false;
    // The move's own time starts now.
    if (clock_frozen) {
        clock_frozen = false;
        search_start = read_clock();
    }
}

// Takes one line that arrived while a go is in progress: "isready" is
// answered at once and "ponderhit" starts the clock, both without ending the
// search; "stop", "quit" and the end of input end it; any other command ends
// it too and is carried out after the best move.
void take_line_during_go(int length, const char* text) {
    if (length < 0) {
        stop_requested = quit_requested = true;
        return;
    }
    if (length >= UCI_LINE_SIZE) {
        out_uci("info string line too long: ignored\n");
        return;
    }
    switch (kind_of(text)) {
        case LINE_ISREADY: out_uci("readyok\n"); break;
        case LINE_STOP: stop_requested = true; break;
        case LINE_PONDERHIT: ponder_hit(); break;
        case LINE_QUIT: stop_requested = quit_requested = true; break;
        case LINE_COMMAND:
            std::memcpy(pending, text, static_cast<size_t>(length) + 1);
            have_pending = true;
            break;
        case LINE_IGNORED: break;
    }
}

bool go_must_end() { return stop_requested || quit_requested || have_pending; }

// The input test of the searches: takes every line that has arrived.
int poll_during_go() {
    while (!go_must_end() && input_ready()) take_line_during_go(read_line_into(incoming, sizeof incoming), incoming);
    return go_must_end() ? 1 : 0;
}

// The time test of the searches: while pondering the clock of the move does
// not run; a node limit ends the search after its first iteration, as time
// does.
void time_test_during_go() {
    if (clock_frozen) search_start = read_clock();
    const uint64_t searched = go_nodes();
    if (node_limit && searched >= node_limit && iteration_depth > 1) {
        stop_search = 1;
        return;
    }
    style_time_test();
}

// ---- commands ----

void answer_uci() {
    out_uci("id name Tarvo 4.3TK ZV\n");
    out_uci("id author the Tarvo developers\n");
    out_uci("option name Hash type spin default %d min 1 max 65536\n", hash_default_mb);
    out_uci("option name Clear Hash type button\n");
    out_uci("option name Ponder type check default false\n");
    out_uci("option name OwnBook type check default true\n");
    out_uci("option name Learning type check default true\n");
    out_uci("option name UCI_Variant type combo default %s var chess var crazyhouse var bughouse var suicide var "
            "giveaway var losers var antichess\n",
            default_variant);
    out_uci("option name SuicideTables type string default <empty>\n");
    out_uci("option name Style type combo default %s var classic var strong\n",
            default_style == STYLE_STRONG ? "strong" : "classic");
    out_uci("option name Network type check default %s\n", network_enabled ? "true" : "false");
    out_uci("option name NetworkFile type string default <empty>\n");
    out_uci("uciok\n");
}

void lower_case(char* text) {
    for (char* p = text; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

// "true" or "false"; -1 for anything else.
int check_value(const char* value) {
    if (strcasecmp(value, "true") == 0) return 1;
    if (strcasecmp(value, "false") == 0) return 0;
    return -1;
}

// The setting of a check option by its name, or null.
int* check_option(const char* name) {
    if (strcasecmp(name, "Ponder") == 0) return &ponder_option;
    if (strcasecmp(name, "OwnBook") == 0) return &book_enabled;
    if (strcasecmp(name, "Learning") == 0) return &learning_enabled;
    return nullptr;
}

// "setoption name NAME [value VALUE]": names are matched without regard to
// letter case; a value that does not fit the option changes nothing.
void cmd_setoption(const char* arguments) {
    char name[WORD_SIZE] = "", value[WORD_SIZE] = "", word[WORD_SIZE];
    const char* p = arguments;
    char* part = nullptr;
    while (next_word(p, word)) {
        if (is_word(word, "name") && !part) {
            part = name;
            continue;
        }
        if (is_word(word, "value") && part == name) {
            part = value;
            continue;
        }
        if (part) append_text(part, WORD_SIZE, word);
    }
    const char* n = name[0] ? name + 1 : name;  // past the blank that append_text puts first
    const char* v = value[0] ? value + 1 : value;
    if (!n[0]) {
        out_uci("info string setoption name NAME [value VALUE]\n");
    } else if (strcasecmp(n, "Hash") == 0) {
        char* end = nullptr;
        const long megabytes = std::strtol(v, &end, 10);
        if (end == v || megabytes < 1 || megabytes > 65536) {
            out_uci("info string Hash must be 1 to 65536 (MB)\n");
            return;
        }
        // The default is what the configured sizes take: asking for it gives them back.
        const bool done = megabytes == hash_default_mb
                              ? set_table_sizes(default_tt_size, default_ecache_size, hash_default_mb)
                              : resize_tables(static_cast<int>(megabytes));
        if (!done)
            out_uci("info string not enough memory for %ld MB: the tables keep %d MB\n", megabytes,
                    table_megabytes());
    } else if (strcasecmp(n, "Clear Hash") == 0) {
        tt_clear();
        qhash_clear();
        ecache_clear();
    } else if (int* flag = check_option(n)) {
        const int on = check_value(v);
        if (on < 0)
            out_uci("info string %s must be true or false\n", n);
        else
            *flag = on;
    } else if (strcasecmp(n, "UCI_Variant") == 0) {
        for (const VariantName& known : VARIANT_NAMES)
            if (strcasecmp(v, known.name) == 0) {
                set_variant(known.code, known.giveaway);
                return;
            }
        out_uci("info string unknown variant %s\n", v);
    } else if (strcasecmp(n, "SuicideTables") == 0) {
        // A folder is taken whole from the line: its name may be longer
        // than a word and hold blanks. "<empty>" names none.
        const char* at = std::strstr(arguments, " value ");
        const char* folder = at ? at + 7 : "";
        while (*folder == ' ' || *folder == '\t') ++folder;
        size_t length = std::strlen(folder);
        while (length > 0 && (folder[length - 1] == ' ' || folder[length - 1] == '\t')) --length;
        char name_of_folder[DATA_PATH_SIZE];
        if (length >= sizeof name_of_folder) {
            out_uci("info string the folder of SuicideTables is too long\n");
            return;
        }
        std::memcpy(name_of_folder, folder, length);
        name_of_folder[length] = '\0';
        if (std::strcmp(name_of_folder, "<empty>") == 0) name_of_folder[0] = '\0';
        set_table_folder(name_of_folder);
    } else if (strcasecmp(n, "Network") == 0) {
        const int on = check_value(v);
        if (on >= 0) set_network(on ? "on" : "off");
    } else if (strcasecmp(n, "NetworkFile") == 0) {
        if (v[0] && std::strcmp(v, "<empty>") != 0)
            if (const char* problem = set_network(v))
                out_uci("info string network %s cannot be used: %s; the hand-written evaluation scores\n", v, problem);
    } else if (strcasecmp(n, "Style") == 0) {
        char style[WORD_SIZE];
        std::snprintf(style, sizeof style, "%s", v);
        lower_case(style);
        if ((is_word(style, "classic") || is_word(style, "strong")) && set_style(style)) return;
        out_uci("info string unknown style %s\n", v);
    } else {
        out_uci("info string unknown option %s\n", n);
    }
}

// A new game: empty tables, and the partner and proof state of the last
// game forgotten. The variant stays.
void cmd_ucinewgame() {
    reset_game();
    compute_hashes();
    clear_game_record();
    book_game_text[0] = '\0';
    tt_clear();
    qhash_clear();
    ecache_clear();
    forget_last_game();
}

// Interfaces that write a crazyhouse hand as a ninth rank ("...R/Qn w")
// rather than in brackets get it in brackets: the FEN text of fen becomes
// the board with "[hand]" behind it.
void hand_in_brackets(char* fen, size_t size) {
    int slashes = 0;
    char* p = fen;
    for (; *p && *p != ' '; ++p)
        if (*p == '/' && ++slashes == 8) break;
    const size_t length = std::strlen(fen);
    if (slashes != 8 || std::strchr(fen, '[') || length + 2 > size) return;
    char* hand_end = p + 1;
    while (*hand_end && *hand_end != ' ') ++hand_end;
    // The eighth slash becomes "[", and "]" goes in after the hand.
    std::memmove(hand_end + 1, hand_end, length + 1 - static_cast<size_t>(hand_end - fen));
    *hand_end = ']';
    *p = '[';
}

// "position startpos|fen FEN [moves M1 M2 ...]". A FEN that gives no
// position of the variant leaves the position as it was; the first move
// that is not legal ends the moves there.
void cmd_position(const char* arguments) {
    const char* p = arguments;
    char word[WORD_SIZE];
    if (!next_word(p, word)) return;
    if (is_word(word, "startpos")) {
        reset_game();
        compute_hashes();
        clear_game_record();
    } else if (is_word(word, "fen")) {
        // The FEN's words are copied whole from the line (a long hand is
        // longer than a word), one space between them.
        static char fen[UCI_LINE_SIZE];
        fen[0] = '\0';
        size_t used = 0;
        for (const char* after = p; next_word(after, word) && !is_word(word, "moves"); p = after) {
            const char* start = p;
            while (*start == ' ' || *start == '\t') ++start;
            const size_t length = static_cast<size_t>(after - start);
            if (used + length + 2 > sizeof fen) break;
            fen[used++] = ' ';
            std::memcpy(fen + used, start, length);
            used += length;
            fen[used] = '\0';
        }
        hand_in_brackets(fen + 1, sizeof fen - 1);
        if (const char* problem = set_up_position(fen[0] ? fen + 1 : fen)) {
            out_uci("info string illegal position (%s): the position stays as it was\n", problem);
            return;
        }
    } else {
        out_uci("info string position needs startpos or fen\n");
        return;
    }
    book_game_text[0] = '\0';
    game_result = RESULT_NONE;
    // Words before "moves" that mean nothing are skipped.
    while (next_word(p, word) && !is_word(word, "moves")) continue;
    while (next_word(p, word)) {
        // The game record keeps the last moves only: repetitions of older
        // positions are not seen, but the position is the interface's.
        if (game_record_full()) clear_game_record();
        if (!play_typed_move(word)) {
            out_uci("info string illegal move %s: the moves after it are ignored\n", word);
            return;
        }
    }
}

// A clock that go did not give.
constexpr int64_t NO_CLOCK = INT64_MIN;

struct GoLimits {
    int64_t wtime = NO_CLOCK, btime = NO_CLOCK, winc = 0, binc = 0, movestogo = 0, depth = 0, nodes = 0, movetime = 0;
    bool infinite = false, ponder = false;
};

GoLimits parse_go(const char* arguments) {
    GoLimits g;
    const char* p = arguments;
    char word[WORD_SIZE], value[WORD_SIZE];
    struct Field {
        const char* name;
        int64_t GoLimits::*field;
    };
    static constexpr Field FIELDS[] = {{"wtime", &GoLimits::wtime},         {"btime", &GoLimits::btime},
                                       {"winc", &GoLimits::winc},           {"binc", &GoLimits::binc},
                                       {"movestogo", &GoLimits::movestogo}, {"depth", &GoLimits::depth},
                                       {"nodes", &GoLimits::nodes},         {"movetime", &GoLimits::movetime}};
    while (next_word(p, word)) {
        if (is_word(word, "infinite")) {
            g.infinite = true;
            continue;
        }
        if (is_word(word, "ponder")) {
            g.ponder = true;
            continue;
        }
        if (is_word(word, "mate")) {
            // A mate in n moves lies within 2n plies; the search sees the
            // mate itself one ply deeper. (n is bounded first: 2n of a
            // 64-bit number would overflow.)
            const char* q = p;
            if (next_word(q, value)) {
                const int64_t moves = std::clamp<int64_t>(number_of(value), 0, MAX_SEARCH_DEPTH);
                g.depth = std::clamp<int64_t>(2 * moves + 1, 1, MAX_SEARCH_DEPTH);
                p = q;
            }
            continue;
        }
        for (const Field& f : FIELDS) {
            if (!is_word(word, f.name)) continue;
            const char* q = p;
            if (next_word(q, value)) {
                g.*f.field = number_of(value);
                p = q;
            }
            break;
        }
    }
    return g;
}

int to_cs(int64_t ms) { return static_cast<int>(std::clamp<int64_t>(ms / 10, 0, INT_MAX / 4)); }

// The clock of go in the engine's model: a move time is the fixed time per
// move; a clock is the engine's and the opponent's time with the increment,
// moves-per-period when movestogo is given (the period's base taken as the
// clock now: the interface's clock is the truth, and nothing is banked);
// without either the search has no time limit.
void set_clock(const GoLimits& g) {
    const bool white = side_to_move == WHITE;
    const int64_t own = white ? g.wtime : g.btime, other = white ? g.btime : g.wtime;
    const int64_t increment = white ? g.winc : g.binc;
    fixed_move_time = 0;
    time_bank = 0;
    moves_to_go = 0;
    increment_cs = -1;
    exact_move_time = 0;
    go_fast = 0;
    if (g.infinite) {
        fixed_move_time = UNLIMITED_CS;
    } else if (g.movetime > 0) {
        fixed_move_time = std::max(1, to_cs(g.movetime));
        exact_move_time = 1;
    } else if (own != NO_CLOCK) {
        // A clock below zero (a flag that fell) has nothing left to spend.
        time_left = to_cs(own);
        opp_time_left = other != NO_CLOCK ? to_cs(other) : time_left;
        tc_increment = static_cast<int>(std::clamp<int64_t>(increment / 1000, 0, 1000000));
        increment_cs = to_cs(increment);
        tc_minutes = time_left / 6000;
        tc_seconds = time_left % 6000 / 100;
        if (g.movestogo > 0) {
            tc_moves = static_cast<int>(std::min<int64_t>(g.movestogo, 1000000));
            moves_to_go = tc_moves;
        } else {
            tc_moves = 0;
        }
    } else {
        fixed_move_time = UNLIMITED_CS;
    }
}

// Reads lines until the go may end: "go infinite" and "go ponder" give
// their best move only after "stop" (or "ponderhit").
void wait_for_end_of_go() {
    while ((infinite || waiting_for_hit) && !go_must_end())
        take_line_during_go(read_line_into(incoming, sizeof incoming), incoming);
}

// The best move of a go among the n legal moves: a decision that found
// none of them (a search stopped at once, a game already over) plays the
// move the tables keep for the position, when it is legal, else the first.
// With it goes the reply the tables expect, when that is legal.
void print_best_move(Move best, const Move* legal, int n) {
    if (!is_choice(best, legal, n)) {
        const Move stored = table_move();
        best = stored.target != 0 && is_choice(stored, legal, n) ? stored : legal[0];
    }
    char best_text[MOVE_TEXT_SIZE];
    format_move_uci(best, best_text);
    const Move played[1] = {best};
    // Only a move chosen without a search line needs a score of its own.
    const bool without_search_line = last_info_move.target == 0;
    if (without_search_line) classify_phase();
    make_move(played, 0);
    const int static_score = without_search_line ? -evaluate() : 0;  // of the position the move leaves
    const Move reply = table_move();
    Move replies[MAX_MOVES];
    const int m = generate_legal_moves(replies);
    char reply_text[MOVE_TEXT_SIZE] = "";
    if (reply.target != 0 && is_choice(reply, replies, m)) format_move_uci(reply, reply_text);
    unmake_move(played, 0);
    char pv[2 * MOVE_TEXT_SIZE + 2];
    std::snprintf(pv, sizeof pv, " %s%s%s", best_text, reply_text[0] ? " " : "", reply_text);
    // A move chosen without a search line (the only legal move, a win the
    // proof-number search proved, a book move) still comes with a score, the
    // static evaluation of the position it leaves, and with what chose it.
    if (without_search_line) {
        if (decision_source == CHOSEN_AS_ONLY_MOVE)
            out_uci("info string the only legal move\n");
        else if (decision_source == CHOSEN_BY_PROOF)
            out_uci("info string a win the proof-number search proved\n");
        else if (decision_source == CHOSEN_FROM_BOOK)
            out_uci("info string a book move\n");
        iteration_depth = 1;  // the move and the evaluation behind it
        selective_depth = 0;
        // The principal variation is the line printed, not one of an earlier search.
        pv_table[1][1] = best;
        pv_length[1] = 2;
        print_info_line(static_score, pv);
    }
    // A search stopped in an iteration that found another move last says
    // so in its last info line: one more names the move played, with the
    // score and depth of the iteration it comes from.
    if (last_info_move.target != 0 && !same_move(last_info_move, best)) {
        iteration_depth = std::max(1, completed_depth);
        print_info_line(root_score, pv);
    }
    if (reply_text[0])
        out_uci("bestmove %s ponder %s\n", best_text, reply_text);
    else
        out_uci("bestmove %s\n", best_text);
}

void cmd_go(const char* arguments) {
    const GoLimits g = parse_go(arguments);
    game_result = RESULT_NONE;
    must_sit = 0;
    computer_side = side_to_move;
    ply = 0;
    Move legal[MAX_MOVES];
    const int n = generate_legal_moves(legal);
    stop_requested = false;
    infinite = g.infinite;
    waiting_for_hit = g.ponder;
    Move best = NO_MOVE;
    if (n > 0) {
        const int depth_before = max_depth;
        if (g.depth > 0) max_depth = static_cast<int>(std::min<int64_t>(g.depth, MAX_SEARCH_DEPTH));
        node_limit = static_cast<uint64_t>(std::max<int64_t>(g.nodes, 0));
        nodes_before = nodes_seen = 0;
        last_info_move = NO_MOVE;
        set_clock(g);
        if (g.infinite) analyzing = 1;  // analysis: no book, every iteration searched
        clock_frozen = g.ponder;
        go_start_ms = wall_clock_ms();
        PositionState position;
        save_position(position);
        best = decide_move();
        ply = 0;
        restore_position(position);
        analyzing = 0;
        clock_frozen = false;
        node_limit = 0;
        max_depth = depth_before;
        fixed_move_time = 0;
        exact_move_time = 0;
        moves_to_go = 0;
        increment_cs = -1;
    }
    wait_for_end_of_go();
    // Every go has its best move, also when "quit" ended it.
    if (n == 0)
        out_uci("bestmove 0000\n");
    else
        print_best_move(best, legal, n);
}

void carry_out(const char* text) {
    Command c;
    if (!find_command(text, c)) return;
    if (is_word(c.word, "uci")) {
        answer_uci();
    } else if (is_word(c.word, "isready")) {
        out_uci("readyok\n");
    } else if (is_word(c.word, "setoption")) {
        cmd_setoption(c.arguments);
    } else if (is_word(c.word, "ucinewgame")) {
        cmd_ucinewgame();
    } else if (is_word(c.word, "position")) {
        cmd_position(c.arguments);
    } else if (is_word(c.word, "go")) {
        cmd_go(c.arguments);
    } else if (is_word(c.word, "quit")) {
        quit_requested = true;
    }
    // "stop" and "ponderhit" outside a search, "debug" and "register" change nothing.
}

}  // namespace

bool is_uci_command(const char* text) {
    const char* p = text;
    char word[WORD_SIZE];
    if (!next_word(p, word) || !is_word(word, "uci")) return false;
    return !next_word(p, word);
}

void uci_session() {
    uci_mode = 1;
    console_texts_muted = 1;
    xboard_mode = 0;
    show_board = 0;
    force_mode = 0;
    edit_mode = 0;
    auto_play = 0;
    hash_default_mb = table_megabytes();
    default_tt_size = tt_size;
    default_ecache_size = ecache_size;
    default_variant = variant_name();
    default_style = play_style;
    input_pending_hook = poll_during_go;
    thinking_hook = print_info;
    style_time_test = time_test_hook;
    time_test_hook = time_test_during_go;
    quit_requested = false;
    have_pending = false;
    answer_uci();
    // "quit" (also one that ends a search) and the end of input end the session.
    while (!quit_requested) {
        if (have_pending) {
            std::memcpy(line, pending, std::strlen(pending) + 1);
            have_pending = false;
        } else {
            const int length = read_line_into(line, sizeof line);
            if (length < 0) break;
            if (length >= UCI_LINE_SIZE) {
                out_uci("info string line too long: ignored\n");
                continue;
            }
        }
        carry_out(line);
    }
    time_test_hook = style_time_test;
    input_pending_hook = nullptr;
    thinking_hook = nullptr;
}

[[noreturn]] void run_uci() {
    uci_session();
    shutdown_engine();
}

}  // namespace tarvo
