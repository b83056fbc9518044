// The decision point, move-text recognition and the result lines.
#include "interface/main_loop.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "control/game_record.h"
#include "core/data_files.h"
#include "core/interface_state.h"
#include "core/settings.h"
#include "interface/commands.h"
#include "interface/engine_move.h"
#include "support/board_fixture.h"
#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

// No position is set up first, so the cases fix only the shape of the text. A square pair counts
// in either letter case, with or without a promotion letter, and so does a drop written as piece
// letter, @ and square. A drop without its piece letter or a hyphen between the squares does not.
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

// In the first position the e4 pawn can take on d5, so the quiet e4e5 is refused. In the second
// the knight on e2 attacks the d4 pawn, but the rook on e7 pins it to the king, so that capture is
// illegal and the king may step to d1.
TEST(MoveText, LosersRefusesQuietMovesWhenACaptureIsLegal) {
    setup("4k3/8/8/3p4/4P3/8/8/4K3 w - -", VARIANT_LOSERS);
    clear_game_record();
    show_board = 0;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(play_typed_move("e4e5"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Illegal move: e4e5\n");
    // Refusing the move must also leave this global flag clear, or the restriction would outlast
    // the attempt.
    EXPECT_EQ(captures_only, 0);
    // A capture that is not legal does not force anything.
    setup("4k3/4r3/8/8/3p4/8/4N3/4K3 w - -", VARIANT_LOSERS);
    EXPECT_TRUE(play_typed_move("e1d1"));
}

// White is to move in the start position, so the engine is due when it plays white. Force mode and
// edit mode each override that, while auto play makes it due even for the other colour. Each flag
// is cleared before the next is tried, so that no answer depends on two of them.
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
    // The first four moves bring back the starting position for its second occurrence. The next
    // three leave white to move with kings on a1 and c2, where b1 and b2 are covered and only a1a2
    // remains, which makes the third.
    for (const char* text : {"c2c1", "a2a1", "c1c2", "a1a2", "c2c1", "a2a1", "c1c2"}) {
        const Move m[1] = {find_move(text)};
        record_game_move(m, 0);
    }
    game_result = RESULT_NONE;
    xboard_mode = 1;
    computer_side = WHITE;
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets), 0);
    // Text still buffered from before must go to the real output, not into the socket.
    std::fflush(stdout);
    // With no buffer, stdio cannot merge separate output calls into one packet and hide a split.
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // as the engine runs
    const int saved = dup(1);
    dup2(sockets[1], 1);
    think_step();  // the only move, a1a2, repeats the position a third time
    // Descriptor 1 and sockets[1] both refer to the writing end. Both must be released before the
    // loop below, since read reports the end only when no writer is left and would otherwise
    // block.
    dup2(saved, 1);
    close(saved);
    close(sockets[1]);
    xboard_mode = 0;
    std::string with_move;
    char packet[4096];
    for (ssize_t n; (n = read(sockets[0], packet, sizeof packet)) > 0;) {
        const std::string text(packet, static_cast<size_t>(n));
        // Packets without a move are passed over. The one with the move is kept whole, so the
        // comparison fails if the claim came in another packet.
        if (text.find("move ") != std::string::npos) with_move = text;
    }
    close(sockets[0]);
    EXPECT_EQ(with_move, "move a1a2\n1/2-1/2 {3 fold repetition}\n");
}

