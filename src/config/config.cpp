// The configuration file "tarvo.rc": thirteen settings, five proximity rows
// and fifteen king-safety rows, one per line, with comment lines ("#" first)
// allowed between them and remarks after a value.
#include "config/config.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "config/table_allocation.h"
#include "core/data_files.h"
#include "core/output.h"
#include "core/settings.h"
#include "eval/king_tables.h"

namespace tarvo {

int config_loaded = 0;
char config_signature[CONFIG_SIGNATURE_SIZE] = "110";

namespace {

constexpr int DEFAULT_TT_SIZE = 300000;
constexpr int DEFAULT_ECACHE_SIZE = 200000;
constexpr int DEFAULT_PN_MAX_NODES = 200000;
// Two king-safety entries meet in one crazyhouse evaluation, one added and
// one taken off. Within these bounds the two stay within half of MATE and
// leave the rest of the range of ordinary scores to the other terms, so that
// neither the evaluation nor the search's sums around it can leave it.
constexpr int KING_SAFETY_LIMIT = 250000;
static_assert(2 * KING_SAFETY_LIMIT <= MATE / 2);

constexpr int LINE_SIZE = 256;

// The integer settings in file order, lines 1-3 and 5-13 (line 4 is the scale).
struct IntSetting {
    int* variable;
    int default_value;
};
const IntSetting SIZE_SETTINGS[] = {
    {&tt_size, DEFAULT_TT_SIZE}, {&ecache_size, DEFAULT_ECACHE_SIZE}, {&pn_max_nodes, DEFAULT_PN_MAX_NODES}};
const IntSetting SWITCH_SETTINGS[] = {
    {&zh_hand_scaling, 1}, {&razor_drops_on, 1},   {&drop_attack_pruning_on, 0}, {&result_learning_on, 0},
    {&razoring_on, 1},     {&single_reply_ext_on, 0}, {&recapture_ext_on, 0},    {&zh_shelter_terms, 1},
    {&zh_king_zone_term, 0}};

void set_defaults() {
    for (const IntSetting& s : SIZE_SETTINGS) *s.variable = s.default_value;
    eval_scale = 1.0f;
    for (const IntSetting& s : SWITCH_SETTINGS) *s.variable = s.default_value;
}

// Reads one line (at most LINE_SIZE - 1 characters kept; the rest of a longer
// line is dropped, not taken for the next line). False at end of file.
bool read_line(std::FILE* file, char* line) {
    int c = std::fgetc(file);
    if (c == EOF) return false;
    int length = 0;
    for (; c != EOF && c != '\n'; c = std::fgetc(file))
        if (length < LINE_SIZE - 1) line[length++] = static_cast<char>(c);
    line[length] = '\0';
    return true;
}

// The next line that is not a comment. False at end of file.
bool read_value_line(std::FILE* file, char* line) {
    while (read_line(file, line))
        if (line[0] != '#') return true;
    return false;
}

// truncate(value x eval_scale) in single precision, kept inside the int range
// (the scale is checked beforehand so that the products fit).
int scaled(int value) {
    const float product = static_cast<float>(value) * eval_scale;
    if (!(product > -2147483520.0f)) return INT32_MIN;  // also catches NaN
    if (product >= 2147483520.0f) return INT32_MAX;
    return static_cast<int>(product);
}

// Reads the settings in file order; a line that does not scan leaves its
// setting at 0. At an early end of file the settings not reached keep their
// defaults and the table rows not reached keep their built-in values.
void read_file(std::FILE* file) {
    char line[LINE_SIZE];
    for (const IntSetting& s : SIZE_SETTINGS) *s.variable = 0;
    eval_scale = 0.0f;
    for (const IntSetting& s : SWITCH_SETTINGS) *s.variable = 0;

    int index = 0;  // position among the thirteen settings
    auto give_defaults_from = [&](int first) {
        for (int i = first; i < 13; ++i) {
            if (i < 3) *SIZE_SETTINGS[i].variable = SIZE_SETTINGS[i].default_value;
            else if (i == 3) eval_scale = 1.0f;
            else *SWITCH_SETTINGS[i - 4].variable = SWITCH_SETTINGS[i - 4].default_value;
        }
    };
    for (; index < 13; ++index) {
        if (!read_value_line(file, line)) {
            give_defaults_from(index);
            return;
        }
        if (index < 3) std::sscanf(line, "%d", SIZE_SETTINGS[index].variable);
        else if (index == 3) std::sscanf(line, "%f", &eval_scale);
        else std::sscanf(line, "%d", SWITCH_SETTINGS[index - 4].variable);
    }
    for (auto& row : proximity_table) {
        if (!read_value_line(file, line)) return;
        std::sscanf(line, "%d %d %d %d %d %d %d", &row[1], &row[2], &row[3], &row[4], &row[5], &row[6], &row[7]);
    }
    // The king-safety entries are added to scores as they stand: a row with
    // a value beyond KING_SAFETY_LIMIT is refused whole and keeps the values
    // it had (the built-in ones).
    for (int r = 0; r < 15; ++r) {
        if (!read_value_line(file, line)) return;
        // Scanned wider than an int, so that a value beyond the int range
        // shows as such instead of wrapping into the bounds.
        long long row[9];
        for (int j = 0; j < 9; ++j) row[j] = king_safety_table[r][j];
        std::sscanf(line, "%lld %lld %lld %lld %lld %lld %lld %lld %lld", &row[0], &row[1], &row[2], &row[3],
                    &row[4], &row[5], &row[6], &row[7], &row[8]);
        bool in_range = true;
        for (long long value : row) in_range = in_range && value >= -KING_SAFETY_LIMIT && value <= KING_SAFETY_LIMIT;
        if (in_range)
            for (int j = 0; j < 9; ++j) king_safety_table[r][j] = static_cast<int>(row[j]);
        else
            out("Bad king-safety row %d in tarvo.rc (values from -250000 to 250000), using the built-in row.\n",
                r + 1);
    }
}

// Whether every product truncate(value x eval_scale) that scale_eval_tables
// forms stays where its table can take it: inside KING_SAFETY_LIMIT for the
// king-safety entries, inside the int range for the proximity bonuses (of
// which the evaluation uses only the low byte, so that the file may give
// them any int).
bool scale_fits_the_tables() {
    if (eval_scale == 1.0f) return true;  // not applied (scale_eval_tables)
    for (const auto& row : king_safety_table)
        for (int value : row)
            if (!(std::fabs(static_cast<float>(value) * eval_scale) < KING_SAFETY_LIMIT + 1.0f)) return false;
    for (const auto& row : proximity_table)
        for (int d = 1; d <= 7; ++d) {
            const float product = static_cast<float>(row[d]) * eval_scale;
            if (!(product >= -2147483648.0f && product < 2147483648.0f)) return false;
        }
    return true;
}

// Sizes below 1 would leave no table to index, and a scale that is not a
// finite number or whose products the king tables cannot hold would carry
// them out of range: such values are refused and the defaults used. Any
// other scale is good, a negative one or one beyond 100 too.
void refuse_unusable_values() {
    struct Size {
        int* variable;
        int default_value;
        const char* name;
    } const sizes[] = {{&tt_size, DEFAULT_TT_SIZE, "hash table size"},
                       {&ecache_size, DEFAULT_ECACHE_SIZE, "eval cache size"},
                       {&pn_max_nodes, DEFAULT_PN_MAX_NODES, "proof-number node limit"}};
    for (const Size& s : sizes) {
        if (*s.variable >= 1) continue;
        out("Bad %s %d in tarvo.rc, using %d.\n", s.name, *s.variable, s.default_value);
        *s.variable = s.default_value;
    }
    if (!std::isfinite(eval_scale) || !scale_fits_the_tables()) {
        out("Bad evaluation scale in tarvo.rc, using 1.0.\n");
        eval_scale = 1.0f;
    }
}

void make_signature() {
    // The switches count as they stand, normally 0 or 1; 64-bit sums keep odd
    // values from overflowing.
    const int64_t bits = 1 + 2 * int64_t{zh_hand_scaling} + 4 * int64_t{eval_scale == 1.0f} +
                         8 * int64_t{razor_drops_on} + 16 * int64_t{drop_attack_pruning_on} +
                         32 * int64_t{razoring_on} + 64 * int64_t{zh_shelter_terms} +
                         128 * int64_t{zh_king_zone_term};
    std::snprintf(config_signature, sizeof config_signature, "%lld", static_cast<long long>(bits));
}

}  // namespace

void read_config() {
    char path[DATA_PATH_SIZE];
    std::FILE* file = open_data_file("tarvo.rc", "r", path);
    if (!file) {
        out("No configuration file!\n");
        set_defaults();
        config_loaded = 0;
        std::snprintf(config_signature, sizeof config_signature, "110");
    } else {
        config_loaded = 1;
        read_file(file);
        std::fclose(file);
        refuse_unusable_values();
        make_signature();
    }
    scale_eval_tables();
    allocate_hash_tables();
    allocate_eval_cache();
}

void scale_eval_tables() {
    // A scale of exactly 1 changes no value; a single-precision product would
    // still round the values beyond 2^24, so it is not formed.
    if (config_loaded && eval_scale != 1.0f) {
        for (auto& row : king_safety_table)
            for (int& value : row) value = scaled(value);
        for (auto& row : proximity_table)
            for (int d = 1; d <= 7; ++d) row[d] = scaled(row[d]);
    }
    build_proximity_grid();
}

}  // namespace tarvo
