// Fuzz target: the configuration reader on a tarvo.rc written from the
// input, then the evaluation of a few positions of every variant with the
// settings and king tables it read (whose sums must stay inside the int
// range).
//
// The three table sizes (the first three lines that are no comments) are
// kept at most MAX_TABLE_ENTRIES: a size the machine's memory cannot hold
// ends the process by design, and one that it can costs gigabytes an input.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/position.h"
#include "board/setup.h"
#include "config/config.h"
#include "config/table_allocation.h"
#include "control/game_phase.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "fuzz_support.h"

using namespace tarvo;

namespace {

constexpr long long MAX_TABLE_ENTRIES = 65536;
constexpr size_t READER_LINE_CHARS = 255;  // what the reader keeps of a line

struct Sample {
    Variant variant;
    const char* fen;
    const char* hands;
};
const Sample SAMPLES[] = {
    {VARIANT_NORMAL, "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -", nullptr},
    {VARIANT_NORMAL, "8/5k2/8/3K4/8/8/4P3/8 w - -", nullptr},
    {VARIANT_CRAZYHOUSE, "r1b1k2r/ppp2ppp/2n5/3q4/1b1P4/2N2N2/PP3PPP/R2QKB1R w KQkq -", "[PN] [bp]"},
    {VARIANT_BUGHOUSE, "r2qk2r/ppp2ppp/2n1bn2/4p3/4P3/2NP1N2/PPP2PPP/R1BQK2R b KQkq -", "[QP] [rnp]"},
    {VARIANT_SUICIDE, "rnb1kbnr/ppp2ppp/8/3pp3/8/8/PPPP1PPP/RNB1KBNR w - -", nullptr},
    {VARIANT_LOSERS, "rnbqkb1r/pppp1ppp/5n2/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", nullptr},
};

// The file with every table size above MAX_TABLE_ENTRIES brought down to it.
std::string with_small_sizes(const std::string& file) {
    std::string result;
    int value_lines = 0;
    size_t start = 0;
    while (start < file.size()) {
        size_t end = file.find('\n', start);
        if (end == std::string::npos) end = file.size();
        std::string line = file.substr(start, end - start);
        if (value_lines < 3 && !line.empty() && line[0] != '#') {
            ++value_lines;
            // The number as sscanf("%d") meets it: blanks, a sign, digits.
            size_t p = 0;
            const size_t kept = line.size() < READER_LINE_CHARS ? line.size() : READER_LINE_CHARS;
            while (p < kept && line[p] && std::isspace(static_cast<unsigned char>(line[p]))) ++p;
            if (p < kept && (line[p] == '+' || line[p] == '-')) ++p;
            const size_t digits = p;
            long long v = 0;
            while (p < kept && std::isdigit(static_cast<unsigned char>(line[p])) && v <= MAX_TABLE_ENTRIES)
                v = v * 10 + (line[p++] - '0');
            while (p < kept && std::isdigit(static_cast<unsigned char>(line[p]))) ++p;
            if (v > MAX_TABLE_ENTRIES) line.replace(digits, p - digits, std::to_string(MAX_TABLE_ENTRIES));
        } else if (value_lines < 3 && line.empty()) {
            ++value_lines;  // an empty line is a value line that does not scan
        }
        result += line;
        if (end < file.size()) result += '\n';
        start = end + 1;
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::make_private_folder(argc, argv);
    fuzz::quiet_output();
    init_hash_keys();
    reset_game();
    compute_hashes();
    fuzz::save_engine_state();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InPrivateFolder here;
    fuzz::restore_engine_state();
    fuzz::write_file("tarvo.rc", with_small_sizes(std::string(reinterpret_cast<const char*>(data), size)));
    read_config();

    // What the reader promises whatever the file says.
    if (tt_size < 1 || ecache_size < 1 || pn_max_nodes < 1) fuzz::fail("a table size below 1");
    if (!std::isfinite(eval_scale)) fuzz::fail("an evaluation scale that is no finite number");
    if (!config_signature[0] || std::strlen(config_signature) >= CONFIG_SIGNATURE_SIZE)
        fuzz::fail("no signature");
    for (const char* p = config_signature; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)) && !(p == config_signature && *p == '-'))
            fuzz::fail("a signature that is no decimal number");

    for (const Sample& sample : SAMPLES) {
        variant = sample.variant;
        select_piece_values(variant);
        load_fen(sample.fen);
        if (sample.hands) parse_holdings(sample.hands);
        classify_phase();
        evaluate();
    }
    free_hash_tables();
    free_eval_cache();
    return 0;
}
