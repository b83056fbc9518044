// tarvo_selfplay: plays the strong style against itself at a fixed node
// budget and writes the quiet positions of its games with the search's score
// and the game's result, the training positions of the evaluation network.
//
// usage: tarvo_selfplay OUT [--games N] [--nodes K] [--seed S] [--variant normal|crazyhouse]
//                           [--random-plies R] [--net FILE|none]
//   Each game opens with R to R+3 random legal moves (8 by default), so that
//   no two games are alike; a game whose first searched score is beyond
//   OPENING_LIMIT is dropped as an unbalanced start. Records are appended to
//   OUT (see the record layout in train/README.md): 80 bytes each, so that
//   a reader can take them in without parsing.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/game_end.h"
#include "board/move_gen.h"
#include "board/position.h"
#include "board/setup.h"
#include "book/book.h"
#include "book/learning.h"
#include "config/table_allocation.h"
#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "eval/network.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/tt.h"

namespace tarvo {
namespace {

constexpr int RECORD_SIZE = 80;
constexpr int OPENING_LIMIT = 300;
// A side whose score stays beyond RESIGN_SCORE for RESIGN_PLIES plies in a row
// has won; a game past DRAW_AFTER plies whose score stays within DRAW_SCORE
// for DRAW_PLIES plies is drawn; no game goes past MAX_GAME_PLIES.
constexpr int RESIGN_SCORE = 1500;
constexpr int RESIGN_PLIES = 6;
constexpr int DRAW_AFTER = 80;
constexpr int DRAW_SCORE = 10;
constexpr int DRAW_PLIES = 12;
constexpr int MAX_GAME_PLIES = 400;
// Scores this large are mates or near them: no label for a network.
constexpr int LABEL_LIMIT = 3000;

uint32_t node_budget = 12000;

void stop_at_budget() {
    if (nodes >= node_budget) stop_search = 1;
}

struct Record {
    unsigned char bytes[RECORD_SIZE];
};

// The position as a record: piece codes a1..h8, the side to move, the
// white-view score; the result byte is filled in when the game ends.
Record record_of(int white_score) {
    Record r{};
    for (int i = 0; i < 64; ++i) {
        const int code = board[square_of(i % 8, i / 8)];
        r.bytes[i] = static_cast<unsigned char>(is_piece(code) ? code : 0);
    }
    r.bytes[64] = static_cast<unsigned char>(side_to_move);
    const int16_t s = static_cast<int16_t>(white_score);
    std::memcpy(&r.bytes[66], &s, sizeof s);
    // Hands: white's pawn, knight, bishop, rook, queen, then black's.
    static const int HAND_CODES[5] = {WHITE_PAWN, WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN};
    if (variant == VARIANT_CRAZYHOUSE)
        for (int k = 0; k < 5; ++k) {
            r.bytes[68 + k] = static_cast<unsigned char>(holdings[0][HAND_CODES[k]]);
            r.bytes[73 + k] = static_cast<unsigned char>(holdings[1][HAND_CODES[k] + 1]);
        }
    r.bytes[78] = static_cast<unsigned char>(variant);
    return r;
}

bool bare_material_draw() {
    if (variant != VARIANT_NORMAL) return false;
    int minors = 0;
    for (int i = 0; i < 64; ++i) {
        const int kind = piece_kind(board[square_of(i % 8, i / 8)]);
        if (!is_piece(board[square_of(i % 8, i / 8)]) || kind == 3) continue;
        if (kind == 2 || kind == 6)
            ++minors;
        else
            return false;
    }
    return minors <= 1;
}

// The white-view result (0, 1 or 2 for a black win, a draw, a white win) of
// the game on the board, or -1 while it goes on.
int rules_result() {
    const int r = board_game_result();
    if (r == RESULT_DRAW) return 1;
    if (r == RESULT_WHITE_MATES) return 2;
    if (r == RESULT_BLACK_MATES) return 0;
    if (fifty_counter >= 100 || is_repetition() || bare_material_draw()) return 1;
    return -1;
}

void new_game() {
    select_piece_values(variant);
    reset_game();
    std::memset(moved_count, 0, sizeof moved_count);
    set_up_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    tt_clear();
    std::memset(qhash_table, 0, static_cast<size_t>(tt_size) * sizeof(QHashEntry));
    ecache_clear();
    game_result = RESULT_NONE;
}

// Plays one game; appends its records to out. False when the game was
// dropped (its opening ended the game or was too unbalanced).
bool play_game(std::mt19937_64& rng, int random_plies, std::vector<Record>& out) {
    new_game();
    const int opening = random_plies + static_cast<int>(rng() % 4);
    Move legal[MAX_MOVES];
    for (int i = 0; i < opening; ++i) {
        const int n = generate_legal_moves(legal);
        if (n == 0) return false;
        record_game_move(legal, static_cast<int>(rng() % static_cast<unsigned>(n)));
        if (rules_result() >= 0) return false;
    }
    std::vector<Record> game;
    int result = -1, resign_run = 0, draw_run = 0;
    for (int game_plies = opening; result < 0; ++game_plies) {
        const int n = generate_legal_moves(legal);
        if (n == 0 || game_plies >= MAX_GAME_PLIES || game_record_full()) {
            result = n == 0 ? rules_result() : 1;
            if (result < 0) result = 1;
            break;
        }
        computer_side = side_to_move;
        game_result = RESULT_NONE;
        ply = 0;
        const Move best = decide_move();
        ply = 0;
        if (best.target == 0) {
            result = 1;
            break;
        }
        const int score = root_score;
        const int white_score = side_to_move == WHITE ? score : -score;
        if (game_plies == opening && (white_score > OPENING_LIMIT || white_score < -OPENING_LIMIT)) return false;
        const bool noisy = (best.captured != EMPTY && best.captured != OFF_BOARD) || (best.from && best.promoted);
        if (!noisy && !in_check() && score < LABEL_LIMIT && score > -LABEL_LIMIT)
            game.push_back(record_of(white_score));

        resign_run = white_score > RESIGN_SCORE || white_score < -RESIGN_SCORE ? resign_run + 1 : 0;
        draw_run = game_plies >= DRAW_AFTER && white_score <= DRAW_SCORE && white_score >= -DRAW_SCORE ? draw_run + 1 : 0;
        int index = -1;
        for (int i = 0; i < n; ++i)
            if (same_move(legal[i], best)) index = i;
        if (index < 0) return false;
        record_game_move(legal, index);
        if (resign_run >= RESIGN_PLIES) result = white_score > 0 ? 2 : 0;
        else if (draw_run >= DRAW_PLIES) result = 1;
        else result = rules_result();
    }
    for (Record& r : game) r.bytes[65] = static_cast<unsigned char>(result);
    out.insert(out.end(), game.begin(), game.end());
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: tarvo_selfplay OUT [--games N] [--nodes K] [--seed S] [--variant normal|crazyhouse]\n"
                 "                          [--random-plies R] [--net FILE|none]\n");
    return 2;
}

}  // namespace
}  // namespace tarvo

