// Move ordering (hash and principal-variation moves, exchange values, history,
// killers, root node counts), the killer update and the static exchange.
#include "search/ordering.h"

#include <cstring>

#include "core/decision_state.h"
#include "search/search.h"

namespace tarvo {

unsigned history[BOARD_SIZE][BOARD_SIZE];
Move killer_move[4][MAX_PLY];
int killer_hits[4][MAX_PLY];
unsigned root_move_nodes[MAX_MOVES];
int follow_pv;

namespace {

constexpr int KILLER_BONUS[4] = {0, 10000, 5000, 2500};
constexpr int CAPTURE_BASE = 50000;
// A capture losing more than this sorts below the quiet moves.
constexpr int CAPTURE_LOSS_LIMIT = -50;

constexpr int STRAIGHTS[4] = {12, -12, 1, -1};
constexpr int DIAGONALS[4] = {11, -11, 13, -13};
constexpr int KNIGHT_JUMPS[8] = {10, -10, 14, -14, 23, -23, 25, -25};
// The capturing piece, four rook lines, four diagonals and eight knight squares.
constexpr int EXCHANGE_LIST_SIZE = 17;

// Killers and the previous principal variation are recognised by squares and
// promotion piece only (the hash move by its list index).
inline bool same_squares(const Move& a, const Move& b) {
    return a.from == b.from && a.target == b.target && a.promoted == b.promoted;
}

inline int value_of(int code) {
    const int v = piece_value[code];
    return v < 0 ? -v : v;
}

constexpr bool is_king(int code) { return code == WHITE_KING || code == BLACK_KING; }
constexpr bool is_knight(int code) { return code == WHITE_KNIGHT || code == BLACK_KNIGHT; }
// Rooks and queens (codes 7..10) move along ranks and files.
constexpr bool moves_straight(int code) { return code >= WHITE_ROOK && code <= BLACK_QUEEN; }
// Queens and bishops (codes 9..12) move along diagonals.
constexpr bool moves_diagonally(int code) { return code >= WHITE_QUEEN && code <= BLACK_BISHOP; }

// The exchange part of a move's score (0 for a non-capture); writes
// exchange[i] for a capture.
inline int capture_base(const Move& m, int i, int* exchange) {
    if (m.captured == EMPTY) return 0;
    const int x = static_exchange(side_to_move, m.target, m.from);
    exchange[i] = x;
    return x >= CAPTURE_LOSS_LIMIT ? x + CAPTURE_BASE : x;
}

// The history term and the bonus of the first killer slot of this ply that matches.
inline int history_and_killers(const Move& m, unsigned shift) {
    const int score = static_cast<int>(history[m.from][m.target] >> shift);
    for (int k = 1; k <= 3; ++k)
        if (same_squares(m, killer_move[k][ply])) return score + KILLER_BONUS[k];
    return score;
}

}  // namespace

// Reads ply, iteration_depth, nodes, side_to_move, pv_table, history, the
// killers and root_move_nodes. Entering with follow_pv set, it stays set only
// when the list holds the principal-variation move expected at this ply.
void order_moves(const Move* list, int* scores, int* exchange, int count, int hash_index) {
    // The history weight falls with the iteration; like a machine shift the
    // count wraps at 32.
    const unsigned shift = static_cast<unsigned>(iteration_depth) & 31u;

    if (!follow_pv) {
        for (int i = 0; i < count; ++i) {
            const int base = capture_base(list[i], i, exchange);
            scores[i] = (i == hash_index ? ORDER_PV_SCORE : base) + history_and_killers(list[i], shift);
        }
        return;
    }

    follow_pv = 0;
    const Move& expected = pv_table[1][ply];
    const bool by_root_nodes = ply == 1 && iteration_depth >= 2;
    // Beyond 100 million nodes in the decision the counts are taken in
    // thousands instead of hundreds.
    const unsigned divisor = nodes / 100 > 1000000 ? 1000 : 100;
    for (int i = 0; i < count; ++i) {
        const Move& m = list[i];
        // Computed first: every capture gets its exchange value stored.
        const int base = capture_base(m, i, exchange);
        if (same_squares(m, expected)) {
            scores[i] = ORDER_PV_SCORE;
            follow_pv = 1;
        } else if (i == hash_index) {
            scores[i] = ORDER_PV_SCORE;
        } else if (by_root_nodes) {
            scores[i] = static_cast<int>(root_move_nodes[i] / divisor);
        } else {
            scores[i] = base + history_and_killers(m, shift);
        }
    }
}

// Collects the attackers of target for both colours (only the first piece of
// each line; the rook lines end at an adjacent king, the diagonals at an
// adjacent pawn attacking target or an adjacent king) and plays the captures
// out cheapest piece first, keeping a best-case bound R and a worst-case bound
// W on the balance. board[from] reads EMPTY during the scan and is restored.
int static_exchange(int side, int target, int from) {
    // values[c][k]: the value of the k-th attacker of colour c (side code).
    int values[2][EXCHANGE_LIST_SIZE];
    int count[2] = {0, 0};
    const int mover = board[from];
    board[from] = EMPTY;
    values[side][count[side]++] = value_of(mover);

    auto join = [&](int code) {
        const int c = code & 1;
        values[c][count[c]++] = value_of(code);
    };

    for (int d : STRAIGHTS) {
        int t = target + d;
        int code = board[t];
        if (is_king(code)) {
            join(code);
            break;
        }
        while (code == EMPTY) code = board[t += d];
        if (moves_straight(code)) join(code);
    }
    for (int d : DIAGONALS) {
        int t = target + d;
        int code = board[t];
        // A white pawn attacks upwards, so from below target (d < 0); a black one from above.
        if (is_king(code) || (code == WHITE_PAWN && d < 0) || (code == BLACK_PAWN && d > 0)) {
            join(code);
            break;
        }
        while (code == EMPTY) code = board[t += d];
        if (moves_diagonally(code)) join(code);
    }
    for (int d : KNIGHT_JUMPS)
        if (is_knight(board[target + d])) join(board[target + d]);

    const int other = side ^ 1;
    const int gain = value_of(board[target]);
    if (count[other] == 0) {
        board[from] = mover;
        return gain;
    }

    int balance = gain, best_case = gain, worst_case = -MATE;
    int used[2];
    used[side] = 1;
    used[other] = 0;
    int q = other;
    while (used[q] < count[q]) {
        int* v = values[q];
        int pick = used[q];
        for (int k = used[q] + 1; k < count[q]; ++k)
            if (v[k] < v[pick]) pick = k;
        const int taken = v[pick];
        v[pick] = v[used[q]];
        v[used[q]] = taken;

        if (q == other) {
            balance -= values[side][used[side] - 1];
            if (balance > worst_case) worst_case = balance;
            if (used[side] == count[side] && balance < best_case) best_case = balance;
        } else {
            balance += values[other][used[other] - 1];
            if (used[other] == count[other] && balance > worst_case) worst_case = balance;
            if (balance < best_case) best_case = balance;
        }
        ++used[q];
        q ^= 1;
    }
    board[from] = mover;
    return best_case < worst_case ? best_case : worst_case;
}

// Three killer slots per ply with hit counts: a repeated killer climbs one
// slot when its hits pass those of the slot above; a new one enters slot 3.
void update_killers(const Move& m, int p) {
    if (same_squares(m, killer_move[1][p])) {
        ++killer_hits[1][p];
        return;
    }
    for (int k = 2; k <= 3; ++k) {
        if (!same_squares(m, killer_move[k][p])) continue;
        if (++killer_hits[k][p] > killer_hits[k - 1][p]) {
            const Move slot_move = killer_move[k][p];
            killer_move[k][p] = killer_move[k - 1][p];
            killer_move[k - 1][p] = slot_move;
            const int hits = killer_hits[k][p];
            killer_hits[k][p] = killer_hits[k - 1][p];
            killer_hits[k - 1][p] = hits;
        }
        return;
    }
    killer_move[3][p] = m;
    killer_hits[3][p] = 1;
}

void clear_ordering_tables() {
    std::memset(history, 0, sizeof history);
    for (int k = 0; k < 4; ++k)
        for (int p = 0; p < MAX_PLY; ++p) {
            killer_move[k][p] = NO_MOVE;
            killer_hits[k][p] = 0;
        }
}

int select_next_move(int* scores, int count) {
    int best = -1, best_score = -MATE;
    for (int i = 0; i < count; ++i)
        if (scores[i] > best_score) {
            best = i;
            best_score = scores[i];
        }
    if (best >= 0) scores[best] = -MATE;
    return best;
}

}  // namespace tarvo
