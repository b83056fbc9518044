// The game phase from the pieces on the board.
#include "control/game_phase.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

TEST(GamePhase, ByPiecesAndKings) {
    struct Case {
        const char* fen;
        int white_castled, black_castled;
        int phase;
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 0, PHASE_OPENING},
        // Twelve pieces but neither king on its square: middlegame.
        {"rnbq1bnr/ppppkppp/8/8/8/8/PPPPKPPP/RNBQ1BNR w - -", 0, 0, PHASE_MIDDLEGAME},
        // One king still home is enough for the opening ...
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w kq -", CASTLE_WHITE_SHORT, 0, PHASE_OPENING},
        // ... unless both sides have castled.
        {"rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - -", CASTLE_WHITE_SHORT, CASTLE_BLACK_SHORT,
         PHASE_MIDDLEGAME},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", CASTLE_WHITE_SHORT, CASTLE_BLACK_SHORT,
         PHASE_MIDDLEGAME},
        // Ten and seven pieces other than pawns: middlegame.
        {"r1bqk2r/pppppppp/8/8/8/8/PPPPPPPP/R1BQK2R w - -", 0, 0, PHASE_MIDDLEGAME},
        {"r3k3/pppppppp/8/8/8/8/PPPPPPPP/R2QK1NR w - -", 0, 0, PHASE_MIDDLEGAME},
        // Six and fewer: endgame, pawns not counting.
        {"r3k3/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R w - -", 0, 0, PHASE_ENDGAME},
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -", 0, 0, PHASE_ENDGAME},
        {"8/8/8/8/8/8/8/8 w - -", 0, 0, PHASE_ENDGAME},
    };
    for (const auto& c : cases) {
        setup(c.fen);
        white_castled = c.white_castled;
        black_castled = c.black_castled;
        game_phase = -1;
        classify_phase();
        EXPECT_EQ(game_phase, c.phase) << c.fen;
    }
}

}  // namespace
}  // namespace tarvo::test
