// Game moves and take-backs through the game record.
#include "control/game_record.h"

#include <random>

#include "support/board_fixture.h"
#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

// Random games in which pawns promote and promoted pieces are taken: every
// take-back must give back exactly the position that stood before the move,
// promoted flags and hands included.
TEST(GameRecord, TakeBacksRestoreEveryPosition) {
    struct Start {
        const char* fen;
        Variant variant;
    } const starts[] = {
        {"r3k2r/1P3pPp/2n2n2/8/8/2N2N2/1p3PpP/R3K2R w KQkq -", VARIANT_CRAZYHOUSE},
        {"r3k2r/1P3pPp/2n2n2/8/8/2N2N2/1p3PpP/R3K2R w KQkq -", VARIANT_NORMAL},
        {"rnbqkbnr/pPpppppp/8/8/8/8/PpPPPPPP/RNBQKBNR w - -", VARIANT_SUICIDE},
    };
    for (const Start& start : starts) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            setup(start.fen, start.variant);
            clear_game_record();
            std::mt19937 rng(seed);
            std::vector<Snapshot> before;
            for (int step = 0; step < 120; ++step) {
                Move list[MAX_MOVES];
                generate_moves(list);
                const int n = move_count;
                std::vector<int> legal;
                for (int i = 0; i < n; ++i) {
                    make_move(list, i);
                    if (move_was_legal(list, i, 1)) legal.push_back(i);
                    unmake_move(list, i);
                }
                if (legal.empty()) break;
                before.push_back(Snapshot::take());
                record_game_move(list, legal[rng() % legal.size()]);
            }
            ASSERT_EQ(game_ply, static_cast<int>(before.size()));
            while (game_ply > 0) {
                take_back_game_move();
                ASSERT_TRUE(Snapshot::take() == before[game_ply]) << start.fen << " seed " << seed
                                                                   << " back to move " << game_ply << ": "
                                                                   << Snapshot::take().differences(before[game_ply]);
            }
        }
    }
}

TEST(GameRecord, TakeBackOfAnEmptyRecordDoesNothing) {
    setup_start();
    clear_game_record();
    const Snapshot start = Snapshot::take();
    take_back_game_move();
    EXPECT_TRUE(Snapshot::take() == start);
    EXPECT_EQ(game_ply, 0);
}

// A holdings text replaces the hands: a crazyhouse capture can be taken back
// only while the capturer still holds the piece it gained.
TEST(GameRecord, TakeBackOfACaptureNeedsTheGainedPieceInHand) {
    struct Case {
        const char* hands_after;
        bool taken_back;
    } const cases[] = {{"[P] []", true}, {"[PN] [q]", true}, {"[] []", false}, {"[N] [p]", false}};
    for (const Case& c : cases) {
        setup("4k3/8/8/3p4/4P3/8/8/4K3 w - -", VARIANT_CRAZYHOUSE);
        clear_game_record();
        const Snapshot start = Snapshot::take();
        Move list[MAX_MOVES];
        generate_moves(list);
        int capture = -1;
        for (int i = 0; i < move_count; ++i)
            if (list[i].captured != EMPTY) capture = i;
        ASSERT_GE(capture, 0);
        record_game_move(list, capture);
        parse_holdings(c.hands_after);
        const Snapshot after_text = Snapshot::take();
        take_back_game_move();
        EXPECT_EQ(game_ply, c.taken_back ? 0 : 1) << c.hands_after;
        if (!c.taken_back) {
            EXPECT_TRUE(Snapshot::take() == after_text)
                << c.hands_after << ": " << Snapshot::take().differences(after_text);
        } else {
            // (The hand values are not derived from a holdings text.)
            const Snapshot now = Snapshot::take();
            EXPECT_EQ(0, std::memcmp(now.board_, start.board_, sizeof now.board_)) << c.hands_after;
            EXPECT_EQ(holdings[0][WHITE_PAWN], 0) << c.hands_after;
        }
        for (const auto& hand : holdings)
            for (int count : hand) EXPECT_GE(count, 0) << c.hands_after;
    }
}

}  // namespace
}  // namespace tarvo::test
