// Perft against the counts of perft_cases.txt, one test per line. The
// environment variable TARVO_PERFT_LIMIT skips cases with more leaves (the
// sanitizer build sets it).
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "board/perft.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

// Cases are read from disk once, before the tests run, and each becomes a parameter of the suite.
// A test sets up the position, runs perft to the given depth and compares the leaf total.
// Snapshots on either side of the run check that the search put the position back as it was.
struct PerftCase {
    std::string variant, fen, hands;
    int depth;
    int64_t leaves;
};

std::string trim(const std::string& s) {
    // Only spaces go, not tabs; a blank field has no first non-space, so it gives an empty string.
    const auto b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<PerftCase> load_cases() {
    std::vector<PerftCase> cases;
    std::ifstream in(TARVO_TEST_DATA_DIR "/board/perft_cases.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '|');) fields.push_back(trim(f));
        // A line without exactly five fields is dropped silently, whereas a depth or count that is
        // not a number throws.
        if (fields.size() != 5) continue;
        cases.push_back({fields[0], fields[1], fields[2], std::stoi(fields[3]), std::stoll(fields[4])});
    }
    return cases;
}

void PrintTo(const PerftCase& c, std::ostream* os) {
    *os << c.variant << " " << c.fen << " " << c.hands << " depth " << c.depth;
}

class Perft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(Perft, MatchesReference) {
    const PerftCase& c = GetParam();
    // A case equal to the limit still runs.
    if (const char* limit = std::getenv("TARVO_PERFT_LIMIT"); limit && c.leaves > std::atoll(limit))
        GTEST_SKIP() << "above TARVO_PERFT_LIMIT";
    Variant v = VARIANT_NORMAL;
    if (c.variant == "crazyhouse") v = VARIANT_CRAZYHOUSE;
    // Giveaway plays as suicide here and differs only in the last argument of setup.
    if (c.variant == "suicide" || c.variant == "giveaway") v = VARIANT_SUICIDE;
    if (c.variant == "losers") v = VARIANT_LOSERS;
    setup(c.fen.c_str(), v, c.hands == "-" ? nullptr : c.hands.c_str(), c.variant == "giveaway");
    const Snapshot before = Snapshot::take();
    perft_leaves = 0;
    perft(c.depth);
    EXPECT_EQ(perft_leaves, c.leaves);
    EXPECT_TRUE(Snapshot::take() == before);
}

// A missing file would merely yield no cases, so this test makes it fail.
TEST(PerftData, FileIsRead) { EXPECT_GT(load_cases().size(), 30u); }

std::string case_name(const ::testing::TestParamInfo<PerftCase>& info) {
    // The index keeps names unique when variant and depth repeat: losers_12_depth4.
    return info.param.variant + "_" + std::to_string(info.index) + "_depth" + std::to_string(info.param.depth);
}

INSTANTIATE_TEST_SUITE_P(Cases, Perft, ::testing::ValuesIn(load_cases()), case_name);

}  // namespace
}  // namespace tarvo::test
