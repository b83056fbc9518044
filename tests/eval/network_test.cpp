// The evaluation network: the incremental accumulators and the vector code
// against the plain reference computed from the board, over searches of
// random moves in normal chess and crazyhouse; the colour symmetry of the
// inputs; the loader's refusals of damaged files; the built-in network.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/settings.h"
#include "eval/evaluate.h"
#include "eval/network.h"
#include "eval/strong_eval.h"
#include "search/search.h"
#include "support/board_fixture.h"
#include "support/mirror.h"

namespace tarvo::test {
namespace {

// Writes the value lowest byte first whatever the byte order of the host: 0x01020304 becomes 04 03
// 02 01.
void put32(std::vector<unsigned char>& b, uint32_t x) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(x >> (8 * i)));
}
// Takes an int so that negative weights pass through as two's complement: -60 is stored as C4 FF.
void put16(std::vector<unsigned char>& b, int x) {
    b.push_back(static_cast<unsigned char>(x & 0xFF));
    b.push_back(static_cast<unsigned char>((x >> 8) & 0xFF));
}
// Appends the 64-bit FNV-1a hash of all bytes written so far, lowest byte first. It must come
// last, and a buffer that is already sealed has to lose its final 8 bytes before it is sealed
// again, or the old checksum would be hashed as data.
void seal(std::vector<unsigned char>& b) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(h >> (8 * i)));
}

// A network file of random weights (within the loader's bounds), unsealed.
std::vector<unsigned char> random_network(uint32_t variant_code, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> feature(-60, 60), bias(-20, 160), output(-120, 120);
    // The header is 8 magic bytes and four 32-bit fields, 24 bytes in all, so the version starts
    // at byte 8 and the first weight at byte 24. The damage cases below patch those offsets
    // directly.
    std::vector<unsigned char> b = {'T', 'A', 'R', 'V', 'O', 'N', 'E', 'T'};
    put32(b, NETWORK_FORMAT_VERSION);
    put32(b, variant_code);
    put32(b, NETWORK_INPUTS);
    put32(b, NETWORK_HIDDEN);
    for (int i = 0; i < NETWORK_INPUTS * NETWORK_HIDDEN; ++i) put16(b, feature(rng));
    for (int i = 0; i < NETWORK_HIDDEN; ++i) put16(b, bias(rng));
    for (int i = 0; i < 2 * NETWORK_HIDDEN; ++i) put16(b, output(rng));
    // The one 32-bit weight ends the body; the cast wraps the negative value modulo 2^32, so its
    // bit pattern is kept.
    put32(b, static_cast<uint32_t>(-12345));
    return b;
}

// Loads the bytes as a network file: nullptr, or the loader's reason. The
// file is this process's own (ctest runs the tests side by side).
const char* load_bytes(const std::vector<unsigned char>& bytes) {
    const std::string path = ::testing::TempDir() + "tarvo_network_" + std::to_string(getpid()) + ".nnue";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "the test cannot write its file";
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const char* problem = load_network_file(path.c_str());
    std::remove(path.c_str());
    return problem;
}

// Inside this namespace the fixture's name hides the network type of the program, which is why a
// test has to spell that one ::tarvo::Network.
class Network : public ::testing::Test {
protected:
    // The strong style and the enable flag are both needed before network_active can hold. The
    // vector switch is saved because a test overwrites it.
    void SetUp() override {
        saved_style_ = play_style;
        saved_simd_ = network_simd;
        play_style = STYLE_STRONG;
        network_enabled = 1;
        load_built_in_networks();
    }
    void TearDown() override {
        play_style = saved_style_;
        network_simd = saved_simd_;
        // Back to what the binary carries, for the tests that follow.
        unload_network(VARIANT_NORMAL);
        unload_network(VARIANT_CRAZYHOUSE);
        load_built_in_networks();
        ply = 0;
    }
    // Returns void because ASSERT_EQ needs that. A failure here leaves only this helper, not the
    // test that called it.
    void install_random(uint32_t variant_code, unsigned seed) {
        std::vector<unsigned char> bytes = random_network(variant_code, seed);
        seal(bytes);
        ASSERT_EQ(load_bytes(bytes), nullptr);
    }

