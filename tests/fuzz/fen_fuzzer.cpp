// Fuzz target: a FEN text and a holdings text in one variant. load_fen and
// parse_holdings take any text and must leave consistent records; the texts
// that the set-up accepts are then played through: every generated move is
// made, tested and taken back (the position must come back exactly, the
// incremental hashes and check test must agree with fresh ones), and a perft
// of depth 2 runs. A text the set-up refuses must leave the position as it was.
//
// Input: one byte choosing the variant (its value mod 6: normal, crazyhouse,
// bughouse, suicide, giveaway, losers; the seeds use the digits 0-5), the FEN
// text up to a line feed, then the holdings text.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/setup.h"
#include "control/game_record.h"
#include "fuzz_support.h"
#include "search/gives_check.h"

using namespace tarvo;

namespace {

void select_variant(uint8_t choice) {
    static constexpr Variant VARIANTS[6] = {VARIANT_NORMAL,  VARIANT_CRAZYHOUSE, VARIANT_BUGHOUSE,
                                            VARIANT_SUICIDE, VARIANT_SUICIDE,    VARIANT_LOSERS};
    const int k = choice % 6;
    variant = VARIANTS[k];
    giveaway_rules = k == 4;
    select_piece_values(variant);
}

void check(const char* fault, const char* when) {
    if (!fault) return;
    fuzz::fail((std::string(fault) + " " + when).c_str());
}

// Whether the set-up took the text. Until the set-up tests its text, every
// text counts as taken.
template <typename SetUp>
bool set_up_accepts(SetUp set_up, const char* fen) {
    using Result = std::invoke_result_t<SetUp, const char*>;
    if constexpr (std::is_void_v<Result>) {
        set_up(fen);
        return true;
    } else if constexpr (std::is_pointer_v<Result>) {
        return set_up(fen) == nullptr;
    } else {
        return static_cast<bool>(set_up(fen));
    }
}

// Every generated move made and taken back, with the checks of the records.
void walk_moves() {
    static Move list[MAX_MOVES];
    const int mover = side_to_move;
    const int checked = in_check();
    const fuzz::PositionCopy before = fuzz::PositionCopy::take();
    generate_moves(list);
    const int n = move_count;
    if (n < 0 || n > MAX_MOVES) fuzz::fail("a move count beyond the list");
    const bool royal_kings = variant != VARIANT_SUICIDE && !king_capture_found;
    for (int i = 0; i < n; ++i) {
        make_move(list, i);
        check(fuzz::position_fault(true), "after make_move");
        const int legal = move_was_legal(list, i, checked);
        if (royal_kings && !list[i].castled) {
            const int own_king = mover == WHITE ? white_king_square : black_king_square;
            if (legal != !is_attacked(own_king, side_to_move))
                fuzz::fail("move_was_legal differs from the attack test");
        }
        if (royal_kings && legal && !list[i].ep && gives_check(list, i) != in_check())
            fuzz::fail("gives_check differs from in_check");
        unmake_move(list, i);
        const fuzz::PositionCopy after = fuzz::PositionCopy::take();
        if (!(after == before))
            check(("unmake_move did not give back: " + before.differences(after)).c_str(), "");
    }
    captures_only = 0;
    perft_leaves = 0;
    perft(2);
    const fuzz::PositionCopy after = fuzz::PositionCopy::take();
    if (!(after == before)) check(("perft did not give back: " + before.differences(after)).c_str(), "");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_engine_quietly(argc, argv);
    fuzz::save_engine_state();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InPrivateFolder here;
    if (size == 0) return 0;
    fuzz::restore_engine_state();
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t end = text.find('\n');
    // Texts end at their first NUL, as they do when they come from a line.
    const std::string fen = text.substr(0, end).c_str();
    const std::string hands = end == std::string::npos ? "" : text.substr(end + 1).c_str();

    // Any text at all.
    select_variant(data[0]);
    load_fen(fen.c_str());
    check(fuzz::position_fault(false), "after load_fen");
    parse_holdings(hands.c_str());
    check(fuzz::position_fault(false), "after parse_holdings");

    // The set-up of a new game, as "setboard" does it.
    fuzz::restore_engine_state();
    select_variant(data[0]);
    const fuzz::PositionCopy before = fuzz::PositionCopy::take();
    if (!set_up_accepts(set_up_position, fen.c_str())) {
        const fuzz::PositionCopy after = fuzz::PositionCopy::take();
        if (!(after == before)) check(("a refused text changed: " + before.differences(after)).c_str(), "");
        return 0;
    }
    check(fuzz::position_fault(true), "after the set-up");
    if (end != std::string::npos) {
        parse_holdings(hands.c_str());
        check(fuzz::position_fault(true), "after parse_holdings");
    }
    walk_moves();
    return 0;
}
