// tarvo_tune: fits the strong evaluation's weights (and on request its
// piece-square tables) to the results of played games (quiet positions,
// squared error of a logistic of the score).
//
// usage: tarvo_tune GAMES.pgn ...   prints the tuned table on standard output
//   (games lost on time are left out: their result is the clock's, not the board's)
//   TUNE_PASSES=N (3)   passes per step size
//   TUNE_SQUARES=1      fit the piece-square tables too
//   TUNE_HOLDOUT=N      keep every Nth game out of the fit and report the error on them
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/setup.h"
#include "core/output.h"
#include "eval/strong_eval.h"

namespace tarvo {
namespace {

// Plies of each game left out: the book and the first moves out of it say
// little about who wins.
constexpr int SKIP_PLIES = 16;
constexpr int QUIET_DEPTH = 8;
// Cost per squared centipawn of a weight's distance from its hand-set value:
// a few hundred games cannot support large moves, and without it noise would
// turn terms like the doubled-pawn penalty into bonuses.
constexpr double PRIOR_COST = 2e-7;

int start_weights[W_COUNT];

struct TunePosition {
    signed char code[64];
    signed char side;
    float result;  // white's score in the game: 1, 0.5 or 0
};

std::vector<TunePosition> positions;
// With TUNE_HOLDOUT=N every Nth game goes here instead, to measure the fit
// on games the tuner never saw.
std::vector<TunePosition> held_out;
int holdout_every = 0;
int games_read = 0;
// Games whose result the clock decided: the position says nothing of them,
// and at the fast controls that yield many games they are a good part.
int games_on_time = 0;
std::vector<TunePosition>* destination = &positions;

void restore(const TunePosition& p) {
    set_empty_board();
    for (int i = 0; i < 64; ++i) board[square_of(i % 8, i / 8)] = p.code[i];
    side_to_move = p.side;
    rebuild_piece_list();
    locate_kings();
}

int capture_search(int alpha, int beta, int depth) {
    const int stand = strong_eval_normal();
    if (depth == 0 || stand >= beta) return stand;
    if (stand > alpha) alpha = stand;
    Move list[MAX_MOVES];
    generate_moves(list);
    const int n = move_count;
    if (king_capture_found) return MATE;
    for (int i = 0; i < n; ++i) {
        if (list[i].captured == EMPTY) continue;
        make_move(list, i);
        if (move_was_legal(list, i, 1)) {
            const int score = -capture_search(-beta, -alpha, depth - 1);
            if (score > alpha) alpha = score;
        }
        unmake_move(list, i);
        if (alpha >= beta) break;
    }
    return alpha;
}

// Plays the SAN text of one move; false when no legal move has that text.
bool play_san(const char* san) {
    char want[16];
    std::snprintf(want, sizeof want, "%s", san);
    for (char* c = want; *c; ++c)
        if (*c == '+' || *c == '#' || *c == '!' || *c == '?') *c = 0;
    Move list[MAX_MOVES];
    generate_moves(list);
    const int n = move_count;
    for (int i = 0; i < n; ++i) {
        char text[MOVE_TEXT_SIZE + 4];
        format_move_san(list[i], text);
        for (char* c = text; *c; ++c)
            if (*c == '+' || *c == '#') *c = 0;
        if (std::strcmp(text, want) != 0) continue;
        make_move(list, i);
        // The game record is not kept: each move starts a fresh search stack.
        ply = 0;
        return true;
    }
    return false;
}

void record_position(float result) {
    if (in_check()) return;
    const int stand = strong_eval_normal();
    if (capture_search(-MATE, MATE, QUIET_DEPTH) != stand) return;
    TunePosition p;
    for (int i = 0; i < 64; ++i) p.code[i] = static_cast<signed char>(board[square_of(i % 8, i / 8)]);
    p.side = static_cast<signed char>(side_to_move);
    p.result = result;
    destination->push_back(p);
}

// One game's movetext: tokens apart from move numbers, comments, variations,
// annotations and the result.
void read_movetext(const std::string& text, float result) {
    ++games_read;
    destination = holdout_every > 0 && games_read % holdout_every == 0 ? &held_out : &positions;
    reset_game();
    compute_hashes();
    int played = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{' || c == '(') {
            const char close = c == '{' ? '}' : ')';
            while (i < text.size() && text[i] != close) ++i;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && !std::strchr(" \n\r\t{(", text[j])) ++j;
        std::string token = text.substr(i, j - i);
        i = j;
        size_t dot = token.find_last_of('.');
        if (dot != std::string::npos) token = token.substr(dot + 1);
        if (token.empty() || token[0] == '$' || token == "*" || token == "1-0" || token == "0-1" ||
            token == "1/2-1/2" || (token[0] >= '0' && token[0] <= '9'))
            continue;
        if (played >= SKIP_PLIES) record_position(result);
        if (!play_san(token.c_str())) return;
        ++played;
    }
}

void read_pgn(const char* path) {
    std::FILE* f = std::fopen(path, "r");
    if (!f) {
        out("cannot read %s\n", path);
        return;
    }
    std::string movetext;
    float result = -1;
    bool usable = true, on_time = false;
    char line[4096];
    auto finish = [&]() {
        // XBoard ends such a game with a comment like {White wins on time}.
        if (usable && result >= 0 && (on_time || movetext.find("wins on time") != std::string::npos)) {
            ++games_on_time;
            usable = false;
        }
        if (usable && result >= 0 && !movetext.empty()) read_movetext(movetext, result);
        movetext.clear();
        result = -1;
        usable = true;
        on_time = false;
    };
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == '[') {
            if (!std::strncmp(line, "[Event ", 7)) finish();
            if (!std::strncmp(line, "[Result \"1-0\"", 13)) result = 1;
            if (!std::strncmp(line, "[Result \"0-1\"", 13)) result = 0;
            if (!std::strncmp(line, "[Result \"1/2-1/2\"", 17)) result = 0.5f;
            if (!std::strncmp(line, "[FEN ", 5) || !std::strncmp(line, "[SetUp ", 7)) usable = false;
            if (!std::strncmp(line, "[Termination \"time forfeit\"", 27)) on_time = true;
            if (!std::strncmp(line, "[Variant ", 9) && std::strncmp(line, "[Variant \"normal\"", 17)) usable = false;
            continue;
        }
        movetext += line;
    }
    finish();
    std::fclose(f);
}

