// The evaluation front: dispatch, the cache and the hand piece values.
#include "control/game_phase.h"
#include "core/settings.h"
#include "eval/eval_crazyhouse.h"
#include "eval/eval_normal.h"
#include "eval/eval_suicide_losers.h"
#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

// A position where white is clearly better, so that the sign shows.
const char* WHITE_UP = "4k3/8/8/8/8/8/PPPP4/RNBQK3 w - -";

TEST(EvalCache, HitGivesTheStoredWhiteViewWithTheSideToMoveSign) {
    prepare_eval();
    setup(WHITE_UP);
    game_phase = PHASE_MIDDLEGAME;
    // With the table emptied and both counters at zero, the first evaluate() has to miss and store
    // its score, so the counts checked below are exact.
    ecache_clear();
    ecache_probes = ecache_hits = 0;
    const int white_view = evaluate();
    EXPECT_GT(white_view, 0);
    EXPECT_EQ(ecache_hits, 0u);
    // Assigning side_to_move directly leaves the hash as it was, so the next call finds the stored
    // entry and only the sign is applied anew.
    side_to_move = BLACK;
    EXPECT_EQ(evaluate(), -white_view);
    EXPECT_EQ(ecache_hits, 1u);
    EXPECT_EQ(ecache_probes, 2u);
    // The key leaves the phase out: another phase finds the same entry.
    game_phase = PHASE_ENDGAME;
    EXPECT_EQ(evaluate(), -white_view);
    EXPECT_EQ(ecache_hits, 2u);
    ecache_clear();
    evaluate();
    EXPECT_EQ(ecache_hits, 2u);  // a miss after clearing
}

TEST(EvalCache, DifferentHandsNeverShareAResult) {
    prepare_eval();
    // Without hand scaling and the king-zone term the two scores differ by
    // exactly the queen in hand.
    const int saved_scaling = zh_hand_scaling, saved_zone = zh_king_zone_term;
    zh_hand_scaling = 0;
    zh_king_zone_term = 0;
    setup("4k3/8/8/8/8/8/8/4K3 w - -", VARIANT_CRAZYHOUSE, "[Q] []");
    // The holdings text does not fill in hand_value, so the queen's 450 is entered by hand and
    // taken out again below together with the queen.
    hand_value[0] = 450;
    const int with_queen = fresh_score(evaluate);
    const uint32_t board_key = hash;
    // Only the hands change here. The board key stays equal, as asserted next, and the queen's
    // entry is still in the cache, so a lookup by board key alone would wrongly return it.
    parse_holdings("[] []");
    hand_value[0] = 0;
    ASSERT_EQ(hash, board_key);
    ecache_hits = 0;
    const int without = evaluate();
    EXPECT_EQ(ecache_hits, 0u);
    EXPECT_EQ(with_queen - without, 450);
    zh_hand_scaling = saved_scaling;
    zh_king_zone_term = saved_zone;
}

TEST(EvalCache, OneEntryStillScoresCorrectly) {
    prepare_eval();
    setup(WHITE_UP);
    game_phase = PHASE_MIDDLEGAME;
    const int a = fresh_score(evaluate);
    setup("4k3/pppp4/8/8/8/8/8/4K3 w - -");
    const int b = fresh_score(evaluate);
    // With a single entry the two positions evict each other on every call, so a score is right
    // only if the entry's key is compared before use. The references a and b were taken with the
    // default table.
    prepare_eval(1);
    for (int round = 0; round < 3; ++round) {
        setup(WHITE_UP);
        EXPECT_EQ(evaluate(), a);
        setup("4k3/pppp4/8/8/8/8/8/4K3 w - -");
        EXPECT_EQ(evaluate(), b);
    }
    prepare_eval();
}

// Phase 7 is outside the three known phases and must fall back to the middlegame evaluator.
TEST(Evaluate, DispatchByVariantAndPhase) {
    prepare_eval();
    struct Case {
        Variant variant;
        int phase;
        int (*evaluator)();
    } const cases[] = {
        {VARIANT_NORMAL, PHASE_OPENING, eval_opening},       {VARIANT_NORMAL, PHASE_MIDDLEGAME, eval_middlegame},
        {VARIANT_NORMAL, PHASE_ENDGAME, eval_endgame},       {VARIANT_NORMAL, 7, eval_middlegame},
        {VARIANT_SUICIDE, PHASE_OPENING, eval_suicide},      {VARIANT_LOSERS, PHASE_OPENING, eval_losers},
        {VARIANT_CRAZYHOUSE, PHASE_OPENING, eval_crazyhouse}, {VARIANT_BUGHOUSE, PHASE_ENDGAME, eval_crazyhouse},
    };
    for (const auto& c : cases) {
        setup("r3k3/ppp5/8/8/8/8/PPPPP3/RN2K3 w - -", c.variant);
        game_phase = c.phase;
        // Both scores must be computed fresh: the evaluators share the cache, so a plain second
        // call could return the first one's result and the comparison would prove nothing.
        EXPECT_EQ(fresh_score(evaluate), fresh_score(c.evaluator)) << c.variant << " " << c.phase;
    }
}

TEST(HandValues, ResetRestoresTheDefaults) {
    hand_piece_value[WHITE_KNIGHT] = 1210;
    hand_piece_value[BLACK_QUEEN] = -5;
    reset_hand_piece_values();
    // Indexed by piece code: 0 is no piece, then white and black alternate, with black's values
    // negated.
    const int expected[13] = {0, 100, -100, 210, -210, 0, 0, 250, -250, 450, -450, 230, -230};
    for (int p = 0; p < 13; ++p) EXPECT_EQ(hand_piece_value[p], expected[p]) << p;
}

}  // namespace
}  // namespace tarvo::test
