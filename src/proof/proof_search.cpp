// The proof-number search: the node store, the terminal test, the numbers,
// expansion, the descent to the most-proving node and the update back up,
// and the three entry points.
#include "proof/proof_search.h"

#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/game_end.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/notation.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "core/platform.h"
#include "core/settings.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/tt.h"
#include "suicide_tables/egtb.h"

namespace tarvo {

Move pn_move = NO_MOVE;
int pn_solved = 0;
int pn_refuted = 0;
int pn_time_limit = 0;
int pn_defender = BLACK;
int forced_win_announced = 0;
int pn_nodes, pn_generated, pn_iterations, pn_max_ply, pn_solved_stores;

namespace {

// ---- the node store: one zero-filled block, cut by a bump pointer ----

char* store = nullptr;
size_t store_size = 0;   // bytes
size_t store_used = 0;   // bytes
size_t store_limit = 0;  // expansion stops here: room for store_nodes() - 10000 nodes

// The strong style's store in losers: the proof search there is worth more
// than alpha-beta depth, and the common store fills in a fraction of its
// time, so there its time and not its room ends it.
constexpr int STRONG_LOSERS_NODES = 2000000;

int store_nodes() {
    if (play_style == STYLE_STRONG && variant == VARIANT_LOSERS && pn_max_nodes < STRONG_LOSERS_NODES)
        return STRONG_LOSERS_NODES;
    return pn_max_nodes;
}

bool open_store() {
    const int nodes = store_nodes();
    store_size = static_cast<size_t>(nodes) * sizeof(PnNode);
    store = static_cast<char*>(std::calloc(store_size ? store_size : 1, 1));
    store_used = 0;
    const long reserve_nodes = static_cast<long>(nodes) - 10000;
    store_limit = reserve_nodes > 0 ? static_cast<size_t>(reserve_nodes) * sizeof(PnNode) : 0;
    return store != nullptr;
}

void close_store() {
    std::free(store);
    store = nullptr;
    store_size = store_used = store_limit = 0;
}

bool store_has_room() { return store_used < store_limit; }

// Zero-filled space from the store, or nullptr when it does not fit.
void* cut(size_t bytes) {
    const size_t aligned = (bytes + alignof(PnNode) - 1) / alignof(PnNode) * alignof(PnNode);
    if (store_used + aligned > store_size) return nullptr;
    void* p = store + store_used;
    store_used += aligned;
    return p;
}

inline int attacker() { return pn_defender ^ 1; }
inline bool attacker_to_move() { return side_to_move == attacker(); }

// The path of the descent is recorded where the repetition test looks for
// it: the position at ply p sits at game_hashes[game_ply + p - 1], as in the
// alpha-beta search.
inline void record_path() { game_hashes[game_ply + ply - 1] = hash; }

inline int cap_add(int a, int b) {
    const long sum = static_cast<long>(a) + b;
    return sum >= PN_INFINITY ? PN_INFINITY : static_cast<int>(sum);
}

// Value 1 when the given side (the winner) is the attacker, else 0.
inline uint8_t won_by(int side) { return side == attacker() ? 1 : 0; }

void pn_evaluate(PnNode* node) {
    node->evaluated = 1;
    node->value = 2;
    Move list[MAX_MOVES];
    if (variant == VARIANT_LOSERS) {
        int white, black;
        count_side_pieces(false, &white, &black);
        if (white == 0) {
            node->value = won_by(WHITE);
            return;
        }
        if (black == 0) {
            node->value = won_by(BLACK);
            return;
        }
        if (!in_check()) return;
        if (has_legal_move(list, generate_allowed_moves(list, 1), 1)) return;
        node->value = won_by(side_to_move);  // the checkmated side wins
        return;
    }
    if (variant == VARIANT_SUICIDE) {
        if (piece_count < 4 && egtb_available) {
            const int r = egtb_probe(side_to_move == WHITE);
            if (r > 0) {
                node->value = won_by(side_to_move);
                return;
            }
            if (r < 0 && r != TB_UNKNOWN) {
                node->value = won_by(side_to_move ^ 1);
                return;
            }
            if (r == 0) return;
        }
        int white, black;
        count_side_pieces(true, &white, &black);
        if (white == 0)
            node->value = won_by(WHITE);
        else if (black == 0)
            node->value = won_by(BLACK);
        return;
    }
    // Normal chess, crazyhouse, bughouse: only checkmate ends the line here;
    // stalemate shows when the node is expanded.
    if (!in_check()) return;
    captures_only = 0;
    generate_moves(list);
    if (!has_legal_move(list, move_count, 1)) node->value = won_by(side_to_move ^ 1);
}

// The number of moves for the leaf numbers.
int mobility() {
    Move list[MAX_MOVES];
    const int checked = in_check();
    if (variant == VARIANT_LOSERS) {
        captures_only = 1;
        generate_moves(list);
        const int captures = count_legal(list, move_count, checked);
        captures_only = 0;
        if (captures) return captures;
        generate_moves(list);
        return count_legal(list, move_count, checked);
    }
    if (variant != VARIANT_SUICIDE) captures_only = 0;
    generate_moves(list);
    if (variant == VARIANT_SUICIDE) return move_count;
    return count_legal(list, move_count, checked);
}

inline bool node_proved(const PnNode* n) { return n->proof == 0 && n->disproof == PN_INFINITY; }
inline bool node_disproved(const PnNode* n) { return n->disproof == 0 && n->proof == PN_INFINITY; }

// A solved node is a forced win for one side: the attacker when proved, the
// defender when disproved (draws and repetitions never solve a node). It is
// filed in the tables from the side to move's point of view: a win as a
// lower bound, a loss as an upper bound, at the edge of the mate scores.
void file_solved(bool proved) {
    ++pn_solved_stores;
    const int winner = proved ? attacker() : pn_defender;
    constexpr int SOLVED_DEPTH = 200;
    if (winner == side_to_move)
        tt_store(MATE_BOUND, -MATE, MATE_BOUND, -1, 0, SOLVED_DEPTH);
    else
        tt_store(-MATE_BOUND, -MATE_BOUND, MATE, -1, 0, SOLVED_DEPTH);
}

void pn_set_numbers(PnNode* node) {
    if (node->expanded) {
        const bool was_solved = node->proof == 0 || node->disproof == 0;
        const bool or_node = attacker_to_move();
        int proof, disproof;
        if (or_node) {
            proof = PN_INFINITY;
            disproof = 0;
            for (int i = 0; i < node->child_count; ++i) {
                const PnNode* c = node->children[i];
                if (c->proof < proof) proof = c->proof;
                disproof = cap_add(disproof, c->disproof);
            }
        } else {
            proof = 0;
            disproof = PN_INFINITY;
            for (int i = 0; i < node->child_count; ++i) {
                const PnNode* c = node->children[i];
                proof = cap_add(proof, c->proof);
                if (c->disproof < disproof) disproof = c->disproof;
            }
        }
        node->proof = proof;
        node->disproof = disproof;
        const bool proved = proof == 0 || disproof == PN_INFINITY;
        const bool disproved = disproof == 0 || proof == PN_INFINITY;
        if ((proved || disproved) && !was_solved) file_solved(proved);
        record_path();
        return;
    }
    if (!node->evaluated) {
        node->proof = node->disproof = 1;
        return;
    }
    switch (node->value) {
        case 0:
            node->proof = PN_INFINITY;
            node->disproof = 0;
            return;
        case 1:
            node->proof = 0;
            node->disproof = PN_INFINITY;
            return;
        case 3:
            node->proof = node->disproof = PN_DRAW_NUMBER;
            return;
        default: break;
    }
    record_path();
    if (is_repetition() || ply > 200) {
        node->proof = node->disproof = PN_DRAW_NUMBER;
        return;
    }
    const int m = mobility();
    if (m == 0) {
        node->proof = node->disproof = 1;
        return;
    }
    int divisor = 50;
    if (variant == VARIANT_SUICIDE) divisor = 150;
    if (variant == VARIANT_LOSERS) divisor = game_phase == PHASE_ENDGAME ? 30 : 80;
    const int k = ply / divisor;
    if (attacker_to_move()) {
        node->proof = 1 + k;
        node->disproof = m + k;
    } else {
        node->proof = m + k;
        node->disproof = 1 + k;
    }
}

void pn_expand(PnNode* node) {
    Move list[MAX_MOVES];
    const int checked = in_check();
    const int n = generate_allowed_moves(list, checked);
    // The whole expansion must fit the store; otherwise the node stays a leaf.
    if (store_used + n * (sizeof(PnNode*) + sizeof(PnNode) + alignof(PnNode)) > store_size) return;
    node->children = static_cast<PnNode**>(cut(static_cast<size_t>(n) * sizeof(PnNode*)));
    int legal = 0;
    for (int i = 0; i < n; ++i) {
        record_path();
        make_move(list, i);
        if (move_was_legal(list, i, checked)) {
            PnNode* child = static_cast<PnNode*>(cut(sizeof(PnNode)));
            child->proof = child->disproof = 1;
            child->parent = node;
            child->move = list[i];
            node->children[legal++] = child;
            pn_evaluate(child);
            pn_set_numbers(child);
        }
        unmake_move(list, i);
    }
    node->child_count = static_cast<uint16_t>(legal);
    if (legal > 0) {
        node->expanded = 1;
    } else {
        // No move: in suicide and losers the side to move has won; elsewhere
        // it is stalemate. The strong style plays suicide by the board's rule
        // (no_move_result), which counts the pieces where giveaway does not.
        node->expanded = 0;
        node->evaluated = 1;
        if (variant == VARIANT_SUICIDE && play_style == STYLE_STRONG) {
            const int r = no_move_result();
            node->value = r == RESULT_DRAW ? 3 : won_by(r == RESULT_WHITE_MATES ? WHITE : BLACK);
        } else if (variant == VARIANT_SUICIDE || variant == VARIANT_LOSERS) {
            node->value = attacker_to_move() ? 1 : 0;
        } else {
            node->value = 3;
        }
    }
    pn_nodes += n;
    pn_generated += n;
}

// The child the descent takes: at an OR node the first whose proof is the
// node's, at an AND node the first whose disproof is the node's.
PnNode* most_proving_child(const PnNode* node) {
    const bool or_node = attacker_to_move();
    for (int i = 0; i < node->child_count; ++i) {
        PnNode* c = node->children[i];
        if (or_node ? c->proof == node->proof : c->disproof == node->disproof) return c;
    }
    return nullptr;
}

PnNode* pn_select_most_proving(PnNode* node) {
    while (node->expanded) {
        PnNode* child = most_proving_child(node);
        if (!child) break;
        record_path();
        make_move(&child->move, 0);
        if (ply > pn_max_ply) pn_max_ply = ply;
        node = child;
    }
    return node;
}

void pn_update_ancestors(PnNode* node) {
    while (node) {
        pn_set_numbers(node);
        if (node->parent) unmake_move(&node->move, 0);
        node = node->parent;
    }
}

// Descends from node, expands the leaf and updates back to the root.
// A leaf at the deepest ply the search records can hold is not expanded,
// whatever the position: it stays a draw, like any line of over 200 plies.
void pn_step(PnNode* node) {
    PnNode* leaf = pn_select_most_proving(node);
    if (ply >= MAX_SEARCH_DEPTH) {
        leaf->evaluated = 1;
        leaf->value = 3;
    } else {
        pn_expand(leaf);
    }
    pn_update_ancestors(leaf);
}

PnNode* new_root() {
    PnNode* root = static_cast<PnNode*>(std::calloc(1, sizeof(PnNode)));
    if (root) root->proof = root->disproof = 1;
    return root;
}

// The verdict over the root's children: the first proved child when
// first_proved (else the last), or the highest disproof / proof ratio.
// Returns the number of disproved children; proved tells whether a child
// was proved.
int choose_root_move(const PnNode* root, bool first_proved, bool* proved = nullptr) {
    int losers = 0;
    if (proved) *proved = false;
    if (!root->expanded) return 0;
    float best = -1.0f;
    bool proved_found = false;
    for (int i = 0; i < root->child_count; ++i) {
        const PnNode* c = root->children[i];
        if (c->proof == 0) {
            if (!(first_proved && proved_found)) pn_move = c->move;
            pn_solved = 1;
            proved_found = true;
            best = 100000000.0f;
        } else {
            const float ratio = static_cast<float>(c->disproof) / static_cast<float>(c->proof);
            if (ratio > best) {
                best = ratio;
                pn_move = c->move;
            }
            if (node_disproved(c)) ++losers;
        }
    }
    if (proved) *proved = proved_found;
    return losers;
}

}  // namespace

void pn_root_search() {
    const TimeStamp start = read_clock();
    pn_move = NO_MOVE;
    exclusions_off = 0;
    std::memset(root_excluded, 0, sizeof root_excluded);
    int tally[MAX_MOVES] = {};
    if (!open_store()) return;  // no memory: no proof search this time
    PnNode* root = new_root();
    if (!root) {
        close_store();
        return;
    }

    // The root moves, generated as the expansion and the root search do.
    Move list[MAX_MOVES];
    const int checked = in_check();
    const int n = generate_allowed_moves(list, checked);
    bool legal[MAX_MOVES] = {};
    int legal_moves = 0;
    for (int i = 0; i < n; ++i) {
        make_move(list, i);
        legal[i] = move_was_legal(list, i, checked);
        legal_moves += legal[i];
        unmake_move(list, i);
    }
    if (legal_moves == 0) {
        std::free(root);
        close_store();
        return;
    }

    pn_nodes = 1;
    pn_iterations = pn_max_ply = pn_solved_stores = 0;
    record_path();
    pn_defender = side_to_move ^ 1;
    pn_evaluate(root);
    if (root->value == 0 || root->value == 1) {
        std::free(root);
        close_store();
        pn_move = NO_MOVE;
        return;
    }
    pn_set_numbers(root);

    // Root children follow the legal root moves in list order.
    auto child_of = [&](int index) -> PnNode* {
        if (!root->expanded) return nullptr;
        int j = 0;
        for (int i = 0; i < index; ++i) j += legal[i];
        return j < root->child_count ? root->children[j] : nullptr;
    };
    auto index_of = [&](const PnNode* child) {
        int j = 0;
        for (int i = 0; i < n; ++i) {
            if (!legal[i]) continue;
            if (j < root->child_count && root->children[j] == child) return i;
            ++j;
        }
        return -1;
    };

    int primary = 0, secondary = 0;
    while (clock_diff_cs(read_clock(), start) < pn_time_limit && !input_pending() && store_has_room() &&
           root->proof != 0 && root->disproof != 0) {
        ++pn_iterations;
        const int before = pn_nodes;
        if (pn_nodes % 100 < 66) {
            ++primary;
            pn_step(root);
            PnNode* best_child = nullptr;
            for (int j = 0; j < root->child_count && !best_child; ++j)
                if (root->children[j]->proof == root->proof) best_child = root->children[j];
            const int index = best_child ? index_of(best_child) : -1;
            if (index >= 0) tally[index] += pn_nodes - before;
            if (node_proved(root) && best_child) {
                pn_solved = 1;
                if (!forced_win_announced) {
                    forced_win_announced = 1;
                    out("tellics kibitz Forced win!\n");
                }
                pn_move = best_child->move;
            } else if (node_disproved(root)) {
                pn_move = NO_MOVE;
            }
        } else {
            ++secondary;
            int pick = -1;
            for (int i = 0; i < n; ++i)
                if (legal[i] && !root_excluded[i] && tally[i] < 100000000 && (pick < 0 || tally[i] < tally[pick]))
                    pick = i;
            PnNode* child = pick >= 0 ? child_of(pick) : nullptr;
            if (!child) {
                pn_nodes += 30;
                continue;
            }
            record_path();
            make_move(&child->move, 0);
            pn_step(child);  // the update reaches the root and takes the root move back
            tally[pick] += pn_nodes - before;
            if (node_proved(child)) {
                pn_solved = 1;
                if (!forced_win_announced) {
                    forced_win_announced = 1;
                    out("tellics kibitz Forced win! (alt)\n");
                }
                pn_move = child->move;
            } else if (node_disproved(child)) {
                root_excluded[pick] = 1;
            }
        }
    }

    // A disproved root move leaves a position the defender wins; it is not
    // written to the learn file, whose loader would read a loss for the
    // defender as an upper bound and a win as no information at all.
    bool proved = false;
    const int losers = choose_root_move(root, false, &proved);
    if (xboard_mode && post_thinking)
        out("tellics whisper proof %d, disproof %d, %d losers, highest depth %d, primary %d, secondary %d\n",
            root->proof, root->disproof, losers, pn_max_ply, primary, secondary);
    // A proved move stays chosen. Otherwise, with every move but one
    // disproved, that one is the reply: whichever step disproved the others.
    if (!proved && root->expanded && losers == legal_moves - 1) {
        out("tellics whisper Forced reply\n");
        for (int j = 0; j < root->child_count; ++j) {
            if (node_disproved(root->children[j])) continue;
            pn_solved = 1;
            pn_move = root->children[j]->move;
            break;
        }
    }
    if (losers == legal_moves) exclusions_off = 1;
    std::free(root);
    close_store();
}

Move pn_check_move(const Move& m) {
    if (variant == VARIANT_SUICIDE && piece_count <= 3) return m;
    ply = 1;
    pn_nodes = pn_iterations = pn_generated = pn_max_ply = 0;
    Move played[1] = {m};
    make_move(played, 0);
    record_path();
    pn_defender = side_to_move ^ 1;  // the side that made m
    const TimeStamp start = read_clock();
    PnNode* root = open_store() ? new_root() : nullptr;
    if (!root) {
        unmake_move(played, 0);
        close_store();
        return m;
    }
    pn_evaluate(root);
    pn_set_numbers(root);
    if (root->proof != 0) {
        while (root->disproof != 0 && store_has_room()) {
            pn_step(root);
            ++pn_iterations;
            if (pn_iterations % 32 == 0 && clock_diff_cs(read_clock(), start) > pn_time_limit) break;
            // A UCI go without a clock leaves the check days; its stop (or
            // quit, or any command) must end the check as it ends the search.
            if (pn_iterations % 32 == 0 && uci_mode && input_pending()) break;
            if (root->proof == 0) break;
        }
    }
    out("P: %d D: %d N: %d S: %d Mem: %2.2fM Iters: %d\n", root->proof, root->disproof, pn_nodes, pn_generated,
        static_cast<double>(static_cast<float>(pn_nodes) * sizeof(PnNode) / 1048576.0f), pn_iterations);
    unmake_move(played, 0);
    const bool refuted = node_proved(root) || root->proof == 0;
    std::free(root);
    close_store();
    if (refuted) {
        pn_refuted = 1;
        return pn_move;
    }
    return m;
}

void prove_position() {
    pn_nodes = 1;
    pn_iterations = pn_generated = pn_max_ply = pn_solved_stores = 0;
    ply = 1;
    record_path();
    pn_defender = side_to_move ^ 1;
    const TimeStamp start = read_clock();
    if (!open_store()) {
        out("Not enough memory for the proof search.\n");
        return;
    }
    PnNode* root = new_root();
    if (!root) {
        close_store();
        out("Not enough memory for the proof search.\n");
        return;
    }
    pn_evaluate(root);
    if (root->value == 0) {
        pn_move = NO_MOVE;
        std::free(root);
        close_store();
        return;
    }
    pn_set_numbers(root);
    while (root->proof != 0 && root->disproof != 0 && store_has_room()) {
        pn_step(root);
        ++pn_iterations;
        if (pn_iterations % 32 == 0 && (clock_diff_cs(read_clock(), start) > pn_time_limit || input_pending())) break;
    }
    const int elapsed = clock_diff_cs(read_clock(), start);
    out("P: %d D: %d N: %d S: %d Mem: %2.2fM Iters: %d MaxDepth: %d\n", root->proof, root->disproof, pn_nodes,
        pn_generated, static_cast<double>(static_cast<float>(pn_nodes) * sizeof(PnNode) / 1048576.0f),
        pn_iterations, pn_max_ply);
    if (!xboard_mode)
        out("Time : %f\n", elapsed / 100.0);
    else if (post_thinking)
        out("tellics whisper proof %d, disproof %d, %d nodes, %d forwards, %d iters, highest depth %d\n", root->proof,
            root->disproof, pn_nodes, pn_solved_stores, pn_iterations, pn_max_ply);

    if (root->proof != 0) {
        out(root->disproof != 0 ? "This position is UNKNOWN.\n" : "This position is LOST.\n");
        pn_move = NO_MOVE;
    } else {
        out("This position is WON.\n");
        out("PV: ");
        // The proving line, as the descent would follow it.
        PnNode* node = root;
        while (node->expanded) {
            PnNode* child = most_proving_child(node);
            if (!child) break;
            char text[MOVE_TEXT_SIZE];
            format_move_coord(child->move, text);
            out("%s ", text);
            make_move(&child->move, 0);
            pn_solved = 1;
            node = child;
        }
        const int reached = ply;
        while (node != root) {
            unmake_move(&node->move, 0);
            node = node->parent;
        }
        if (xboard_mode && post_thinking && !forced_win_announced) {
            forced_win_announced = 1;
            out("\ntellics kibitz Forced win in %d moves.\n", reached / 2);
        }
        if (reached == 1) {
            if (attacker() == WHITE) {
                out("\n1-0 {White mates}\n");
                game_result = RESULT_WHITE_MATES;
            } else {
                out("\n0-1 {Black mates}\n");
                game_result = RESULT_BLACK_MATES;
            }
        }
        out("\n");
    }
    choose_root_move(root, true);
    std::free(root);
    close_store();
}

}  // namespace tarvo