double white_score(const TunePosition& p) {
    restore(p);
    const int e = strong_eval_normal();
    return p.side == WHITE ? e : -e;
}

// One position's squared error: its result against the logistic of its score.
double term_of(const TunePosition& p, double k) {
    const double expected = 1.0 / (1.0 + std::pow(10.0, -k * white_score(p) / 400.0));
    return (p.result - expected) * (p.result - expected);
}

double mean_error(const std::vector<TunePosition>& set, double k) {
    double sum = 0;
    for (const TunePosition& p : set) sum += term_of(p, k);
    return set.empty() ? 0 : sum / static_cast<double>(set.size());
}

double error_of(double k) {
    double prior = 0;
    for (int w = 0; w < W_COUNT; ++w) {
        const double d = strong_weights[w] - start_weights[w];
        prior += d * d;
    }
    return mean_error(positions, k) + PRIOR_COST * prior;
}

double held_out_error(double k) { return mean_error(held_out, k); }

// The scaling of scores that fits the results best at the starting weights.
double fit_k() {
    double best_k = 1, best = error_of(best_k);
    for (double step = 0.5; step > 0.01; step /= 2)
        for (bool moved = true; moved;) {
            moved = false;
            for (double k : {best_k - step, best_k + step}) {
                if (k <= 0) continue;
                const double e = error_of(k);
                if (e < best) {
                    best = e;
                    best_k = k;
                    moved = true;
                }
            }
        }
    return best_k;
}

// Coordinate search: each weight moves by the step while the error falls.
void tune(double k, int passes) {
    double best = error_of(k);
    out("start error %.6f over %zu positions, K %.3f\n", best, positions.size(), k);
    for (int step : {8, 4, 2, 1}) {
        for (int pass = 0; pass < passes; ++pass) {
            int improved = 0;
            for (int w = 0; w < W_COUNT; ++w) {
                for (int dir : {1, -1}) {
                    strong_weights[w] += dir * step;
                    const double e = error_of(k);
                    if (e < best) {
                        best = e;
                        ++improved;
                        break;
                    }
                    strong_weights[w] -= dir * step;
                }
            }
            out("step %d pass %d: error %.6f, %d weights moved\n", step, pass + 1, best, improved);
            if (!improved) break;
        }
    }
}

// ---- piece-square tables ----
// A parameter is one table entry and its twin on the other wing (files a and
// h, b and g, ...), so the tables stay symmetric and each entry has twice the
// positions behind it. Only the positions holding a piece of that kind on
// one of the two squares are evaluated again after a change.

constexpr int SQUARE_PARAMS = 6 * 2 * 32;  // kinds 1..6, two phases, 8 ranks by 4 files

StrongSquareTable start_squares;
std::vector<std::vector<int>> touching;  // by kind and half-board square: positions
std::vector<double> error_terms;         // each position's squared error at the current weights

int half_square(int file0, int rank0) { return rank0 * 4 + (file0 < 4 ? file0 : 7 - file0); }

void index_squares() {
    touching.assign(6 * 32, {});
    for (size_t i = 0; i < positions.size(); ++i) {
        bool seen[6 * 32] = {};
        for (int j = 0; j < 64; ++j) {
            const int code = positions[i].code[j];
            if (!is_piece(code)) continue;
            const int white = side_index(code & 1) == 0;
            const int file0 = j % 8, rank0 = white ? j / 8 : 7 - j / 8;
            const int at = (piece_kind(code) - 1) * 32 + half_square(file0, rank0);
            if (!seen[at]) touching[at].push_back(static_cast<int>(i));
            seen[at] = true;
        }
    }
}