    // The fixed seed makes a failure repeatable, as each test gets a new fixture. Within one test
    // the sequence runs on, so the plain and the vector pass walk through different moves.
    std::mt19937 rng_{7};
    int checked_ = 0;

    // A search of random moves and null moves below the position, which
    // evaluates at some nodes only, so that accumulators are also built over
    // several records at once and after moves taken back.
    void walk(int depth) {
        // About two nodes in three are evaluated; the others leave their moves pending for a later
        // evaluation deeper down.
        if (rng_() % 3 != 0) {
            ASSERT_EQ(network_evaluate(), network_evaluate_reference()) << "at ply " << ply;
            ++checked_;
        }
        if (depth == 0) return;
        Move list[MAX_MOVES];
        const int n = generate_legal_moves(list);
        // Up to three draws with repetition, so the same move may be searched twice. With no legal
        // moves the loop is skipped, which also avoids a remainder by zero.
        for (int tries = 0; tries < 3 && n > 0; ++tries) {
            const int i = static_cast<int>(rng_() % static_cast<unsigned>(n));
            make_move(list, i);
            walk(depth - 1);
            unmake_move(list, i);
            // An assertion that fails deeper down returns from its own call only, so every level
            // has to check. The move is already taken back at this point, which leaves the board
            // as it was found.
            if (::testing::Test::HasFatalFailure()) return;
        }
        // Passing while in check would leave the king to be captured, so the null move is tried
        // only out of check, at about one node in four.
        if (rng_() % 4 == 0 && !in_check()) {
            const NullUndo u = make_null();
            walk(depth - 1);
            unmake_null(u);
        }
    }

private:
    int saved_style_ = STYLE_CLASSIC;
    int saved_simd_ = 0;
};

struct WalkCase {
    Variant variant;
    const char* fen;
    const char* hands;
};

TEST_F(Network, IncrementalAndVectorScoresEqualTheReference) {
    const WalkCase cases[] = {
        // castling both ways, en passant, promotions within reach
        {VARIANT_NORMAL, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", nullptr},
        {VARIANT_NORMAL, "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6", nullptr},
        // drops, captures into the hand, a promoted piece that goes back as a pawn
        {VARIANT_CRAZYHOUSE, "r1bqk2r/ppp3pp/5n2/2b1p3/4P3/2N2N2/PPP2PPP/R1BQK2R w KQkq -", "[NPP] [bp]"},
        {VARIANT_CRAZYHOUSE, "4k3/1P6/8/8/8/8/6p1/4K3 w - -", "[QRBN] [qrbn]"},
        // a hand deeper than the inputs count
        {VARIANT_CRAZYHOUSE, "4k3/8/8/8/8/8/8/4K3 w - -", "[PPPPPPPPPPPPPPPPPPNN] [pppp]"},
    };
    // Read before the loop overwrites network_simd: the vector pass is added only where the switch
    // was on after SetUp.
    std::vector<int> modes = {0};
    if (network_simd) modes.push_back(1);
    for (int mode : modes)
        for (const WalkCase& c : cases) {
            SCOPED_TRACE(std::string(c.fen) + (mode ? " (vector code)" : " (plain code)"));
            setup(c.fen, c.variant, c.hands);
            install_random(c.variant == VARIANT_NORMAL ? VARIANT_NORMAL : VARIANT_CRAZYHOUSE, 11);
            network_simd = mode;
            ply = 1;
            network_new_search();
            checked_ = 0;
            walk(4);
            // Guards against a walk that compares next to nothing. With three moves at every node,
            // depth 4 has 1+3+9+27+81 = 121 nodes, of which about 80 are evaluated, before
            // counting null moves.
            EXPECT_GT(checked_, 50);
            ply = 0;
        }
}

TEST_F(Network, ColourMirroredPositionsScoreAlike) {
    install_random(VARIANT_NORMAL, 3);
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - -"}) {
        setup(fen);
        const int score = network_evaluate();
        setup(mirrored_fen(fen).c_str());
        // Scores are from the side to move's view and the mirror swaps that side too, so they
        // match without a change of sign.
        EXPECT_EQ(network_evaluate(), score) << fen;
        EXPECT_EQ(evaluate(), score) << "the strong style's evaluation is the network's";
    }
}

