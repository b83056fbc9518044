// Game moves and take-backs through the game record, the decision point,
// move-text recognition and the result lines.
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <random>

#include "interface/engine_move.h"
#include "interface/main_loop.h"
#include "interface/platform.h"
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

TEST(MoveText, WhatCountsAsAMoveAttempt) {
    struct Case {
        const char* line;
        bool move;
    } const cases[] = {
        {"e2e4", true},  {"E2E4", true},  {"e7e8q", true}, {"P@e4", true}, {"p@e4", true},
        {"e2", false},   {"e2e", false},  {"new", false},  {"@e4", false}, {"22e4", false},
        {"e2-e4", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(looks_like_move(c.line), c.move) << c.line;
}

TEST(MoveText, LosersRefusesQuietMovesWhenACaptureIsLegal) {
    setup("4k3/8/8/3p4/4P3/8/8/4K3 w - -", VARIANT_LOSERS);
    clear_game_record();
    show_board = 0;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(play_typed_move("e4e5"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Illegal move: e4e5\n");
    EXPECT_EQ(captures_only, 0);
    // A capture that is not legal does not force anything.
    setup("4k3/4r3/8/8/3p4/8/4N3/4K3 w - -", VARIANT_LOSERS);
    EXPECT_TRUE(play_typed_move("e1d1"));
}

TEST(DecisionPoint, WhenTheEngineIsToMove) {
    setup_start();
    edit_mode = force_mode = auto_play = 0;
    computer_side = BLACK;
    EXPECT_FALSE(engine_to_move());
    computer_side = WHITE;
    EXPECT_TRUE(engine_to_move());
    force_mode = 1;
    EXPECT_FALSE(engine_to_move());
    force_mode = 0;
    edit_mode = 1;
    EXPECT_FALSE(engine_to_move());
    edit_mode = 0;
    computer_side = BLACK;
    auto_play = 1;
    EXPECT_TRUE(engine_to_move());
    auto_play = 0;
}

TEST(ResultLines, EveryCode) {
    struct Case {
        int result;
        const char* line;
    } const cases[] = {
        {RESULT_BLACK_MATES, "0-1 {Black Mates}\n"},
        {RESULT_WHITE_MATES, "1-0 {White Mates}\n"},
        {RESULT_FIFTY_MOVES, "1/2-1/2 {Fifty move rule}\n"},
        {RESULT_REPETITION, "1/2-1/2 {3 fold repetition}\n"},
        {RESULT_DRAW, "1/2-1/2 {Draw}\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        print_result_line(c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }
}

TEST(ResultLines, TheMoveAndItsClaimLeaveInOneWrite) {
    // An interface that reads the move alone may take the opponent's reply
    // before the claim, and judge the claim in the wrong position. Every
    // write to a packet socket is one packet, so the packets show the writes.
    prepare_eval();
    ensure_search_tables();
    setup("8/8/8/8/8/8/K1k5/8 b - -");
    clear_game_record();
    for (const char* text : {"c2c1", "a2a1", "c1c2", "a1a2", "c2c1", "a2a1", "c1c2"}) {
        const Move m[1] = {find_move(text)};
        record_game_move(m, 0);
    }
    game_result = RESULT_NONE;
    xboard_mode = 1;
    computer_side = WHITE;
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets), 0);
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // as the engine runs
    const int saved = dup(1);
    dup2(sockets[1], 1);
    think_step();  // the only move, a1a2, repeats the position a third time
    dup2(saved, 1);
    close(saved);
    close(sockets[1]);
    xboard_mode = 0;
    std::string with_move;
    char packet[4096];
    for (ssize_t n; (n = read(sockets[0], packet, sizeof packet)) > 0;) {
        const std::string text(packet, static_cast<size_t>(n));
        if (text.find("move ") != std::string::npos) with_move = text;
    }
    close(sockets[0]);
    EXPECT_EQ(with_move, "move a1a2\n1/2-1/2 {3 fold repetition}\n");
}

TEST(Platform, InterruptSignalIsIgnoredOnRequest) {
    ignore_interrupt_signal();
    std::raise(SIGINT);  // would end the test program if not ignored
    SUCCEED();
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace tarvo::test
