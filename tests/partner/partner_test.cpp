// The partner's commands and their replies, the piece-value advice, the
// assumed pieces in the opponent's bughouse hand, the mate-threat monitor and
// the driver's partner messages.
#include "partner/partner.h"

#include <cctype>
#include <sstream>
#include <string>

#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "eval/evaluate.h"
#include "interface/engine_move.h"
#include "search/search.h"
#include "search/tt.h"
#include "support/eval_fixture.h"

namespace tarvo::test {
namespace {

class Partner : public ::testing::Test {
  protected:
    void SetUp() override {
        prepare_eval();
        ensure_search_tables();
        tt_clear();
        reset_hand_piece_values();
        check_mate_threats(1);
        has_partner = 1;
        must_sit = go_fast = partner_dead = partner_must_sit = 0;
        moves_until_sit = 0;
        told_trade_freely = 1;
        forced_mate_seen = 0;
        computer_side = WHITE;
        xboard_mode = 1;
        post_thinking = 0;
        pondering = analyzing = 0;
        fixed_move_time = 100000000;
        game_result = RESULT_NONE;
        setup_start(VARIANT_BUGHOUSE);
    }
    void TearDown() override {
        max_depth = 40;
        xboard_mode = 0;
        reset_hand_piece_values();
        has_partner = 0;
    }

