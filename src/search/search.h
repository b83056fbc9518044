// Floor 3 (search/): may include core/, board/, eval/ and suicide_tables/.
// The main alpha-beta search below the root: per-ply records of the current
// line, the principal-variation store, the statistics counters and the
// repetition test.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace tarvo {

constexpr int MATE_THREAT_LIMIT = -999900;  // a null-move result below it: being mated
constexpr int TABLE_WIN_BASE = 999871;      // added to suicide table wins
constexpr int KING_CAPTURE_SCORE = 50000;   // quiescence value of an illegal position
constexpr uint32_t NULL_MOVE_KEY = 0xDEADBEEFu;
// The deepest "sd" allowed: the search, the thinking output that replays the
// principal variation and the table continuation behind it must all stay
// inside the MAX_PLY records.
constexpr int MAX_SEARCH_DEPTH = 250;

// The move that led to the position at each ply of the current line, and
// whether the side to move there is in check.
extern Move ply_move[MAX_PLY];
extern int ply_in_check[MAX_PLY];
// Triangular principal-variation store: row p holds the best line from ply p
// in columns p .. pv_length[p] - 1.
extern Move pv_table[MAX_PLY][MAX_PLY];
extern int pv_length[MAX_PLY];
// Move lists of the searches with their ordering scores and exchange values,
// one per ply (a quiescence node and a main-search node never share a ply).
extern Move ply_moves[MAX_PLY][MAX_MOVES];
extern int ply_scores[MAX_PLY][MAX_MOVES];
extern int ply_exchange[MAX_PLY][MAX_MOVES];

// The record of a null move on the line: no squares, nothing captured.
inline constexpr Move NULL_MOVE_RECORD{0, 0, EMPTY, 0, 0, 0};

// Statistics, zeroed by the driver before each decision.
extern uint32_t nodes, qnodes, null_tries, null_cuts, threat_ext_count, single_reply_ext_count,
    check_ext_count, recapture_ext_count, razor_drop_count, razor_material_count, drop_prune_count,
    first_fail_high_count, fail_high_count, pv_search_count, scout_count, research_count;

// The deepest ply a node of the decision reached (the root is ply 1), zeroed
// with the statistics; the UCI thinking line shows it.
extern int selective_depth;

// Fail-soft alpha-beta score of the position for the side to move. Returns 0
// at once when stop_search becomes set (the caller discards it). Leaves the
// position as it found it.
int search_node(int alpha, int beta, int depth);
// In suicide with three pieces or fewer, after a capture or just below the
// root: true when the tables know the position, with its score (a win or
// loss beyond TABLE_WIN_BASE, or 0) in *score. Counts the probe and the hit.
bool suicide_table_score(int* score);
// 1 when the position repeats: once earlier on the search line with the same
// side to move, or twice in the game before the root.
int is_repetition();
// Zeroes the statistics counters above.
void clear_search_counters();
// Copies the principal variation of ply + 1 behind move at ply.
void update_pv(const Move& move);

// Losers: the captures of the side to move into list (their number in *n);
// true when one of them is legal, since a legal capture is compulsory.
bool legal_losers_capture(Move* list, int* n, int in_check);

// The null move: the side to move passes (no en-passant square, one more
// ply on the fifty-move count, the position's hash recorded for the
// repetition test); unmake_null takes it back from what make_null kept.
struct NullUndo {
    int ep, fifty;
};
NullUndo make_null();
void unmake_null(const NullUndo& u);

}  // namespace tarvo
