// Hash keys, new game, FEN and holdings set-up, and the piece-list rebuild,
// including the malformed inputs that must neither crash nor corrupt.
#include <random>
#include <sstream>

#include "board/random.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

TEST(RandomKeys, TwistAndTemperingMatchTheStandardEngine) {
    mt_seed(31657u);
    const uint32_t* words = mt_state();
    EXPECT_EQ(words[0], 31657u | 1u);
    EXPECT_EQ(words[1], 69069u * words[0]);
    // Load the seeded state into the standard library's MT19937 and compare
    // several regenerations' worth of draws.
    std::ostringstream state;
    for (int k = 0; k < MT_STATE_WORDS; ++k) state << words[k] << ' ';
    state << MT_STATE_WORDS;
    std::mt19937 reference;
    std::istringstream(state.str()) >> reference;
    for (int k = 0; k < 3 * MT_STATE_WORDS; ++k) ASSERT_EQ(mt_draw(), reference()) << "draw " << k;
}

TEST(RandomKeys, KeysAreTheDrawsRowByRow) {
    init_hash_keys();
    EXPECT_EQ(hash, 0xDEADBEEFu);
    mt_seed(31657u);
    EXPECT_EQ(hash_keys[0][0], mt_draw());
    for (int k = 1; k < 144; ++k) mt_draw();
    EXPECT_EQ(hash_keys[1][0], mt_draw());
    init_hash_keys();
    EXPECT_NE(hash_keys[16][143], hash_keys[16][142]);
}

TEST(NewGame, StartPosition) {
    setup_start();
    EXPECT_EQ(piece_count, 32);
    EXPECT_EQ(white_king_square, 30);
    EXPECT_EQ(black_king_square, 114);
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(ep_square, 0);
    EXPECT_EQ(material, 0);
    uint32_t expected = 0xDEADBEEFu;
    for (int sq = 0; sq < BOARD_SIZE; ++sq)
        if (is_piece(board[sq])) expected ^= hash_keys[board[sq]][sq];
    EXPECT_EQ(hash, expected);
    EXPECT_EQ(hold_hash, 0xC0FFEE00u);
    // Slots follow square order a1, b1, .. h8 without holes.
    for (int s = 1; s <= 32; ++s) EXPECT_LT(piece_square[s - 1], piece_square[s]);
}

TEST(Fen, AfterOneE4MatchesTheMovePlayed) {
    setup_start();
    PlayedMove e4("e2e4");
    const uint32_t played = hash;
    setup("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(ep_square, 54);
    for (int sq : {A1, E1, H1, A8, E8, H8}) EXPECT_EQ(moved_count[sq], 0);
    EXPECT_EQ(hash, played);
}

TEST(Fen, CastlingField) {
    setup("r3k2r/8/8/8/8/8/8/R3K2R w Kq -");
    EXPECT_EQ(moved_count[A1], 1);
    EXPECT_EQ(moved_count[H8], 1);
    EXPECT_EQ(moved_count[E1], 0);
    EXPECT_EQ(moved_count[H1], 0);
    EXPECT_EQ(moved_count[A8], 0);
    EXPECT_EQ(moved_count[E8], 0);
    setup("r3k2r/8/8/8/8/8/8/R3K2R w - -");
    for (const auto& text : legal_texts()) EXPECT_TRUE(text != "e1g1" && text != "e1c1") << text;
}

// A castling field of rook files names the rights of the rooks on their
// start squares, as K, Q, k and q do.
TEST(Fen, CastlingFieldOfRookFiles) {
    struct Case {
        const char* fen;
        const char* same_as;
    } const cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Ha - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1"},
        // No rook on the file's start square: no right.
        {"1r2k2r/8/8/8/8/8/8/R3K1R1 w HAha - 0 1", "1r2k2r/8/8/8/8/8/8/R3K1R1 w Qk - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Bb - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"},
    };
    for (const auto& c : cases) {
        setup(c.same_as);
        const std::vector<std::string> expected = legal_texts();
        setup(c.fen);
        EXPECT_EQ(legal_texts(), expected) << c.fen;
    }
}