// The command line: the style and the data folder it sets, the texts of
// --help and --version, and the refusals (status 2, one line on standard
// error, nothing set). The interface's option sets the style too.
TEST(Arguments, FromTheCommandLineAndTheInterface) {
    // With the terminating null this text needs one byte more than DATA_PATH_SIZE, so it is the
    // shortest folder name that must be refused for its length.
    const std::string too_long(DATA_PATH_SIZE, 'a');
    struct Case {
        std::vector<const char*> args;
        int before, after;
        // In the rows below, -1 goes with accepted settings and no output, 0 with a printed text
        // and 2 with a complaint.
        int status;
        const char* data_folder_after;
        const char* said;       // start of standard output
        const char* complaint;  // standard error
    } const cases[] = {
        {{"tarvo"}, STYLE_STRONG, STYLE_STRONG, -1, "", "", ""},
        {{"tarvo", "--style", "strong"}, STYLE_CLASSIC, STYLE_STRONG, -1, "", "", ""},
        {{"tarvo", "--style", "classic", "--datadir", "/tmp"}, STYLE_STRONG, STYLE_CLASSIC, -1, "/tmp", "", ""},
        {{"tarvo", "--datadir", "/", "--style", "strong"}, STYLE_CLASSIC, STYLE_STRONG, -1, "/", "", ""},
        {{"tarvo", "--help"}, STYLE_CLASSIC, STYLE_CLASSIC, 0, "", "Usage: tarvo [--style classic|strong]", ""},
        {{"tarvo", "--version", "--bogus"}, STYLE_CLASSIC, STYLE_CLASSIC, 0, "", "Tarvo 4.3TK ZV\n", ""},
        {{"tarvo", "--style", "fast"}, STYLE_CLASSIC, STYLE_CLASSIC, 2, "", "",
         "tarvo: --style takes classic or strong (see tarvo --help)\n"},
        {{"tarvo", "--style"}, STYLE_STRONG, STYLE_STRONG, 2, "", "",
         "tarvo: --style takes classic or strong (see tarvo --help)\n"},
        {{"tarvo", "--bogus", "--help"}, STYLE_CLASSIC, STYLE_CLASSIC, 2, "", "",
         "tarvo: unknown argument --bogus (see tarvo --help)\n"},
        {{"tarvo", "strong"}, STYLE_CLASSIC, STYLE_CLASSIC, 2, "", "",
         "tarvo: unknown argument strong (see tarvo --help)\n"},
        {{"tarvo", "--datadir"}, STYLE_CLASSIC, STYLE_CLASSIC, 2, "", "",
         "tarvo: --datadir takes a folder (see tarvo --help)\n"},
        {{"tarvo", "--datadir", ""}, STYLE_CLASSIC, STYLE_CLASSIC, 2, "", "",
         "tarvo: --datadir takes a folder (see tarvo --help)\n"},
        {{"tarvo", "--datadir", "/no/such/folder"}, STYLE_CLASSIC, STYLE_CLASSIC, 2, "", "",
         "tarvo: --datadir /no/such/folder: no such folder\n"},
        {{"tarvo", "--datadir", too_long.c_str()}, STYLE_CLASSIC, STYLE_CLASSIC, 2, "", "",
         "tarvo: the --datadir folder is longer than 4095 characters\n"},
    };
    // The first deciding argument wins: --version before --bogus succeeds, while --bogus before
    // --help is refused.
    for (const Case& c : cases) {
        // Style and folder are globals, so each row sets them afresh. Otherwise a value left by
        // the row before could pass for one set or kept here.
        play_style = c.before;
        data_folder[0] = '\0';
        std::vector<char*> argv;
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = read_arguments(static_cast<int>(argv.size()), argv.data());
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.complaint) << c.args[1];
        EXPECT_EQ(status, c.status) << c.args.size();
        // Searching backwards from position 0 can match only there, which makes this a prefix
        // test.
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        // An empty prefix matches any output, so rows that expect silence need this check of their
        // own.
        if (!c.said[0]) {
            EXPECT_EQ(said, "");
        }
        EXPECT_EQ(play_style, c.after) << c.args.size();
        EXPECT_STREQ(data_folder, c.data_folder_after) << c.args.size();
    }
    data_folder[0] = '\0';
    xboard_mode = 2;
    // The style is not reset between these lines, so their order matters: strong, then classic,
    // then an unknown value and an unknown option that must both leave classic in place.
    for (const auto& [line, style] : {std::pair<const char*, int>{"option Style=strong", STYLE_STRONG},
                                      {"option Style=classic", STYLE_CLASSIC},
                                      {"option Style=fast", STYLE_CLASSIC},
                                      {"option Other=strong", STYLE_CLASSIC}}) {
        char text[64];
        std::snprintf(text, sizeof text, "%s", line);
        dispatch_command(text);
        EXPECT_EQ(play_style, style) << line;
    }
    xboard_mode = 0;
}

}  // namespace
}  // namespace tarvo::test