TEST_F(Network, DamagedFilesAreRefusedForTheHandWrittenEvaluation) {
    install_random(VARIANT_NORMAL, 5);
    // Kept as a string, so the later comparison is of the text and not of a pointer.
    const std::string in_use = network_name(VARIANT_NORMAL);
    setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    // Called directly, past the dispatch by style, to give the score that evaluate() must fall
    // back to.
    const int hand_written = strong_eval_normal();

    // The changes are lambdas without captures, which convert to plain function pointers. The
    // reason is a fragment to be found in the loader's message.
    struct Damage {
        const char* what;
        void (*apply)(std::vector<unsigned char>&);
        const char* reason;
    };
    const Damage damages[] = {
        {"cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() / 2); }, "wrong size"},
        {"empty", [](std::vector<unsigned char>& b) { b.clear(); }, "not a network file"},
        {"other magic", [](std::vector<unsigned char>& b) { b[0] = 'X'; }, "not a network file"},
        {"a byte changed", [](std::vector<unsigned char>& b) { b[1000] ^= 1; }, "checksum"},
        {"a weight too large, sealed",
         [](std::vector<unsigned char>& b) {
             // Drops the old checksum so that the file can be sealed again after the change.
             // Otherwise the checksum would no longer match, and the case would not show that the
             // range is tested.
             b.resize(b.size() - 8);
             // The first weight becomes FF 7F, lowest byte first, which is 32767.
             b[24] = 0xFF, b[25] = 0x7F;
             seal(b);
         },
         "out of range"},
        {"another version, sealed",
         [](std::vector<unsigned char>& b) {
             b.resize(b.size() - 8);
             // Low byte of the version field, right after the magic.
             b[8] = 9;
             seal(b);
         },
         "version"},
    };
    for (const Damage& d : damages) {
        std::vector<unsigned char> bytes = random_network(VARIANT_NORMAL, 6);
        seal(bytes);
        d.apply(bytes);
        ::tarvo::Network parsed;
        int v = -1;
        const char* reason = parse_network(bytes.data(), bytes.size(), parsed, &v);
        // Has to be fatal: the next line builds a string from the pointer, which must not be null.
        ASSERT_NE(reason, nullptr) << d.what;
        EXPECT_NE(std::string(reason).find(d.reason), std::string::npos) << d.what << ": " << reason;
        // Switched on again before each load, so that the inactive network seen below is the
        // result of this refusal and not left over from the previous one.
        network_enabled = 1;
        const char* problem = load_bytes(bytes);
        ASSERT_NE(problem, nullptr) << d.what;
        EXPECT_STREQ(problem, reason) << d.what;
        EXPECT_FALSE(network_active()) << d.what;
        EXPECT_EQ(evaluate(), hand_written) << d.what;
        EXPECT_EQ(network_name(VARIANT_NORMAL), in_use) << "a refused file replaces nothing";
    }
    network_enabled = 1;
    EXPECT_STREQ(load_network_file("/nonexistent/folder/net.nnue"), "the file cannot be read");
    EXPECT_FALSE(network_active());
}

TEST_F(Network, TheBuiltInNetworkScoresTheStartPositionNearEven) {
    // An empty name means that no network is loaded for the variant.
    if (!network_name(VARIANT_NORMAL)[0]) GTEST_SKIP() << "no network is built in";
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_LT(std::abs(network_evaluate()), 60);
    // White lacks the queen and is to move, so the score must be clearly negative.
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq -");
    EXPECT_LT(network_evaluate(), -500) << "a queen down";
}

TEST_F(Network, WithoutANetworkTheHandWrittenEvaluationScores) {
    // Removes what SetUp loaded. From here one condition at a time is changed: first the network,
    // then the flag, then the style.
    unload_network(VARIANT_NORMAL);
    setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    EXPECT_FALSE(network_active());
    install_random(VARIANT_NORMAL, 8);
    EXPECT_TRUE(network_active());
    network_enabled = 0;
    EXPECT_FALSE(network_active());
    // Back on, so that only the style can explain the last result.
    network_enabled = 1;
    play_style = STYLE_CLASSIC;
    EXPECT_FALSE(network_active()) << "the classic style never uses a network";
}

}  // namespace
}  // namespace tarvo::test
