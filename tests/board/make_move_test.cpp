// make_move and unmake_move: exact restoration over random walks in every
// variant, incremental hashes and counters, and the special moves.
#include <random>

#include "search/gives_check.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

int board_material() {
    int sum = 0;
    for (int sq = A1; sq <= H8; ++sq)
        if (is_piece(board[sq])) sum += piece_value[board[sq]];
    return sum;
}

int hand_material(const int (&values)[17]) {
    int sum = 0;
    for (int i = 0; i < 2; ++i)
        for (int p = 1; p <= 12; ++p) sum += values[p] * holdings[i][p];
    return sum;
}

// XORs one key per piece and square onto the starting constant, which has to match the one behind
// hash. Only placement enters: side to move, en passant square and castling rights do not change
// the result.
uint32_t fresh_hash() {
    uint32_t h = 0xDEADBEEFu;
    for (int sq = 0; sq < BOARD_SIZE; ++sq)
        if (is_piece(board[sq])) h ^= hash_keys[board[sq]][sq];
    return h;
}

// Checks the links both ways: a used slot must point at a piece that points back, and a piece on
// the board must be found through its slot. Two slots naming one square fail, since square_slot
// can match only one of them. Slot 0 is skipped, and square 0 marks a free slot.
bool piece_list_consistent() {
    int met = 0;
    for (int s = 1; s < PIECE_SLOTS; ++s) {
        const int sq = piece_square[s];
        if (!sq) continue;
        ++met;
        if (!is_piece(board[sq]) || square_slot[sq] != s) return false;
    }
    for (int sq = A1; sq <= H8; ++sq)
        if (is_piece(board[sq]) && piece_square[square_slot[sq]] != sq) return false;
    return met == piece_count;
}

struct WalkStart {
    const char* fen;
    Variant variant;
    const char* hands;
    bool giveaway;
};

const WalkStart WALK_STARTS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", VARIANT_NORMAL, nullptr, false},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", VARIANT_NORMAL, nullptr, false},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", VARIANT_NORMAL, nullptr, false},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", VARIANT_CRAZYHOUSE, "[QRBNP] [qrbnp]", false},
    {"r7/1Pk5/1n6/8/8/8/6PP/4K3 w - -", VARIANT_CRAZYHOUSE, "[N] [p]", false},
    {"r1bqk2r/ppp3pp/5n2/2b1p3/4P3/2N2N2/PPP2PPP/R1BQK2R w KQkq -", VARIANT_BUGHOUSE, "[NPP] [bp]", false},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", VARIANT_SUICIDE, nullptr, false},
    {"r3k2r/pppbqppp/2np2n1/4p3/4P3/2NP2N1/PPPBQPPP/R3K2R b KQkq -", VARIANT_SUICIDE, nullptr, true},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", VARIANT_LOSERS, nullptr, false},
};