// The fields after the placement are well formed or the text is refused;
// fields left out from the end are fine. An EPD line has operations after
// its en-passant field.
TEST(Fen, MalformedFieldsAreNamed) {
    struct Case {
        const char* text;
        bool epd;
        const char* problem;  // nullptr: accepted
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, nullptr},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", false, nullptr},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", false, nullptr},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 12", false, nullptr},
        {"r3k2r/8/8/8/8/8/8/R3K2R b HAha - 0 1", false, nullptr},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", false, nullptr},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", false, nullptr},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Pq] w KQkq - 0 1\n", false, nullptr},
        {"rnbqkbnr/pppppppp/44/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, "two numbers of squares in a row"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Zz - 0 1", false,
         "a castling field of other letters than KQkq or the files of the rooks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqKQkq - 0 1", false, "a castling right named twice"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KH - 0 1", false, "a castling right named twice"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w K- - 0 1", false,
         "a castling field of other letters than KQkq or the files of the rooks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -K - 0 1", false, "a castling field of - and more"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i9 0 1", false,
         "an en-passant field that is no square of the sixth rank"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e5 0 1", false,
         "an en-passant field that is no square of the sixth rank"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e6 0 1", false,
         "an en-passant field that is no square of the third rank"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6x 0 1", false,
         "an en-passant field that is no square of the sixth rank"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x y", false, "a half-move clock that is no number"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -5 -1", false, "a half-move clock that is no number"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 -1", false, "a move number that is no number"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves", false, "text after the move number"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; id \"x\";", false,
         "a half-move clock that is no number"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; id \"x\";", true, nullptr},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e5 bm e4;", true,
         "an en-passant field that is no square of the sixth rank"},
    };
    for (const auto& c : cases) {
        const char* problem = fen_text_problem(c.text, c.epd);
        EXPECT_STREQ(problem, c.problem) << c.text;
    }
}

TEST(Fen, SameBoardOtherSideSameHash) {
    setup("4k3/8/8/8/8/8/8/4K2R w K -");
    const uint32_t white = hash;
    setup("4k3/8/8/8/8/8/8/4K2R b - -");
    EXPECT_EQ(hash, white);
}

// An en-passant square that no double step can have left is dropped: taking
// "en passant" there would remove a pawn that is not there.
TEST(Fen, ImpossibleEnPassantSquareIsDropped) {
    struct Case {
        const char* fen;
        int ep;
    } const cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", 89},                 // d6
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6", 0},             // no black pawn on d5
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6", 0},             // wrong side to move
        {"4k3/8/8/8/8/8/3PPP2/4K3 w - e3", 0},            // white's own pawn behind
        {"4k3/8/8/3pP3/8/8/8/4K3 w - z9", 0},             // not a square
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d", 0},
    };
    for (const auto& c : cases) {
        setup(c.fen);
        EXPECT_EQ(ep_square, c.ep) << c.fen;
    }
}