double square_prior() {
    double prior = 0;
    for (int kind = 1; kind < 7; ++kind)
        for (int phase = 0; phase < 2; ++phase)
            for (int sq = 0; sq < BOARD_SIZE; ++sq) {
                const double d = strong_psq.v[kind][phase][sq] - start_squares.v[kind][phase][sq];
                prior += d * d;
            }
    return PRIOR_COST * prior;
}

void add_to_square(int param, int delta) {
    const int kind = param / 64 + 1, phase = param / 32 % 2, half = param % 32;
    const int rank0 = half / 4, file0 = half % 4;
    strong_psq.v[kind][phase][square_of(file0, rank0)] += delta;
    strong_psq.v[kind][phase][square_of(7 - file0, rank0)] += delta;
}

// Coordinate search over the table entries, as tune() does for the weights.
void tune_squares(double k, int passes) {
    std::memcpy(&start_squares, &strong_psq, sizeof start_squares);
    index_squares();
    error_terms.resize(positions.size());
    double sum = 0;
    for (size_t i = 0; i < positions.size(); ++i) sum += error_terms[i] = term_of(positions[i], k);
    const double n = static_cast<double>(positions.size());
    double prior = square_prior();
    out("square tables: start error %.6f\n", sum / n);
    std::vector<double> fresh;
    for (int step : {8, 4, 2, 1}) {
        for (int pass = 0; pass < passes; ++pass) {
            int improved = 0;
            for (int param = 0; param < SQUARE_PARAMS; ++param) {
                const int kind = param / 64 + 1, half = param % 32;
                // Pawns never stand on the first or last rank.
                if (kind == 1 && (half < 4 || half >= 28)) continue;
                const std::vector<int>& list = touching[(kind - 1) * 32 + half];
                if (list.empty()) continue;
                for (int dir : {1, -1}) {
                    add_to_square(param, dir * step);
                    fresh.resize(list.size());
                    double new_sum = sum;
                    for (size_t j = 0; j < list.size(); ++j) {
                        fresh[j] = term_of(positions[list[j]], k);
                        new_sum += fresh[j] - error_terms[list[j]];
                    }
                    const double new_prior = square_prior();
                    if (new_sum / n + new_prior < sum / n + prior) {
                        for (size_t j = 0; j < list.size(); ++j) error_terms[list[j]] = fresh[j];
                        sum = new_sum;
                        prior = new_prior;
                        ++improved;
                        break;
                    }
                    add_to_square(param, -dir * step);
                }
            }
            out("squares step %d pass %d: error %.6f, %d entries moved\n", step, pass + 1, sum / n + prior,
                improved);
            if (!improved) break;
        }
    }
}

// The tables as rows from rank 8 down to rank 1, files a..h, ready for the source.
void print_squares() {
    const char* const names[7] = {"", "PAWN", "KNIGHT", "KING", "ROOK", "QUEEN", "BISHOP"};
    for (int kind = 1; kind < 7; ++kind)
        for (int phase = 0; phase < 2; ++phase) {
            out("constexpr int %s_%s_ROWS[8][8] = {\n", names[kind], phase ? "EG" : "MG");
            for (int rank0 = 7; rank0 >= 0; --rank0) {
                out("    {");
                for (int file0 = 0; file0 < 8; ++file0)
                    out("%d%s", strong_psq.v[kind][phase][square_of(file0, rank0)], file0 < 7 ? ", " : "");
                out("},%s\n", rank0 ? "  //" : "");
            }
            out("};\n");
        }
}

}  // namespace
}  // namespace tarvo

int main(int argc, char** argv) {
    using namespace tarvo;
    init_hash_keys();
    variant = VARIANT_NORMAL;
    select_piece_values(VARIANT_NORMAL);
    std::memcpy(start_weights, strong_weights, sizeof start_weights);
    const char* holdout_text = std::getenv("TUNE_HOLDOUT");
    holdout_every = holdout_text ? std::atoi(holdout_text) : 0;
    for (int i = 1; i < argc; ++i) read_pgn(argv[i]);
    out("%d games read, %d more left out because the clock decided them\n", games_read, games_on_time);
    if (positions.empty()) {
        out("no positions\n");
        return 1;
    }
    const char* passes_text = std::getenv("TUNE_PASSES");
    const double k = fit_k();
    const int passes = passes_text ? std::atoi(passes_text) : 3;
    const double held_before = held_out_error(k);
    tune(k, passes);
    if (!held_out.empty()) out("held-out error: %.6f before, %.6f after the weights\n", held_before, held_out_error(k));
    // TUNE_SQUARES=1 fits the piece-square tables too, after the weights.
    const char* squares_text = std::getenv("TUNE_SQUARES");
    if (squares_text && std::atoi(squares_text)) {
        tune_squares(k, passes);
        print_squares();
    }
    if (!held_out.empty()) out("held-out error over %zu positions: %.6f at the end\n", held_out.size(), held_out_error(k));
    for (int w = 0; w < W_COUNT; ++w) out("%-22s %d\n", strong_weight_names[w], strong_weights[w]);
    out("{");
    for (int w = 0; w < W_COUNT; ++w) out("%d%s", strong_weights[w], w + 1 < W_COUNT ? ", " : "}\n");
    return 0;
}