// Along random games, every generated move is made and unmade: the position
// comes back bit for bit, the incremental hashes, material and hands agree
// with fresh computations, and the incremental check and legality tests agree
// with the full attack test, made after the move or before it.
TEST(MakeUnmake, RandomWalksRestoreEverything) {
    for (const WalkStart& start : WALK_STARTS) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            setup(start.fen, start.variant, start.hands, start.giveaway);
            const bool hands = variant == VARIANT_CRAZYHOUSE;
            // In crazyhouse a captured piece moves from the board sum to the hand sum, so the gap
            // between material and the two sums stays constant while moves are made. Bughouse is
            // left out because its captures do not enter holdings.
            int material_offset = material - board_material() - hand_material(piece_value);
            std::mt19937 rng(seed);
            // Each step has its own row, so the list behind a move already played is not
            // overwritten; static keeps the large array off the stack.
            static Move lists[80][MAX_MOVES];
            for (int step = 0; step < 80; ++step) {
                Move* list = lists[step];
                // Even seeds renumber the slots before each step, while odd seeds keep the slots
                // that captures and drops have left, so both kinds of piece list are walked. The
                // offset has to be taken again because the rebuild drops the hands from material.
                if (seed % 2 == 0) {
                    rebuild_piece_list();  // as after game moves; material counts the board alone again
                    material_offset = material - board_material() - hand_material(piece_value);
                }
                const int mover = side_to_move;
                const int checked = in_check();
                generate_moves(list);
                if (king_capture_found) break;
                const int n = move_count;
                std::vector<int> legal;
                for (int i = 0; i < n; ++i) {
                    const Snapshot before = Snapshot::take();
                    // The tests made before the move, where they apply.
                    const Move& m = list[i];
                    // A drop has from equal to 0, so that is tested before the board is read.
                    const bool king_move = m.from && piece_kind(board[m.from]) == piece_kind(WHITE_KING);
                    // -1 means the test does not apply: it is not asked when the mover is in
                    // check, for king moves (castling included) or for en passant.
                    const int legal_unmade = checked || king_move || m.ep ? -1 : move_is_legal_unmade(m);
                    const int check_unmade = m.castled || m.ep ? -1 : gives_check_unmade(m);
                    ASSERT_TRUE(Snapshot::take() == before);
                    make_move(list, i);
                    ASSERT_EQ(hash, fresh_hash());
                    ASSERT_EQ(hold_hash, fresh_hold_hash());
                    ASSERT_TRUE(piece_list_consistent());
                    if (hands) {
                        ASSERT_EQ(material, board_material() + hand_material(piece_value) + material_offset);
                    }
                    const std::string where = std::string(start.fen) + " step " + std::to_string(step);
                    // make_move has passed the turn, so side_to_move is now the opponent and the
                    // mover's color comes from the copy taken earlier. The king square is read
                    // after the move, which makes a king step count from its new square.
                    const int own_king = mover == WHITE ? white_king_square : black_king_square;
                    const bool full_legal = variant == VARIANT_SUICIDE || !is_attacked(own_king, side_to_move);
                    const int is_legal = move_was_legal(list, i, checked);
                    // The full test sees only the king's final square, so it cannot judge
                    // castling. With a black rook on f2, e1g1 leaves g1 unattacked, yet the move
                    // is illegal because the king crosses f1.
                    if (!list[i].castled) {
                        ASSERT_EQ(is_legal, full_legal) << start.fen;
                    }
                    if (legal_unmade >= 0) {
                        ASSERT_EQ(legal_unmade, is_legal) << where << " move " << i;
                    }
                    // Only legal moves are asked (a king stepping next to the
                    // other king would be a "check" that no piece gives).
                    if (is_legal && !list[i].ep) {
                        char text[MOVE_TEXT_SIZE];
                        format_move_coord(list[i], text);
                        ASSERT_EQ(gives_check(list, i), in_check()) << where << " " << text << " -> " << placement_text();
                        if (check_unmade >= 0) {
                            ASSERT_EQ(check_unmade, in_check()) << where << " " << text << " before the move";
                        }
                    }
                    if (is_legal) legal.push_back(i);
                    unmake_move(list, i);
                    ASSERT_TRUE(Snapshot::take() == before) << start.fen << " move " << i;
                }
                if (legal.empty()) break;
                // The seed is fixed and mt19937 yields the same numbers everywhere, so a failing
                // walk can be repeated as long as the generator's order stays the same.
                const int pick = legal[rng() % legal.size()];
                make_move(list, pick);
                // The chosen move is not taken back, so ply grows with each step; the walk stops
                // while there is still room for the trial moves of another step.
                if (ply >= MAX_PLY - 2) break;
            }
        }
    }
}

TEST(MakeUnmake, CrazyhouseCapturesFillTheHand) {
    // A promoted queen gives a pawn, an ordinary knight gives a knight.
    setup("3qk3/8/8/8/8/8/8/3QK3 b - -", VARIANT_CRAZYHOUSE);
    // The FEN gives an ordinary queen, so the promoted mark is set by hand. It belongs to the
    // slot, not the square, hence the lookup through square_slot.
    slot_promoted[square_slot[square("d1")]] = 1;
    const int before = material;
    PlayedMove takes_promoted("d8d1");
    EXPECT_EQ(holdings[1][BLACK_PAWN], 1);
    EXPECT_EQ(holdings[1][BLACK_QUEEN], 0);
    // The hand counts in material: the queen's value goes out and that of the pawn gained comes
    // in.
    EXPECT_EQ(material, before - piece_value[WHITE_QUEEN] + piece_value[BLACK_PAWN]);
    EXPECT_EQ(hand_value[1], hand_piece_value[BLACK_PAWN]);
    takes_promoted.undo();
    EXPECT_EQ(holdings[1][BLACK_PAWN], 0);
    EXPECT_EQ(slot_promoted[square_slot[square("d1")]], 1);
    setup("3qk3/8/8/8/8/8/8/3NK3 b - -", VARIANT_CRAZYHOUSE);
    const int before_knight = material;
    PlayedMove takes_knight("d8d1");
    EXPECT_EQ(holdings[1][BLACK_KNIGHT], 1);
    EXPECT_EQ(material, before_knight - piece_value[WHITE_KNIGHT] + piece_value[BLACK_KNIGHT]);
}