// Malformed placements never write outside the 8 x 8 area and leave board and
// piece list in step.
TEST(Fen, MalformedPlacementStaysOnTheBoard) {
    const char* fens[] = {
        "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",  // nine squares on a rank
        "9/8/8/8/8/8/8/4K2k w - -",
        "8/8/8/8/8/8/8/8/8/8/K6k/QQQQQQQQ w - -",                  // more than eight ranks
        "r1k5/8/8/8/8/8/8/8 w - -",                                 // no white king
        "",
        "xyz/@@@/~~~ w",
    };
    for (const char* fen : fens) {
        setup(fen);
        for (int sq = 0; sq < BOARD_SIZE; ++sq) {
            if (!rank_of[sq]) {
                EXPECT_EQ(board[sq], OFF_BOARD) << fen << " frame square " << sq;
            }
            if (is_piece(board[sq])) {
                EXPECT_EQ(piece_square[square_slot[sq]], sq) << fen;
            }
        }
        EXPECT_GE(white_king_square, A1) << fen;
        EXPECT_LE(white_king_square, H8) << fen;
        (void)legal_texts();
    }
    setup("rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(board[H8], BLACK_ROOK);
    EXPECT_EQ(board[A8 + 8], OFF_BOARD);
    EXPECT_EQ(piece_count, 32);
    setup("8/8/8/8/8/8/8/8/8/8/K6k/QQQQQQQQ w - -");
    EXPECT_EQ(piece_count, 0);  // ranks beyond the eighth are ignored
}

TEST(Fen, FullBoardKeepsOnlyWhatTheListHolds) {
    setup("QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQKQQk w - -");
    EXPECT_EQ(piece_count, PIECE_SLOTS - 1);
    int on_board = 0;
    for (int sq = A1; sq <= H8; ++sq) on_board += is_piece(board[sq]);
    EXPECT_EQ(on_board, PIECE_SLOTS - 1);
    EXPECT_EQ(board[H8], EMPTY);  // the 64th piece did not fit
    uint32_t expected = 0xDEADBEEFu;
    for (int sq = 0; sq < BOARD_SIZE; ++sq)
        if (is_piece(board[sq])) expected ^= hash_keys[board[sq]][sq];
    EXPECT_EQ(hash, expected);
    (void)legal_texts();
}

TEST(Fen, PromotedMarkFlagsThePiece) {
    setup("3rk3/8/8/8/8/8/8/3Q~K3 b - -", VARIANT_CRAZYHOUSE);
    EXPECT_EQ(slot_promoted[square_slot[square("d1")]], 1);
    EXPECT_EQ(slot_promoted[square_slot[square("e1")]], 0);
    // The flags of an earlier position do not carry over.
    setup("3rk3/8/8/8/8/8/8/3QK3 b - -", VARIANT_CRAZYHOUSE);
    EXPECT_EQ(slot_promoted[square_slot[square("d1")]], 0);
}

TEST(Fen, ASetUpPositionStartsItsOwnCountAndHands) {
    // What the last position had (a count, a hand) is gone; the text's
    // half-move field starts the count, its brackets fill the hands where
    // pieces can be dropped.
    struct Case {
        const char* fen;
        Variant variant;
        int fifty;
        int white_queens, white_knights, black_pawns;
    } const cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - -", VARIANT_NORMAL, 0, 0, 0, 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 37 60", VARIANT_NORMAL, 37, 0, 0, 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 250 60", VARIANT_NORMAL, 100, 0, 0, 0},  // no more than 100 counts
        {"4k3/8/8/8/8/8/8/4K3[QNp] b - - 3 9", VARIANT_CRAZYHOUSE, 3, 1, 1, 1},
        {"4k3/8/8/8/8/8/8/4K3[-] w - -", VARIANT_CRAZYHOUSE, 0, 0, 0, 0},
        {"4k3/8/8/8/8/8/8/4K3[QNp] w - -", VARIANT_NORMAL, 0, 0, 0, 0},  // no hands without drops
    };
    for (const auto& c : cases) {
        setup_start(c.variant);
        fifty_counter = 77;
        parse_holdings("[QQRR] [nn]");
        load_fen(c.fen);
        EXPECT_EQ(fifty_counter, c.fifty) << c.fen;
        EXPECT_EQ(holdings[0][WHITE_QUEEN], c.white_queens) << c.fen;
        EXPECT_EQ(holdings[0][WHITE_KNIGHT], c.white_knights) << c.fen;
        EXPECT_EQ(holdings[1][BLACK_PAWN], c.black_pawns) << c.fen;
        EXPECT_EQ(holdings[0][WHITE_ROOK] + holdings[1][BLACK_KNIGHT], 0) << c.fen;
        EXPECT_EQ(hold_hash, fresh_hold_hash()) << c.fen;
    }
}

TEST(Holdings, AssumedPiecesGoToTheSideTheEngineDoesNotPlay) {
    // The holdings come while the engine plays black, so white is assumed
    // to hold one of each kind; then the engine takes white.
    setup("8/p7/8/8/8/1p6/2k4P/K7 w - - 0 1", VARIANT_BUGHOUSE);
    const int saved_side = computer_side;
    computer_side = BLACK;
    forced_mate_seen = 0;
    parse_holdings("[] [q]");
    for (int p : {WHITE_PAWN, WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN}) EXPECT_EQ(holdings[0][p], 1);
    place_assumed_pieces(WHITE);
    for (int p : {WHITE_PAWN, WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN}) EXPECT_EQ(holdings[0][p], 0);
    for (int p : {BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN}) EXPECT_EQ(holdings[1][p], 1);
    EXPECT_EQ(hold_hash, fresh_hold_hash());
    // Without the assumption only the real queen is left.
    forced_mate_seen = 1;
    place_assumed_pieces(WHITE);
    EXPECT_EQ(holdings[1][BLACK_QUEEN], 1);
    for (int p : {BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK}) EXPECT_EQ(holdings[1][p], 0);
    EXPECT_EQ(hold_hash, fresh_hold_hash());
    forced_mate_seen = 0;
    computer_side = saved_side;
}

