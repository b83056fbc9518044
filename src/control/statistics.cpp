// The statistics block of a decision.
#include "control/statistics.h"

#include "board/position.h"
#include "core/output.h"
#include "eval/evaluate.h"
#include "search/search.h"
#include "search/tt.h"
#include "suicide_tables/egtb.h"

namespace tarvo {

// Formats the counters that the search, its tables and the evaluation keep as globals into text
// sent through out(). The two clock readings must both be set before printing, since their
// difference gives the time behind the speed line. The counters are only read here, never reset.
int64_t decision_clock_start;
int64_t decision_clock_end;

double decision_seconds() { return static_cast<double>(decision_clock_end - decision_clock_start) / 1000.0; }

void print_counter_lines() {
    // The 1 added to the probes keeps the division defined when nothing was probed, at the price
    // of a slightly low rate: 50 hits in 99 probes print as 50%.
    out("ECacheProbes : %ld   ECacheHits : %ld   HitRate : %f%%\n", static_cast<long>(ecache_probes),
        static_cast<long>(ecache_hits),
        static_cast<double>(static_cast<float>(ecache_hits) / (static_cast<float>(ecache_probes) + 1) * 100));
    out("TTStores : %ld TTProbes : %ld   TTHits : %ld   HitRate : %f%%\n", static_cast<long>(tt_stores),
        static_cast<long>(tt_probes), static_cast<long>(tt_hits),
        static_cast<double>(static_cast<float>(tt_hits) / (static_cast<float>(tt_probes) + 1) * 100));
    out("NTries : %d  NCuts : %d  CutRate : %f%%  TExt: %d\n", static_cast<int>(null_tries),
        static_cast<int>(null_cuts),
        static_cast<double>(static_cast<float>(null_cuts) * 100 / (static_cast<float>(null_tries) + 1)),
        static_cast<int>(threat_ext_count));
    out("Check extensions: %ld  Razor drops : %ld  Razor Material : %ld\n", static_cast<long>(check_ext_count),
        static_cast<long>(razor_drop_count), static_cast<long>(razor_material_count));
    out("EGTB Hits: %d  EGTB Probes: %d  Efficiency: %3.1f%%\n", static_cast<int>(egtb_hits),
        static_cast<int>(egtb_probes),
        static_cast<double>(static_cast<float>(egtb_hits) * 100 / (static_cast<float>(egtb_probes) + 1)));
    out("Move ordering : %f%%\n",
        static_cast<double>(static_cast<float>(first_fail_high_count) * 100 /
                            (static_cast<float>(fail_high_count) + 1)));
}

void print_statistics() {
    const double t = decision_seconds();
    // Widened to 64 bits before tripling. The speed below uses this same figure, so 1000 nodes in
    // 0.5 s print as 3000 nodes and 6000 NPS.
    const long shown = static_cast<long>(3 * static_cast<int64_t>(nodes));
    out("\nNodes: %ld (%0.2f%% qnodes)\n", shown,
        nodes ? static_cast<double>(static_cast<float>(qnodes) * 3.3f / static_cast<float>(nodes) * 3.0f * 100.0f)
              : 0.0);
    // Zero when both readings fall in the same millisecond, or before any were taken.
    if (t > 0)
        out("NPS: %ld\n", static_cast<long>(static_cast<double>(shown) / t));
    else
        out("NPS: N/A\n");
    print_counter_lines();
    // The evaluation runs now, after the counter lines, so nothing it counts can appear in them.
    out("Material score: %d   Eval : %d  White hand: %d  Black hand : %d\n", material, evaluate(), hand_value[0],
        hand_value[1]);
    out("Hash : %X  HoldHash : %X\n", hash, hold_hash);
}

}  // namespace tarvo