TEST(MakeUnmake, BughouseCaptureLeavesHoldingsAlone) {
    setup("3qk3/8/8/8/8/8/8/3NK3 b - -", VARIANT_BUGHOUSE, "[P] [r]");
    const uint32_t hand_keys = hold_hash;
    PlayedMove takes("d8d1");
    EXPECT_EQ(holdings[1][BLACK_KNIGHT], 0);
    EXPECT_EQ(holdings[1][BLACK_ROOK], 1);
    EXPECT_EQ(hold_hash, hand_keys);
    // The captured knight is credited to hand_value although holdings does not receive it. The
    // rook given at setup adds nothing here.
    EXPECT_EQ(hand_value[1], hand_piece_value[BLACK_KNIGHT]);
    PlayedMove drop("P@e4");
    EXPECT_EQ(holdings[0][WHITE_PAWN], 0);  // a drop does take the piece from the hand
}

TEST(MakeUnmake, EnPassantAndDoubleSteps) {
    setup("4k3/3p4/8/4P3/8/8/8/4K3 b - -");
    const int start_material = material;
    PlayedMove double_step("d7d5");
    // The en passant square is the one passed over, d6, while the pawn itself stands on d5. The
    // capture therefore has to empty a square other than its target, leaving three of the four
    // pieces.
    EXPECT_EQ(ep_square, square("d6"));
    PlayedMove ep("e5d6");
    EXPECT_EQ(ep_square, 0);
    EXPECT_EQ(board[square("d5")], EMPTY);
    EXPECT_EQ(material, start_material - piece_value[BLACK_PAWN]);
    EXPECT_EQ(piece_count, 3);
    ep.undo();
    EXPECT_EQ(ep_square, square("d6"));
    EXPECT_EQ(board[square("d5")], BLACK_PAWN);
}

TEST(MakeUnmake, LongCastlingMovesBothPieces) {
    setup("4k3/8/8/8/8/8/8/R3K3 w Q -");
    PlayedMove castle("e1c1");
    // Castling counts as a move on all four squares, and undo must lower each count again, or a
    // right would stay lost after the move is taken back.
    for (const char* sq : {"e1", "c1", "a1", "d1"}) EXPECT_EQ(moved_count[square(sq)], 1) << sq;
    EXPECT_EQ(white_castled, CASTLE_WHITE_LONG);
    EXPECT_EQ(board[square("d1")], WHITE_ROOK);
    EXPECT_EQ(white_king_square, square("c1"));
    castle.undo();
    for (const char* sq : {"e1", "c1", "a1", "d1"}) EXPECT_EQ(moved_count[square(sq)], 0) << sq;
    EXPECT_EQ(white_castled, 0);
    EXPECT_EQ(board[square("a1")], WHITE_ROOK);
}

TEST(MakeUnmake, DropsTakeTheLowestFreeSlot) {
    setup("4k3/8/8/8/8/8/3p4/4K3 w - -", VARIANT_CRAZYHOUSE, "[N] []");
    PlayedMove capture("e1d2");
    const int freed = 2;  // d2 was the second piece in square order
    EXPECT_EQ(piece_square[freed], 0);
    PlayedMove reply("e8e7");
    PlayedMove drop("N@f3");
    // Setup numbers e1, d2 and e8 as slots 1, 2 and 3. The king keeps slot 1 when it takes on d2,
    // so the drop must reuse 2 rather than open slot 4.
    EXPECT_EQ(square_slot[square("f3")], freed);
}

}  // namespace
}  // namespace tarvo::test