TEST(Holdings, BothGroupsAndTheirKeys) {
    setup_start(VARIANT_CRAZYHOUSE);
    parse_holdings("holding [QRBNP] []");
    uint32_t expected = 0xC0FFEE00u;
    for (int p : {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN}) {
        EXPECT_EQ(holdings[0][p], 1);
        expected ^= hash_keys[p][1];
    }
    EXPECT_EQ(hold_hash, expected);
    EXPECT_EQ(hand_value[0], 0);
    parse_holdings("[pNn] [qb]");
    EXPECT_EQ(holdings[0][WHITE_PAWN], 1);
    EXPECT_EQ(holdings[0][WHITE_KNIGHT], 2);
    EXPECT_EQ(holdings[1][BLACK_QUEEN], 1);
    EXPECT_EQ(holdings[1][BLACK_BISHOP], 1);
    EXPECT_EQ(hold_hash, fresh_hold_hash());
    parse_holdings("[PK] [q]");  // a king ends the parse
    EXPECT_EQ(holdings[0][WHITE_PAWN], 1);
    EXPECT_EQ(holdings[1][BLACK_QUEEN], 0);
    parse_holdings("no brackets");
    for (int p = 1; p <= 12; ++p) EXPECT_EQ(holdings[0][p] + holdings[1][p], 0);
}

TEST(Holdings, HugeHandIsCapped) {
    setup_start(VARIANT_CRAZYHOUSE);
    std::string text = "[" + std::string(500, 'Q') + std::string(300, 'p') + "] [" +
                       std::string(400, 'n') + "]";
    parse_holdings(text.c_str());
    EXPECT_EQ(holdings[0][WHITE_QUEEN], MAX_HAND_COUNT);
    EXPECT_EQ(holdings[0][WHITE_PAWN], MAX_HAND_COUNT);
    EXPECT_EQ(holdings[1][BLACK_KNIGHT], MAX_HAND_COUNT);
    EXPECT_EQ(hold_hash, fresh_hold_hash());
}

// A capture into a full hand takes it past the set-up's cap: the hashes
// computed afresh (a variant change, the end of an edit) count every piece,
// as the incremental updates do.
TEST(Holdings, CaptureIntoAFullHandKeepsTheHashes) {
    setup("4k3/8/8/8/8/8/3q4/4K3 w - -", VARIANT_CRAZYHOUSE, ("[" + std::string(MAX_HAND_COUNT, 'Q') + "] []").c_str());
    const Move capture[1] = {find_move("e1d2")};
    make_move(capture, 0);
    ASSERT_EQ(holdings[0][WHITE_QUEEN], MAX_HAND_COUNT + 1);
    const uint32_t incremental = hold_hash;
    compute_hashes();
    EXPECT_EQ(hold_hash, incremental);
    EXPECT_EQ(hold_hash, fresh_hold_hash());
    unmake_move(capture, 0);
}

TEST(PieceList, RebuildClosesHolesAndKeepsPromotedFlags) {
    setup("4k3/1P6/8/3p4/4P3/8/8/4K3 w - -", VARIANT_CRAZYHOUSE);
    PlayedMove capture("e4d5");
    PlayedMove king("e8d7");
    PlayedMove promote("b7b8q");
    EXPECT_EQ(piece_count, 4);
    rebuild_piece_list();
    for (int s = 1; s <= piece_count; ++s) {
        ASSERT_NE(piece_square[s], 0);
        if (s > 1) {
            EXPECT_LT(piece_square[s - 1], piece_square[s]);
        }
    }
    EXPECT_EQ(piece_square[5], 0);
    EXPECT_EQ(slot_promoted[square_slot[square("b8")]], 1);
    EXPECT_EQ(slot_promoted[square_slot[square("d5")]], 0);
}

TEST(EmptyBoard, ClearsCountersKeepsSideAndKings) {
    setup("4k3/8/8/8/8/8/8/4K3 b - -", VARIANT_CRAZYHOUSE, "[Q] []");
    set_empty_board();
    EXPECT_EQ(piece_count, 0);
    EXPECT_EQ(holdings[0][WHITE_QUEEN], 0);
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(white_king_square, E1);
    for (int sq = 0; sq < BOARD_SIZE; ++sq) EXPECT_EQ(board[sq], rank_of[sq] ? EMPTY : OFF_BOARD);
}

}  // namespace
}  // namespace tarvo::test
