// Shared helpers for tests on the global position: set-up by variant, FEN and
// holdings, a snapshot of every position variable, and move lookup by text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/setup.h"

namespace tarvo::test {

inline void init_keys_once() {
    static bool done = false;
    if (!done) {
        init_hash_keys();
        done = true;
    }
}

inline void select_variant(Variant v, bool giveaway = false) {
    variant = v;
    giveaway_rules = giveaway ? 1 : 0;
    select_piece_values(v);
    captures_only = 0;
}

// Sets up a position of the given variant; holdings text as for the "holding" command.
inline void setup(const char* fen, Variant v = VARIANT_NORMAL, const char* hands = nullptr,
                  bool giveaway = false) {
    init_keys_once();
    select_variant(v, giveaway);
    std::memset(holdings, 0, sizeof holdings);
    hand_value[0] = hand_value[1] = 0;
    fifty_counter = 0;
    ply = 0;
    std::memset(moved_count, 0, sizeof moved_count);
    load_fen(fen);
    if (hands) parse_holdings(hands);
}

inline void setup_start(Variant v = VARIANT_NORMAL) {
    init_keys_once();
    select_variant(v);
    reset_game();
    compute_hashes();
}

// hold_hash as it follows from holdings alone.
inline uint32_t fresh_hold_hash() {
    uint32_t h = 0xC0FFEE00u;
    for (int i = 0; i < 2; ++i)
        for (int p = 1; p <= 12; ++p)
            for (int n = 1; n <= holdings[i][p]; ++n) h ^= hash_keys[p][n];
    return h;
}

// Every variable of the position; slot 0 of the piece list is never read and
// is left out.
struct Snapshot {
    int board_[BOARD_SIZE], piece_square_[PIECE_SLOTS], square_slot_[BOARD_SIZE],
        slot_promoted_[PIECE_SLOTS], moved_count_[BOARD_SIZE], holdings_[2][16], hand_value_[2];
    int piece_count_, white_king_, black_king_, side_, ep_, fifty_, white_castled_, black_castled_,
        material_, ply_;
    uint32_t hash_, hold_hash_;

    static Snapshot take() {
        Snapshot s;
        std::memcpy(s.board_, board, sizeof board);
        std::memcpy(s.piece_square_, piece_square, sizeof piece_square);
        std::memcpy(s.square_slot_, square_slot, sizeof square_slot);
        std::memcpy(s.slot_promoted_, slot_promoted, sizeof slot_promoted);
        std::memcpy(s.moved_count_, moved_count, sizeof moved_count);
        std::memcpy(s.holdings_, holdings, sizeof holdings);
        std::memcpy(s.hand_value_, hand_value, sizeof hand_value);
        s.piece_square_[0] = s.slot_promoted_[0] = 0;
        s.piece_count_ = piece_count;
        s.white_king_ = white_king_square;
        s.black_king_ = black_king_square;
        s.side_ = side_to_move;
        s.ep_ = ep_square;
        s.fifty_ = fifty_counter;
        s.white_castled_ = white_castled;
        s.black_castled_ = black_castled;
        s.material_ = material;
        s.ply_ = ply;
        s.hash_ = hash;
        s.hold_hash_ = hold_hash;
        return s;
    }
    bool operator==(const Snapshot& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
    // Names of the variables that differ, for failure messages.
    std::string differences(const Snapshot& o) const {
        std::string d;
        auto check = [&](const char* name, const void* a, const void* b, size_t size) {
            if (std::memcmp(a, b, size) != 0) d += std::string(name) + " ";
        };
        check("board", board_, o.board_, sizeof board_);
        check("piece_square", piece_square_, o.piece_square_, sizeof piece_square_);
        check("square_slot", square_slot_, o.square_slot_, sizeof square_slot_);
        check("slot_promoted", slot_promoted_, o.slot_promoted_, sizeof slot_promoted_);
        check("moved_count", moved_count_, o.moved_count_, sizeof moved_count_);
        check("holdings", holdings_, o.holdings_, sizeof holdings_);
        check("hand_value", hand_value_, o.hand_value_, sizeof hand_value_);
        check("counters", &piece_count_, &o.piece_count_,
              reinterpret_cast<const char*>(&hash_) - reinterpret_cast<const char*>(&piece_count_));
        check("hashes", &hash_, &o.hash_, 2 * sizeof hash_);
        return d;
    }
};

// Coordinate texts of the generated moves, in list order.
inline std::vector<std::string> generated_texts() {
    Move list[MAX_MOVES];
    generate_moves(list);
    std::vector<std::string> texts;
    for (int i = 0; i < move_count; ++i) {
        char t[MOVE_TEXT_SIZE];
        format_move_coord(list[i], t);
        texts.emplace_back(t);
    }
    return texts;
}

// Coordinate texts of the legal moves, in list order.
inline std::vector<std::string> legal_texts() {
    Move list[MAX_MOVES];
    generate_moves(list);
    const int n = move_count;
    const int checked = in_check();
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) {
        make_move(list, i);
        if (move_was_legal(list, i, checked)) {
            char t[MOVE_TEXT_SIZE];
            format_move_coord(list[i], t);
            texts.emplace_back(t);
        }
        unmake_move(list, i);
    }
    return texts;
}

// The generated move with this coordinate text; fails the test when absent.
inline Move find_move(const char* text) {
    Move list[MAX_MOVES];
    generate_moves(list);
    for (int i = 0; i < move_count; ++i) {
        char t[MOVE_TEXT_SIZE];
        format_move_coord(list[i], t);
        if (std::strcmp(t, text) == 0) return list[i];
    }
    ADD_FAILURE() << "no generated move " << text;
    return NO_MOVE;
}

// Plays a move given by its coordinate text (no legality test) and keeps the
// list entry alive for the matching unmake.
struct PlayedMove {
    Move list[1];
    explicit PlayedMove(const char* text) : list{find_move(text)} { make_move(list, 0); }
    void undo() { unmake_move(list, 0); }
};

// The placement and side to move as FEN text, for failure messages.
inline std::string placement_text() {
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int code = board[square_of(file, rank)];
            if (!is_piece(code)) {
                ++empty;
                continue;
            }
            if (empty) text += static_cast<char>('0' + empty);
            empty = 0;
            const char letter = PIECE_LETTERS[code];
            text += (code & 1) ? letter : static_cast<char>(letter - 'A' + 'a');
        }
        if (empty) text += static_cast<char>('0' + empty);
        if (rank) text += '/';
    }
    return text + (side_to_move == WHITE ? " w" : " b");
}

inline int square(const char* name) { return name[0] + 12 * name[1] - 659; }

}  // namespace tarvo::test
