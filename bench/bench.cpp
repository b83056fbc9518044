// The search signatures: fixed positions of every variant searched to a fixed
// depth in each playing style; prints the sums of the raw node counters
// ("Bench: N" for the classic style, "Bench strong: M"). With --expect FILE
// it compares them with the numbers in FILE and fails on a difference, so
// that any change in search or evaluation shows at once. With --network-speed
// [DEPTH] it times the strong style's searches of six normal-chess positions
// to a depth with its network and without it, and prints the ratios.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "board/setup.h"
#include "config/table_allocation.h"
#include "control/clock.h"
#include "control/driver.h"
#include "control/game_record.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "eval/network.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

using namespace tarvo;

// One search of the signature. A null hands string means that no holdings are parsed for the
// position, and giveaway is copied into the global giveaway_rules.
struct BenchPosition {
    Variant variant;
    bool giveaway;
    const char* fen;
    const char* hands;
    int depth;
};

// Both signatures are sums over this table, so adding, removing or editing an entry, even just its
// depth, changes the numbers that --expect compares.
const BenchPosition POSITIONS[] = {
    {VARIANT_NORMAL, false, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", nullptr, 9},
    {VARIANT_NORMAL, false, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", nullptr, 7},
    {VARIANT_NORMAL, false, "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP1B2/2N1PN2/PP3PPP/R2QKB1R w KQ -", nullptr, 8},
    {VARIANT_NORMAL, false, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", nullptr, 12},
    {VARIANT_CRAZYHOUSE, false, "r1bqk2r/ppp3pp/5n2/2b1p3/4P3/2N2N2/PPP2PPP/R1BQK2R w KQkq -", "[NPP] [bp]", 6},
    {VARIANT_CRAZYHOUSE, false, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", nullptr, 7},
    {VARIANT_BUGHOUSE, false, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -", "[P] [n]", 6},
    {VARIANT_SUICIDE, false, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", nullptr, 9},
    {VARIANT_SUICIDE, true, "r3k2r/pppbqppp/2np2n1/4p3/4P3/2NP2N1/PPPBQPPP/R3K2R b KQkq -", nullptr, 8},
    {VARIANT_LOSERS, false, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", nullptr, 7},
};

// Searches the position from empty tables to its depth: the raw node counter.
uint64_t search_position(const BenchPosition& p) {
    // The rules and piece values are chosen before the position is loaded, and every global set
    // here is set again for each position, so nothing depends on which variant was searched last.
    variant = p.variant;
    giveaway_rules = p.giveaway;
    select_piece_values(p.variant);
    reset_game();
    // make_move raises these counters on the squares it touches. Clearing them keeps the moves of
    // one position from marking squares as used in the next.
    std::memset(moved_count, 0, sizeof moved_count);
    load_fen(p.fen);
    if (p.hands) parse_holdings(p.hands);
    clear_game_record();
    // All three tables are emptied, because an entry left by an earlier search could cut off or
    // reorder the tree. The node count would then depend on the order of the positions.
    tt_clear();
    // The quiescence table has as many entries as the main one, so tt_size gives its length too.
    std::memset(qhash_table, 0, static_cast<size_t>(tt_size) * sizeof(QHashEntry));
    ecache_clear();
    max_depth = p.depth;
    game_result = RESULT_NONE;
    decide_move();
    // Play starts again from the bottom of the undo stack, since make_move stores its record at
    // undo_stack[ply].
    ply = 0;
    return nodes;
}

// The sum of the raw node counters over the positions in the playing style.
uint64_t run_positions(int style) {
    play_style = style;
    uint64_t total = 0;
    for (const BenchPosition& p : POSITIONS) total += search_position(p);
    return total;
}

// The start position, Kiwipete and four middlegames.
const char* const SPEED_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP1B2/2N1PN2/PP3PPP/R2QKB1R w KQ -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ -",
    "r2qr1k1/1b1nbppp/p2p1n2/1pp1p3/4P3/2PP1N1P/PPB2PP1/R1BQRNK1 w - -",
    "2rq1rk1/pb2bppp/1pn1pn2/3p4/2PP4/P1NBPN2/1P1B1PPP/R2Q1RK1 w - -",
};

struct SpeedResult {
    uint64_t nodes;
    double seconds;
};

// The clock starts before search_position, so the seconds include loading the position and
// clearing the tables, with the network and without it alike.
SpeedResult search_to_depth(const char* fen, int depth) {
    const auto start = std::chrono::steady_clock::now();
    const uint64_t searched = search_position({VARIANT_NORMAL, false, fen, nullptr, depth});
    return {searched, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// Returns the exit code: 2 when the strong style has no active network, else 0. On both paths it
// puts the real standard output back before printing.
int network_speed(int depth, int saved_stdout) {
    play_style = STYLE_STRONG;
    if (!network_active()) {
        std::fflush(stdout);
        dup2(saved_stdout, 1);
        std::printf("No network is built in: nothing to compare\n");
        return 2;
    }
    // The size 6 is repeated in both loops and in the roots of the final means, so it must change
    // together with SPEED_POSITIONS.
    SpeedResult with[6], without[6];
    for (int i = 0; i < 6; ++i) {
        // The two searches of a position run back to back. The second gains nothing from the
        // first, because search_position empties the tables each time.
        network_enabled = 1;
        with[i] = search_to_depth(SPEED_POSITIONS[i], depth);
        network_enabled = 0;
        without[i] = search_to_depth(SPEED_POSITIONS[i], depth);
    }
    network_enabled = 1;
    std::fflush(stdout);
    dup2(saved_stdout, 1);
    std::printf("Strong style to depth %d, with the network %s and without it\n", depth, network_name(VARIANT_NORMAL));
    std::printf("%-4s %12s %9s %10s %12s %9s %10s %9s %9s\n", "pos", "nodes", "s", "nps", "nodes w/o", "s w/o",
                "nps w/o", "nps x", "time x");
    // The ratios are multiplied and the sixth root is taken at the end. This way a ratio of 2 and
    // one of 0.5 cancel to 1, where a plain average would give 1.25.
    double nps_product = 1, time_product = 1;
    for (int i = 0; i < 6; ++i) {
        const double nps_with = with[i].nodes / with[i].seconds, nps_without = without[i].nodes / without[i].seconds;
        // A node ratio below 1 means fewer nodes per second with the network. A time ratio below 1
        // means that the depth was still reached sooner, which can happen when the tree is
        // smaller.
        const double nps_ratio = nps_with / nps_without, time_ratio = with[i].seconds / without[i].seconds;
        nps_product *= nps_ratio;
        time_product *= time_ratio;
        std::printf("%-4d %12llu %9.3f %10.0f %12llu %9.3f %10.0f %9.3f %9.3f\n", i + 1,
                    static_cast<unsigned long long>(with[i].nodes), with[i].seconds, nps_with,
                    static_cast<unsigned long long>(without[i].nodes), without[i].seconds, nps_without, nps_ratio,
                    time_ratio);
    }
    std::printf("geometric means: nodes per second x %.3f, time to depth x %.3f (with / without)\n",
                std::pow(nps_product, 1.0 / 6), std::pow(time_product, 1.0 / 6));
    return 0;
}

}  // namespace

// Exit codes: 0 for a finished run, 1 when a signature differs from the expected one, 2 when the
// expected file cannot be read or there is no network to time.
int main(int argc, char** argv) {
    const char* expect_file = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--expect") == 0) expect_file = argv[2];
    const bool speed = argc >= 2 && std::strcmp(argv[1], "--network-speed") == 0;
    // atoi gives 0 for text that is not a number; the call of network_speed turns that, or a
    // negative depth, into 14.
    const int speed_depth = speed && argc >= 3 ? std::atoi(argv[2]) : 14;

    // The engine's own lines are not wanted here.
    std::fflush(stdout);
    // Descriptor 1 itself is redirected, so output is silenced however it is written. The copy in
    // saved_stdout is the only way back to the real output. Standard error is left alone.
    const int saved_stdout = dup(1);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);

    // The sizes must be set before the allocations below. They are also part of the signature:
    // another size makes different entries collide, which can change the node counts.
    tt_size = 1 << 18;
    ecache_size = 1 << 16;
    allocate_hash_tables();
    allocate_eval_cache();
    init_hash_keys();
    xboard_mode = 0;
    post_thinking = 0;
    // The limit is this large so that max_depth ends the searches. If the clock did, the node sums
    // would vary with the speed of the machine.
    fixed_move_time = 1000000000;
    computer_side = BLACK;

    if (speed) return network_speed(speed_depth > 0 ? speed_depth : 14, saved_stdout);

    const auto start = std::chrono::steady_clock::now();
    const uint64_t total = run_positions(STYLE_CLASSIC);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto strong_start = std::chrono::steady_clock::now();
    const uint64_t strong_total = run_positions(STYLE_STRONG);
    const double strong_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - strong_start).count();
    play_style = STYLE_CLASSIC;

    // Text still buffered belongs to the silenced output. Without the flush it would come out
    // after the switch, mixed with the signatures.
    std::fflush(stdout);
    dup2(saved_stdout, 1);
    std::printf("Bench: %llu\n", static_cast<unsigned long long>(total));
    std::printf("Bench strong: %llu\n", static_cast<unsigned long long>(strong_total));
    std::fflush(stdout);
    // The timings differ from run to run, so they go to standard error and leave only the
    // repeatable lines on standard output. The rate is three times the raw counter: 1000000 raw
    // nodes in 2 s print as 1500000, while the table of network_speed would show 500000.
    std::fprintf(stderr, "classic %.2f s, %.0f nodes per second; strong %.2f s, %.0f nodes per second\n", seconds,
                 seconds > 0 ? 3.0 * total / seconds : 0.0, strong_seconds,
                 strong_seconds > 0 ? 3.0 * strong_total / strong_seconds : 0.0);
    if (!expect_file) return 0;
    // The file holds the classic signature on its first line and the strong
    // style's after "strong" on the second.
    unsigned long long expected = 0, expected_strong = 0;
    std::FILE* f = std::fopen(expect_file, "r");
    // A failed open ends the test before fscanf is reached. The blank in the format also matches
    // the line break, so "12", a new line and "strong 34" give the two numbers.
    if (!f || std::fscanf(f, "%llu strong %llu", &expected, &expected_strong) != 2) {
        std::printf("Cannot read the expected signatures from %s\n", expect_file);
        if (f) std::fclose(f);
        return 2;
    }
    std::fclose(f);
    int status = 0;
    // Both signatures are compared even when the first one differs, so a single run reports both
    // changes.
    if (expected != total) {
        std::printf("Signature changed: expected %llu\n", expected);
        status = 1;
    }
    if (expected_strong != strong_total) {
        std::printf("Strong signature changed: expected %llu\n", expected_strong);
        status = 1;
    }
    return status;
}