int main(int argc, char** argv) {
    using namespace tarvo;
    if (argc < 2) return usage();
    const char* out_path = argv[1];
    long games = 100;
    uint64_t seed = 1;
    int random_plies = 8;
    const char* net = nullptr;
    variant = VARIANT_NORMAL;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        const char* v = argv[++i];
        if (a == "--games")
            games = std::atol(v);
        else if (a == "--nodes")
            node_budget = static_cast<uint32_t>(std::atol(v));
        else if (a == "--seed")
            seed = std::strtoull(v, nullptr, 10);
        else if (a == "--random-plies")
            random_plies = std::atoi(v);
        else if (a == "--net")
            net = v;
        else if (a == "--variant") {
            if (std::strcmp(v, "normal") == 0)
                variant = VARIANT_NORMAL;
            else if (std::strcmp(v, "crazyhouse") == 0)
                variant = VARIANT_CRAZYHOUSE;
            else
                return usage();
        } else
            return usage();
    }
    std::FILE* out = std::fopen(out_path, "ab");
    if (!out) {
        std::fprintf(stderr, "tarvo_selfplay: cannot write %s\n", out_path);
        return 1;
    }

    // The engine's own lines are not wanted here.
    std::fflush(stdout);
    const int saved_stdout = dup(1);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);

    tt_size = 1 << 16;
    ecache_size = 1 << 15;
    allocate_hash_tables();
    allocate_eval_cache();
    init_hash_keys();
    xboard_mode = 0;
    post_thinking = 0;
    book_enabled = 0;
    learning_enabled = 0;
    play_style = STYLE_STRONG;
    fixed_move_time = 1000000000;
    max_depth = MAX_SEARCH_DEPTH;
    time_test_hook = stop_at_budget;
    // The network built in, unless another file or none is named.
    if (net && std::strcmp(net, "none") == 0) {
        network_enabled = 0;
    } else if (net) {
        if (const char* problem = load_network_file(net)) {
            std::fprintf(stderr, "tarvo_selfplay: network %s cannot be used: %s\n", net, problem);
            return 1;
        }
    }

    std::mt19937_64 rng(seed);
    std::vector<Record> records;
    long played = 0, dropped = 0, written = 0;
    while (played < games) {
        records.clear();
        if (!play_game(rng, random_plies, records)) {
            ++dropped;
            continue;
        }
        ++played;
        if (!records.empty()) std::fwrite(records.data(), RECORD_SIZE, records.size(), out);
        written += static_cast<long>(records.size());
    }
    std::fclose(out);
    std::fflush(stdout);
    dup2(saved_stdout, 1);
    std::fprintf(stderr, "tarvo_selfplay: %ld games (%ld openings dropped), %ld positions\n", played, dropped, written);
    return 0;
}