    static std::string tell(const char* text) {
        testing::internal::CaptureStdout();
        partner_command(text);
        return testing::internal::GetCapturedStdout();
    }
    static std::string monitor() {
        testing::internal::CaptureStdout();
        check_mate_threats(0);
        return testing::internal::GetCapturedStdout();
    }
    // moves: game moves in coordinate text played first, or nullptr.
    static std::string decide(const char* fen, const char* hands, int depth, const char* moves = nullptr) {
        setup(fen, VARIANT_BUGHOUSE);
        forced_mate_seen = 0;  // as after the engine's previous move
        clear_game_record();
        std::istringstream line(moves ? moves : "");
        for (std::string text; line >> text;) {
            const Move m[1] = {find_move(text.c_str())};
            record_game_move(m, 0);
        }
        parse_holdings(hands);
        max_depth = depth;
        // At the console no input stops the search, so every iteration counts.
        const int saved_mode = xboard_mode;
        xboard_mode = 0;
        testing::internal::CaptureStdout();
        decide_move();
        ply = 0;
        xboard_mode = saved_mode;
        return testing::internal::GetCapturedStdout();
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(Partner, AdviceChangesPieceValuesInHand) {
    struct Case {
        int side;          // the engine's colour
        const char* text;  // the partner's message
        const char* reply;
        int piece, value;    // one entry to check
        int piece2, value2;  // and another (0: none)
    };
    const Case cases[] = {
        {WHITE, "++n", "tellics ptell Ok, Knight is VERY good (ptell me 'x' to play normal again)\n", WHITE_KNIGHT,
         1210, BLACK_KNIGHT, -210},
        {WHITE, "-q", "tellics ptell Ok, Queen is bad (ptell me 'x' when it is no longer bad)\n", BLACK_QUEEN, -600,
         WHITE_QUEEN, 450},
        {BLACK, "+++r", "tellics ptell Ok, Rook mates\n", BLACK_ROOK, -50250, BLACK_QUEEN, -50450},
        {BLACK, "---p",
         "tellics ptell Ok, Pawn mates you (ptell me 'x' when it no longer mates you)\n", WHITE_PAWN, 50100,
         WHITE_BISHOP, 50230},
        // Each letter starts from the defaults: the queen gets the bonus once.
        {WHITE, "+bq",
         "tellics ptell Ok, Bishop is good (ptell me 'x' to play normal again)\n"
         "tellics ptell Ok, Queen is good (ptell me 'x' to play normal again)\n",
         WHITE_QUEEN, 600, WHITE_BISHOP, 380},
        // Trade advice raises the whole set; the letters of "trades" then put
        // the rook, queen, pawn and bishop back at their defaults.
        {WHITE, "+trades",
         "tellics ptell Ok, trading is GOOD\n"
         "tellics ptell Ok, Rook is...uh...what did you say?\n\n"
         "tellics ptell Ok, Diagonal is...uh...what did you say?\n\n",
         WHITE_KNIGHT, 260, WHITE_QUEEN, 450},
        {WHITE, "-", "tellics ptell Ok, trading is BAD\n", BLACK_PAWN, -120, BLACK_QUEEN, -550},
    };
    for (const Case& c : cases) {
        reset_hand_piece_values();
        computer_side = c.side;
        EXPECT_EQ(tell(c.text), c.reply) << c.text;
        EXPECT_EQ(hand_piece_value[c.piece], c.value) << c.text;
        EXPECT_EQ(hand_piece_value[c.piece2], c.value2) << c.text;
    }
}

TEST_F(Partner, OrdersAndTheirState) {
    EXPECT_EQ(tell("sit"), "tellics ptell Ok, I sit next move. Tell me when to go.\n");
    EXPECT_EQ(must_sit, 1);
    EXPECT_EQ(moves_until_sit, 0);
    EXPECT_EQ(tell("move now"), "tellics ptell Ok, I'm moving.\n");
    EXPECT_EQ(must_sit, 0);
    EXPECT_EQ(moves_until_sit, 4);
    must_sit = 1;
    EXPECT_EQ(tell("time!"), "tellics ptell Ok, I'm going FAST!\n");
    EXPECT_EQ(go_fast, 1);
    EXPECT_EQ(must_sit, 0);
    EXPECT_EQ(tell("slow"), "tellics ptell Ok, moving normally.\n");
    EXPECT_EQ(go_fast, 0);
    EXPECT_EQ(tell("abort"), "tellics ptell Requesting abort...\ntellics abort\n");
    EXPECT_EQ(tell("flag him"), "tellics ptell Flagging...\ntellics flag\n");

    EXPECT_EQ(tell("i'll have to sit...(dead)"), "");
    EXPECT_EQ(partner_dead, 1);
    EXPECT_EQ(go_fast, 1);
    EXPECT_EQ(tell("i'll have to sit...(piece)"), "");
    EXPECT_EQ(partner_must_sit, 1);
    EXPECT_EQ(tell("ok"), "");
    EXPECT_EQ(tell("hello there"), "tellics ptell Greetings.\n");
}

TEST_F(Partner, RevertWords) {
    const std::string revert = "tellics ptell Ok, reverting to STANDARD piece values!\n";
    for (const char* text : {"x", "=", "n doesn't mate me anymore", "oh never mind"}) {
        tell("++n");
        must_sit = partner_dead = partner_must_sit = 1;
        EXPECT_EQ(tell(text), revert) << text;
        EXPECT_EQ(hand_piece_value[WHITE_KNIGHT], 210) << text;
        EXPECT_EQ(must_sit + partner_dead + partner_must_sit, 0) << text;
    }
    // The engine's own words quoted back are no order.
    EXPECT_EQ(tell("xyz, ptell me later"), "tellics ptell Sorry, but I don't understand that command.\n");
}

// What a second Tarvo makes of every text this engine tells its partner,
// lower-cased by its command loop: each keeps the meaning it was sent with,
// and none gets an answer that would be answered in turn.
TEST_F(Partner, TheEngineUnderstandsItsOwnTexts) {
    const std::string revert = "tellics ptell Ok, reverting to STANDARD piece values!\n";
    struct Case {
        const char* sent;
        std::string reply;
        int sits, dead, fast;  // partner_must_sit, partner_dead, go_fast afterwards
        int black_knight;      // the opponent's knight in hand (the engine plays white),
                               // -260 after the "---trades" that each case follows
    };
    const Case cases[] = {
        // The driver's own messages.
        {"I'll have to sit...(lose piece that mates you)", "", 1, 0, 1, -260},
        {"I am forcedly mated (dead). Tell me 'go' to start moving into it.", "", 0, 1, 1, -260},
        {"Mate in 2, give him no more pieces.", "tellics ptell Ok, trading is BAD\n", 0, 0, 0, -310},
        {"You can trade freely.", revert, 0, 0, 0, -210},
        {"---trades",
         "tellics ptell Ok, trading is BAD\ntellics ptell Ok, Rook is...uh...what did you say?\n\n"
         "tellics ptell Ok, Diagonal is...uh...what did you say?\n\n",
         0, 0, 0, -310},
        // (The monitor's "---p", its release and "x" and "go" are orders the
        // tests above already give.) Notices and acknowledgements ask for
        // nothing.
        {"Hello! I am Tarvo and hope you enjoy playing with me.", "tellics ptell Greetings.\n", 0, 0, 0, -260},
        {"For help on some commands that I understand, ptell me 'help'", "", 0, 0, 0, -260},
        {"Commands that I understand are : sit, go, fast, slow, abort, flag, "
         "+/++/+++/-/--/---{p,n,b,r,q,d,h,trades}, x, dead, formula, help.",
         "", 0, 0, 0, -260},
        {"Greetings.", "", 0, 0, 0, -260},
        {"Flagging...", "", 0, 0, 0, -260},
        {"Requesting abort...", "", 0, 0, 0, -260},
        {"Setting formula, if you are still interrupted, complain to my operator.", "", 0, 0, 0, -260},
        {"Sorry, but I don't understand that command.", "", 0, 0, 0, -260},
    };
    for (const Case& c : cases) {
        reset_hand_piece_values();
        tell("---trades");
        partner_must_sit = partner_dead = go_fast = must_sit = 0;
        std::string text = c.sent;
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(tell(text.c_str()), c.reply) << c.sent;
        EXPECT_EQ(partner_must_sit, c.sits) << c.sent;
        EXPECT_EQ(partner_dead, c.dead) << c.sent;
        EXPECT_EQ(go_fast, c.fast) << c.sent;
        EXPECT_EQ(must_sit, 0) << c.sent;
        EXPECT_EQ(hand_piece_value[BLACK_KNIGHT], c.black_knight) << c.sent;
    }

    // A partner who can trade again is neither mated nor sitting, but the
    // engine does not stop sitting for it.
    partner_dead = partner_must_sit = must_sit = 1;
    tell("you can trade freely.");
    EXPECT_EQ(partner_dead + partner_must_sit, 0);
    EXPECT_EQ(must_sit, 1);
}

TEST_F(Partner, OrdersOnlyFromAnAssignedPartnerAndOnlyInBughouse) {
    has_partner = 0;
    EXPECT_EQ(tell("sit"), "");
    EXPECT_EQ(must_sit, 0);
    testing::internal::CaptureStdout();
    partner_assigned(" bob");
    partner_assigned(" carol");  // a second name while partnered changes nothing
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "tellics ptell Hello! I am Tarvo and hope you enjoy playing with me.\n"
              "tellics ptell For help on some commands that I understand, ptell me 'help'\n"
              "tellics set f5 bughouse\ntellics unseek\n");
    EXPECT_STREQ(partner_name, "bob");
    EXPECT_NE(tell("sit"), "");
    EXPECT_EQ(must_sit, 1);

    select_variant(VARIANT_CRAZYHOUSE);
    EXPECT_EQ(tell("go"), "tellics ptell Sorry, but I'm not playing a bughouse game.\n");
    EXPECT_EQ(must_sit, 1);
    EXPECT_EQ(tell("sorry"), "");

    testing::internal::CaptureStdout();
    partner_assigned(" ");  // a blank without a name ends the partnership too
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "tellics set f5 1=1\n");
    EXPECT_EQ(has_partner, 0);
    EXPECT_STREQ(partner_name, "");
}

TEST_F(Partner, TextsOfAnyLengthStayInTheirBuffers) {
    has_partner = 0;
    testing::internal::CaptureStdout();
    partner_assigned((" " + std::string(600, 'a') + " and more").c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(partner_name), std::string(PARTNER_NAME_SIZE - 1, 'a'));
    EXPECT_EQ(tell(("++" + std::string(5000, 'n')).c_str()),
              "tellics ptell Ok, Knight is VERY good (ptell me 'x' to play normal again)\n");
    EXPECT_EQ(tell(std::string(5000, '\xff').c_str()), "tellics ptell Sorry, but I don't understand that command.\n");
}

TEST_F(Partner, OpponentIsAssumedToHoldEveryKind) {
    setup("4k3/8/8/8/8/8/8/4K3 w - - 0 1", VARIANT_BUGHOUSE);
    parse_holdings("[Q] [n]");
    EXPECT_STREQ(saved_holding_text, "[Q] [n]");
    for (int piece : {BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN})
        EXPECT_EQ(holdings[1][piece], 1) << piece;
    EXPECT_EQ(holdings[0][WHITE_QUEEN], 1);
    EXPECT_EQ(holdings[0][WHITE_PAWN], 0);
    EXPECT_EQ(assumed_in_hand[1][BLACK_KNIGHT], 0);
    EXPECT_EQ(hold_hash, fresh_hold_hash());

    // Parsed again after a forced mate under the assumption: the text as it is.
    forced_mate_seen = 1;
    parse_holdings("[Q] [n]");
    EXPECT_EQ(holdings[1][BLACK_QUEEN], 0);
    EXPECT_EQ(holdings[1][BLACK_KNIGHT], 1);
    forced_mate_seen = 0;

    // Playing black, the engine assumes the pieces in white's hand; in
    // crazyhouse nothing is assumed.
    computer_side = BLACK;
    parse_holdings("[] []");
    EXPECT_EQ(holdings[0][WHITE_ROOK], 1);
    select_variant(VARIANT_CRAZYHOUSE);
    parse_holdings("[] []");
    EXPECT_EQ(holdings[0][WHITE_ROOK], 0);
}

// Black to move against the boxed-in white king of the engine: a pawn,
// bishop, rook or queen dropped would mate it.
constexpr const char* MATE_IN_HAND = "8/p7/8/8/8/1p6/2k4P/K7 b - - 0 1";
constexpr const char* NO_MATE = "k7/p7/8/8/8/8/7P/K7 b - - 0 1";

TEST_F(Partner, MateThreatsAreAnnouncedOnceAndReleasedLater) {
    const std::string warning = "tellics ptell ---p\ntellics ptell ---b\ntellics ptell ---r\ntellics ptell ---q\n";
    setup(MATE_IN_HAND, VARIANT_BUGHOUSE);
    // The pieces assumed in black's hand are set aside for the test and
    // put back afterwards.
    parse_holdings("[] []");
    const uint32_t hashed = hold_hash;
    EXPECT_EQ(monitor(), warning);
    EXPECT_EQ(holdings[1][BLACK_QUEEN], 1);
    EXPECT_EQ(hold_hash, hashed);
    EXPECT_EQ(monitor(), "");  // still mating: no second warning

    // One check without a mate leaves the entry at 2: a new mate is
    // announced again.
    setup(NO_MATE, VARIANT_BUGHOUSE);
    EXPECT_EQ(monitor(), "");
    EXPECT_EQ(mate_threat[3], 2);
    setup(MATE_IN_HAND, VARIANT_BUGHOUSE);
    EXPECT_EQ(monitor(), warning);

    // Three checks without a mate release the kinds; a partner who sat
    // because of them is told to go on.
    partner_must_sit = 1;
    go_fast = 1;
    setup(NO_MATE, VARIANT_BUGHOUSE);
    EXPECT_EQ(monitor(), "");
    EXPECT_EQ(monitor(), "");
    EXPECT_EQ(monitor(),
              "tellics ptell p doesn't mate me anymore\ntellics ptell x\ntellics ptell go\n"
              "tellics ptell b doesn't mate me anymore\ntellics ptell r doesn't mate me anymore\n"
              "tellics ptell q doesn't mate me anymore\n");
    EXPECT_EQ(partner_must_sit, 0);
    EXPECT_EQ(go_fast, 0);
    EXPECT_EQ(monitor(), "");
}

// Black to move with a rook that mates on the back rank of the engine's
// king, which a rook or queen dropped there would mate as well.
constexpr const char* BACK_RANK_MATE = "r6k/8/8/8/8/8/5PPP/6K1 b - - 0 1";
// The same without the rook on the board.
constexpr const char* BACK_RANK = "k7/8/8/8/8/8/5PPP/6K1 b - - 0 1";

TEST_F(Partner, MateThreatsNameOnlyTheKindsWhoseDropMates) {
    struct Case {
        const char* fen;
        const char* hands;  // the opponent's real pieces in hand
        const char* warning;
    };
    // A mate the opponent already has, with a queen in hand or a rook on the
    // board, is no reason to warn of a knight.
    const Case cases[] = {
        {MATE_IN_HAND, "[] [q]", "tellics ptell ---p\ntellics ptell ---b\ntellics ptell ---r\n"},
        {BACK_RANK_MATE, "[] []", "tellics ptell ---r\ntellics ptell ---q\n"},
    };
    for (const Case& c : cases) {
        check_mate_threats(1);
        setup(c.fen, VARIANT_BUGHOUSE);
        parse_holdings(c.hands);
        EXPECT_EQ(monitor(), c.warning) << c.fen << " " << c.hands;
    }
}

TEST_F(Partner, KindsThatStillMateAreToldAgainWhenThePartnerForgetsThem) {
    // A release makes the partner revert all its piece values: the rook and
    // the queen, which still mate, are announced again after the releases.
    setup(MATE_IN_HAND, VARIANT_BUGHOUSE);
    EXPECT_EQ(monitor(), "tellics ptell ---p\ntellics ptell ---b\ntellics ptell ---r\ntellics ptell ---q\n");
    setup(BACK_RANK, VARIANT_BUGHOUSE);
    EXPECT_EQ(monitor(), "");
    EXPECT_EQ(monitor(), "");
    EXPECT_EQ(monitor(),
              "tellics ptell p doesn't mate me anymore\ntellics ptell b doesn't mate me anymore\n"
              "tellics ptell ---r\ntellics ptell ---q\n");
    EXPECT_EQ(monitor(), "");

    // So does "You can trade freely.", which the partner takes the same way.
    told_trade_freely = 0;
    const std::string out = decide("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "[] []", 2);
    ASSERT_TRUE(has(out, "tellics ptell You can trade freely.\n")) << out;
    setup(BACK_RANK, VARIANT_BUGHOUSE);
    EXPECT_EQ(monitor(), "tellics ptell ---r\ntellics ptell ---q\n");
    EXPECT_EQ(monitor(), "");
}

// White (the engine) to move with only pawn moves, black about to drop a
// mating piece.
constexpr const char* MATED_WHITE = "8/p7/8/8/8/1p6/2k4P/K7 w - - 0 1";

TEST_F(Partner, DriverSearchesAgainWithoutTheAssumedPieces) {
    // Mated only by the assumed pieces: the partner hears "---trades", the
    // second search finds no mate and the engine says nothing more.
    std::string out = decide(MATED_WHITE, "[] []", 4);
    EXPECT_TRUE(has(out, "tellics ptell ---trades\n")) << out;
    EXPECT_FALSE(has(out, "dead")) << out;
    EXPECT_FALSE(has(out, "trade freely")) << out;
    EXPECT_EQ(told_trade_freely, 0);
    EXPECT_EQ(must_sit, 0);
    EXPECT_EQ(holdings[1][BLACK_ROOK], 0);

    // A rook really in black's hand: mated either way, the engine sits.
    told_trade_freely = 1;
    out = decide(MATED_WHITE, "[] [r]", 4);
    const size_t trades = out.find("tellics ptell ---trades\n");
    const size_t dead = out.find("tellics ptell I am forcedly mated (dead). Tell me 'go' to start moving into it.\n");
    ASSERT_NE(dead, std::string::npos) << out;
    EXPECT_LT(trades, dead) << out;
    EXPECT_EQ(must_sit, 1);

    // With the partner mated too, the engine resigns.
    must_sit = 0;
    partner_dead = 1;
    out = decide(MATED_WHITE, "[] [r]", 4);
    EXPECT_TRUE(has(out, "tellics kibitz Both players dead...resigning...\ntellics resign\n")) << out;

    // A later decision that is not mated tells the partner trades are fine.
    must_sit = partner_dead = 0;
    out = decide("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "[] []", 3);
    EXPECT_TRUE(has(out, "tellics ptell You can trade freely.\n")) << out;
    EXPECT_EQ(told_trade_freely, 1);
}

TEST_F(Partner, ADecidedGameStillTellsThePartnerTradesAreFine) {
    struct Case {
        const char* what;
        const char* fen;
        const char* moves;
        bool told;  // "You can trade freely." is owed and said
    };
    const Case cases[] = {
        {"mate in one", "k7/p7/KQ6/8/8/8/8/8 w - - 0 1", nullptr, true},
        {"stalemated", "k7/8/8/8/8/1q6/8/K7 w - - 0 1", nullptr, true},
        {"repetition", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", true},
        {"fifty moves", "k7/p7/8/8/8/8/P7/K7 b - - 100 80", "a8b8", true},
        // The engine mated: no word of trading, and no search again.
        {"mated", "8/8/8/8/8/1k6/1q6/K7 w - - 0 1", nullptr, false},
    };
    for (const Case& c : cases) {
        told_trade_freely = 0;
        must_sit = 0;
        game_result = RESULT_NONE;
        const std::string out = decide(c.fen, "[] []", 3, c.moves);
        EXPECT_EQ(has(out, "tellics ptell You can trade freely.\n"), c.told) << c.what << "\n" << out;
        EXPECT_EQ(told_trade_freely, c.told ? 1 : 0) << c.what;
        EXPECT_FALSE(has(out, "---trades")) << c.what << "\n" << out;
        EXPECT_EQ(must_sit, 0) << c.what;
    }
    game_result = RESULT_NONE;
}

TEST_F(Partner, APonderSearchTellsThePartnerNothing) {
    // On the opponent's time the search is from the opponent's side: its
    // mate in one is no news that trading is fine.
    told_trade_freely = 0;
    pondering = 1;
    const std::string out = decide(MATE_IN_HAND, "[] [r]", 4);
    pondering = 0;
    EXPECT_FALSE(has(out, "tellics ptell")) << out;
    EXPECT_EQ(told_trade_freely, 0);
}

TEST_F(Partner, ASittingDecisionPlaysOnlyMovesThePartnerGranted) {
    struct Case {
        int granted;  // moves_until_sit before the decision
        bool played;
    };
    // Below 0 after moves played freely: nothing granted, as at 0.
    for (const Case c : {Case{-1, false}, Case{0, false}, Case{2, true}}) {
        setup(MATED_WHITE, VARIANT_BUGHOUSE);
        forced_mate_seen = 0;
        parse_holdings("[] [r]");
        clear_game_record();
        max_depth = 4;
        must_sit = 0;
        moves_until_sit = c.granted;
        xboard_mode = 0;  // no input stops the search
        testing::internal::CaptureStdout();
        think_step();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(must_sit, 1) << c.granted;
        EXPECT_EQ(game_ply, c.played ? 1 : 0) << c.granted << "\n" << out;
    }
}

}  // namespace
}  // namespace tarvo::test
