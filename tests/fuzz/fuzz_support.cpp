// The fuzz targets' shared pieces: the private folder, quiet output, files,
// the copy of the engine's state and the search limits.
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/setup.h"
#include "book/book.h"
#include "book/learning.h"
#include "config/config.h"
#include "config/table_allocation.h"
#include "control/clock.h"
#include "control/driver.h"
#include "control/statistics.h"
#include "core/decision_state.h"
#include "core/input_line.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "core/settings.h"
#include "eval/evaluate.h"
#include "eval/king_tables.h"
#include "interface/engine_move.h"
#include "interface/main_loop.h"
#include "partner/partner.h"
#include "proof/proof_search.h"
#include "search/ordering.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/thinking.h"
#include "search/tt.h"
#include "suicide_tables/egtb.h"

// The books and the search seed their random choices from the time of day;
// one fixed time makes every run of an input choose alike, so that a
// finding replays.
extern "C" time_t time(time_t* t) {
    constexpr time_t FIXED = 1000000000;
    // As with the library function, the caller may pass null and use only the returned value.
    if (t) *t = FIXED;
    return FIXED;
}

namespace tarvo::fuzz {

namespace {

// Empty until make_private_folder has run, which is what the exit handler tests before it removes
// anything. Both paths are absolute, so switching between them works from whatever folder is
// current.
std::filesystem::path private_folder;
std::filesystem::path start_folder;

// Runs from std::atexit, where an exception would end the process, hence the overload that reports
// into an error_code. Since fail() aborts and abort skips exit handlers, a finding leaves its
// folder on disk.
void remove_private_folder() {
    std::error_code ignored;
    if (!private_folder.empty()) std::filesystem::remove_all(private_folder, ignored);
}

// One variable seen as raw bytes. Saving and restoring use memcpy, so an entry must be a plain
// object whose bytes are its whole value.
struct Region {
    void* address;
    size_t size;
};

// sizeof takes the size of the variable itself: an array is covered completely, but a pointer
// would contribute only its own bytes and not what it points to.
#define REGION(x) Region{static_cast<void*>(&(x)), sizeof(x)}

// The engine's variables that one input can change. Left out: the hash keys
// (fixed at start-up), the table pointers and open files, and the search's
// per-ply move lists, scores and variations, which every search fills
// before it reads them.
const Region REGIONS[] = {
    // the position and the game
    REGION(board), REGION(piece_square), REGION(square_slot), REGION(slot_promoted), REGION(piece_count),
    REGION(white_king_square), REGION(black_king_square), REGION(side_to_move), REGION(ep_square),
    REGION(fifty_counter), REGION(moved_count), REGION(white_castled), REGION(black_castled), REGION(holdings),
    REGION(hand_value), REGION(material), REGION(piece_value), REGION(hand_piece_value), REGION(variant),
    REGION(giveaway_rules), REGION(hash), REGION(hold_hash), REGION(undo_storage), REGION(ply),
    REGION(game_moves), REGION(game_undo), REGION(game_hashes), REGION(game_ply), REGION(move_count),
    REGION(captures_only), REGION(king_capture_found), REGION(capture_found), REGION(game_result),
    REGION(game_phase), REGION(book_ply), REGION(saved_holding_text), REGION(assumed_in_hand),
    REGION(holdings_assumed), REGION(perft_leaves),
    // the books
    REGION(book_text), REGION(book_flags), REGION(book_lines), REGION(book_refusal_told),
    // the configuration and the tables it scales
    REGION(tt_size), REGION(ecache_size), REGION(pn_max_nodes), REGION(eval_scale), REGION(zh_hand_scaling),
    REGION(razor_drops_on), REGION(drop_attack_pruning_on), REGION(result_learning_on), REGION(razoring_on),
    REGION(single_reply_ext_on), REGION(recapture_ext_on), REGION(zh_shelter_terms), REGION(zh_king_zone_term),
    REGION(config_loaded), REGION(config_signature), REGION(proximity_table), REGION(king_safety_table),
    REGION(proximity_grid), REGION(play_style), REGION(book_enabled), REGION(learning_enabled),
    // the suicide tables' counters and cache directory
    REGION(egtb_available), REGION(egtb_probes), REGION(egtb_hits), REGION(cache_slots), REGION(cache_stamp),
    REGION(build_key), REGION(three_piece_refused),
    // the interface
    REGION(show_board), REGION(force_mode), REGION(edit_mode), REGION(edit_color), REGION(auto_play),
    REGION(fritz_mode), REGION(ponder_enabled), REGION(perft_depth), REGION(book_game_text),
    REGION(input_line), REGION(computer_side), REGION(xboard_mode), REGION(uci_mode),
    REGION(console_texts_muted), REGION(xboard_output), REGION(ics_connected), REGION(decision_clock_start),
    REGION(decision_clock_end), REGION(table_folder), REGION(exact_move_time),
    // search, ordering and tables' counters
    REGION(history), REGION(killer_move), REGION(killer_hits), REGION(root_move_nodes), REGION(follow_pv),
    REGION(root_no_score), REGION(root_move_total), REGION(root_moves_left), REGION(root_move_text),
    REGION(ply_move), REGION(ply_in_check), REGION(pv_length), REGION(nodes), REGION(qnodes),
    REGION(null_tries), REGION(null_cuts), REGION(threat_ext_count), REGION(single_reply_ext_count),
    REGION(check_ext_count), REGION(recapture_ext_count), REGION(razor_drop_count),
    REGION(razor_material_count), REGION(drop_prune_count), REGION(first_fail_high_count),
    REGION(fail_high_count), REGION(pv_search_count), REGION(scout_count), REGION(research_count),
    REGION(tt_probes), REGION(tt_hits), REGION(tt_stores), REGION(ecache_probes), REGION(ecache_hits),
    // the driver and the clock
    REGION(iteration_depth), REGION(completed_depth), REGION(root_score), REGION(root_best_index),
    REGION(root_legal_moves), REGION(root_fail_low), REGION(root_excluded), REGION(exclusions_off),
    REGION(forced_mate_seen), REGION(pv_text), REGION(max_depth), REGION(pondering), REGION(analyzing),
    REGION(post_thinking), REGION(tc_moves), REGION(tc_minutes), REGION(tc_seconds), REGION(tc_increment),
    REGION(moves_to_go), REGION(time_left), REGION(opp_time_left), REGION(fixed_move_time), REGION(time_bank),
    REGION(move_time), REGION(search_start), REGION(time_extended), REGION(stop_search), REGION(go_fast),
    // the partner and the proof-number search
    REGION(has_partner), REGION(partner_name), REGION(must_sit), REGION(moves_until_sit),
    REGION(told_trade_freely), REGION(partner_dead), REGION(partner_must_sit), REGION(mate_threat),
    REGION(pn_move), REGION(pn_solved), REGION(pn_refuted), REGION(pn_time_limit), REGION(pn_defender),
    REGION(forced_win_announced), REGION(pn_nodes), REGION(pn_generated), REGION(pn_iterations),
    REGION(pn_max_ply), REGION(pn_solved_stores),
};

#undef REGION

// The regions' bytes lie back to back in the order of REGIONS, with no sizes or names between
// them. Saving and restoring must therefore walk the same table in the same order.
std::vector<unsigned char> saved_state;
// The table sizes of the copy: the tables themselves are not copied, so a
// restore gives them these sizes again before it copies tt_size back.
int saved_tt_size = 0, saved_ecache_size = 0;

}  // namespace

// Must run before the first InPrivateFolder, which needs both folder paths. mkdtemp overwrites the
// X's in place, so the pattern goes into a writable, NUL-terminated buffer, and the finished name
// is read back from it.
void make_private_folder(int* argc, char*** argv) {
    start_folder = std::filesystem::current_path();
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvo-fuzz-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) fail("cannot create a private folder");
    private_folder = name.data();
    std::atexit(remove_private_folder);

    // A finding is written while the private folder is the working folder;
    // it must land where the fuzzer was started (libFuzzer lets this
    // function add to its command line).
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0) return;
    // The fuzzer puts the prefix directly before the file name, so it must end in a separator;
    // joining with an empty path adds one, and /work becomes -artifact_prefix=/work/. The string
    // and the vector are static because the caller keeps using argv after this function returns.
    static std::string prefix = "-artifact_prefix=" + (start_folder / "").string();
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(prefix.data());
    // The closing null pointer is part of the argv convention but is not counted: the vector grows
    // by two entries and argc by one.
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
}

// The working folder belongs to the whole process, so relative file names everywhere resolve in
// the private folder while such an object lives.
InPrivateFolder::InPrivateFolder() { std::filesystem::current_path(private_folder); }

// Goes back to the start folder, not to whichever folder was current before. An inner object that
// ends would thus take an outer one out of the private folder too, so these objects must not be
// nested.
InPrivateFolder::~InPrivateFolder() { std::filesystem::current_path(start_folder); }

// The redirection is made on the descriptor, so it also catches output that bypasses stdio.
// Standard error stays open for the reports of fail(). Setting TARVO_FUZZ_OUTPUT, even to nothing,
// keeps the output visible.
void quiet_output() {
    if (std::getenv("TARVO_FUZZ_OUTPUT")) return;
    // Text still buffered must go out first, or it would end up in /dev/null after the switch.
    std::fflush(stdout);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0) fail("cannot open /dev/null");
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
}

// Replaces any earlier file of that name. With size 0 the write is skipped, so an empty input
// gives an empty file and data may then be null.
void write_file(const char* name, const void* data, size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) fail("cannot write a file in the private folder");
    if (size && std::fwrite(data, 1, size, file) != size) fail("cannot write a file in the private folder");
    std::fclose(file);
}

void write_file(const char* name, const std::string& text) { write_file(name, text.data(), text.size()); }

// The target is a bare file name, so the private folder must be current when this is called.
void copy_books() {
    for (const auto& entry : std::filesystem::directory_iterator(TARVO_BOOKS_DIR))
        if (entry.path().extension() == ".opn")
            std::filesystem::copy_file(entry.path(), entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
}

void write_small_config() {
    // Table sizes, proof-number nodes, scale, then the nine switches at
    // their defaults.
    write_file("tarvo.rc",
               "4096\n"
               "4096\n"
               "12000\n"
               "1.0\n"
               "1\n1\n0\n0\n1\n0\n0\n1\n0\n");
}

// The order matters: the folder must exist before the books and the configuration are written into
// it, and both must be there, with output already muted, when the engine starts. The local object
// returns to the start folder at the end, so callers make their own for each input.
void start_engine_quietly(int* argc, char*** argv) {
    make_private_folder(argc, argv);
    InPrivateFolder here;
    copy_books();
    write_small_config();
    quiet_output();
    start_engine();
}

// Call this once start-up is complete: whatever the variables hold now is what each later restore
// brings back.
void save_engine_state() {
    size_t total = 0;
    for (const Region& r : REGIONS) total += r.size;
    saved_state.resize(total);
    saved_tt_size = tt_size;
    saved_ecache_size = ecache_size;
    unsigned char* p = saved_state.data();
    for (const Region& r : REGIONS) {
        std::memcpy(p, r.address, r.size);
        p += r.size;
    }
}

// Needs save_engine_state to have run, and the private folder to be current, because the learn
// files are named relative to it. The tables are resized first, then the variables copied, then
// the tables emptied, so that the clearing works with sizes that match the allocated memory.
void restore_engine_state() {
    // A command may have resized the tables (to fewer entries, too). Targets
    // that never start the engine have no tables to resize.
    if (tt_table1 && !set_table_sizes(saved_tt_size, saved_ecache_size, 1))
        fail("cannot give the tables their sizes back");
    const unsigned char* p = saved_state.data();
    for (const Region& r : REGIONS) {
        std::memcpy(r.address, p, r.size);
        p += r.size;
    }
    // Table contents are not in the saved copy. Entries left by one input could change the search
    // of the next, and a finding would then not replay from its input alone.
    tt_clear();
    // The length comes from tt_size, so this has to follow the copy that gives tt_size its saved
    // value. The pointer is null in targets that allocate no tables.
    if (qhash_table) std::memset(qhash_table, 0, static_cast<size_t>(tt_size) * sizeof(QHashEntry));
    ecache_clear();
    // New, empty learn files, opened as at start-up (which also gives back
    // whatever the learning unit keeps about them).
    close_learn_files();
    // A file that does not exist makes remove fail, which is harmless here, so the result is
    // ignored.
    for (const char* name : {"standard.lrn", "bug.lrn", "suicide.lrn", "losers.lrn"}) std::remove(name);
    open_learn_files();
}

// Needs the private folder to be current. After dup2 the standard input descriptor refers to the
// file by itself, so the first descriptor can be closed.
void make_standard_input_a_file() {
    const int fd = open("input.txt", O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) fail("cannot make standard input a file");
    close(fd);
}

// Truncating first matters when a short input follows a long one: without it the old tail would be
// read as further lines.
void set_standard_input(const void* data, size_t size) {
    if (ftruncate(STDIN_FILENO, 0) != 0 || pwrite(STDIN_FILENO, data, size, 0) != static_cast<ssize_t>(size))
        fail("cannot write standard input");
    // pwrite leaves the file offset alone, and reading the previous input has moved it, so it must
    // be set back to the start.
    lseek(STDIN_FILENO, 0, SEEK_SET);
}

// Only ever lowers a limit: with max_depth 2 and depth 4 it stays 2. Commands can raise the limits
// again, so the command loop calls this on every pass.
void cap_search_limits(int depth) {
    if (max_depth > depth) max_depth = depth;
    if (fixed_move_time > FUZZ_MOVE_TIME_CS) fixed_move_time = FUZZ_MOVE_TIME_CS;
    if (perft_depth > FUZZ_PERFT_DEPTH) perft_depth = FUZZ_PERFT_DEPTH;
}

// Judges the move in the position now on the board, so it must be called before the move is made.
bool is_legal_move(const Move& move) {
    Move legal[MAX_MOVES];
    const int n = generate_legal_moves(legal);
    return std::any_of(legal, legal + n, [&](const Move& m) { return same_move(m, move); });
}

// Returns how many leading moves of a line of n are legal, so n means the whole line is. If the
// third of five moves matches no legal one, the result is 2 and the caller reports move 3. The
// position and the generation flags are given back before it returns.
int legal_moves_from_root(int n, const std::function<bool(int, const Move&)>& is_move) {
    const PositionCopy before = PositionCopy::take();
    // Generating moves along the line can change these, and a comparison of positions would not
    // show it for captures_only, which take() sets to zero. They are therefore kept and put back
    // by hand.
    const int flags[] = {move_count, captures_only, king_capture_found, capture_found};
    Move* const printed = pv_table[1];
    // A thinking line can go out while its first move is already on the board. That move is then
    // taken back, so that the walk begins at the root, and is made again afterwards.
    const bool root_made = pv_length[1] > 1 && move_stands_on_board(printed[1]);
    if (root_made) unmake_move(printed, 1);
    // make_move and unmake_move take a list and an index, so each move of the walk stays at its
    // own index until it is taken back.
    static Move walked[MAX_PLY];
    // A position that edit mode left unplayable (no king of a side, a side
    // in check that is not to move) has no legal lines to judge.
    const bool playable = position_problem() == nullptr;
    int legal_count = 0;
    for (; playable && legal_count < n; ++legal_count) {
        if (ply >= MAX_PLY - 1) fail("a principal variation longer than the ply limit");
        Move legal[MAX_MOVES];
        const int m = generate_legal_moves(legal);
        const auto here = [&](const Move& move) { return is_move(legal_count, move); };
        // The move that gets made is the generated one, not the caller's. The predicate only has
        // to recognise it, so a caller may compare by move fields or by any other means, such as
        // text.
        const Move* found = std::find_if(legal, legal + m, here);
        if (found == legal + m) break;
        walked[legal_count] = *found;
        make_move(walked, legal_count);
    }
    // Last made, first taken back: each unmake_move needs the board as its own make_move left it.
    for (int i = legal_count - 1; i >= 0; --i) unmake_move(walked, i);
    if (root_made) make_move(printed, 1);
    move_count = flags[0];
    captures_only = flags[1];
    king_capture_found = flags[2];
    capture_found = flags[3];
    const PositionCopy after = PositionCopy::take();
    if (!(after == before)) {
        std::fprintf(stderr, "tarvo fuzz: changed: %s\n", before.differences(after).c_str());
        fail("walking a principal variation changed the position");
    }
    // An unplayable root skips the walk and reports n, so the caller sees no illegal move.
    return playable ? legal_count : n;
}

// Returns the first fault found as a fixed text, or null when the records agree. With full false
// only the board frame, the piece list and the hand counts are tested, which suits a position
// still being edited or loaded from unchecked text; the side to move, en passant, kings and hashes
// wait for full.
const char* position_fault(bool full) {
    for (int sq = 0; sq < BOARD_SIZE; ++sq) {
        if (rank_of[sq] == 0 && board[sq] != OFF_BOARD) return "a piece or an empty square on the frame";
        if (full && rank_of[sq] != 0 && board[sq] != EMPTY && !is_piece(board[sq]))
            return "a square of the board that holds no piece and is not empty";
    }
    int met = 0;
    for (int s = 1; s < PIECE_SLOTS; ++s) {
        // Square 0 marks a free slot. Slots are counted from 1.
        const int sq = piece_square[s];
        if (!sq) continue;
        ++met;
        if (sq < 0 || sq >= BOARD_SIZE || !is_piece(board[sq]) || square_slot[sq] != s)
            return "a piece-list slot that the board does not match";
    }
    // The loop above goes from slots to squares, this one from squares to slots. Two pieces
    // sharing a slot show up here, because the slot can name only one of their squares.
    for (int sq = 0; sq < BOARD_SIZE; ++sq)
        if (is_piece(board[sq]) && piece_square[square_slot[sq]] != sq) return "a piece missing from the piece list";
    if (met != piece_count) return "piece_count differs from the piece list";
    // Captures may carry a hand past MAX_HAND_COUNT, never past the columns
    // of the hand keys, nor below 0.
    for (const auto& hand : holdings)
        for (int count : hand)
            if (count < 0 || count >= BOARD_SIZE) return "a hand count out of range";
    if (!full) return nullptr;
    if (side_to_move != WHITE && side_to_move != BLACK) return "no side to move";
    // 0 means no en-passant square. The range test stands before the accesses to board and
    // rank_of, which would otherwise read outside the arrays.
    if (ep_square != 0 && (ep_square < 0 || ep_square >= BOARD_SIZE || board[ep_square] != EMPTY ||
                           (rank_of[ep_square] != 3 && rank_of[ep_square] != 6)))
        return "an en-passant square that no double step can have left";
    if (fifty_counter < 0) return "a fifty-move count below 0";
    // Where kings are royal, the one king of a side stands where the
    // position says.
    if (variant != VARIANT_SUICIDE) {
        // Index 0 is White, 1 Black. The recorded square is compared only when a side has exactly
        // one king; with none or several there is no single square to expect.
        int kings[2] = {0, 0}, squares[2] = {0, 0};
        for (int sq = 0; sq < BOARD_SIZE; ++sq)
            if (board[sq] == WHITE_KING || board[sq] == BLACK_KING) {
                const int k = board[sq] == WHITE_KING ? 0 : 1;
                ++kings[k];
                squares[k] = sq;
            }
        if ((kings[0] == 1 && squares[0] != white_king_square) || (kings[1] == 1 && squares[1] != black_king_square))
            return "a king square that the board does not match";
    }
    // The start values must be the ones the engine's own hashes start from, or every position
    // would be reported. Only pieces and their squares enter the first hash; the side to move does
    // not.
    uint32_t h = 0xDEADBEEFu, hh = 0xC0FFEE00u;
    for (int sq = 0; sq < BOARD_SIZE; ++sq)
        if (is_piece(board[sq])) h ^= hash_keys[board[sq]][sq];
    // A hand of n pieces contributes the keys of columns 1 to n. Going from two pawns to three
    // thus changes the hash by the key of column 3 alone, and a count must stay below the number
    // of columns.
    for (int group = 0; group < 2; ++group)
        for (int code = WHITE_PAWN; code <= BLACK_BISHOP; ++code)
            for (int n = 1; n <= holdings[group][code]; ++n) hh ^= hash_keys[code][n];
    if (h != hash) return "the incremental hash differs from a fresh one";
    if (hh != hold_hash) return "the hand hash differs from a fresh one";
    return nullptr;
}

PositionCopy PositionCopy::take() {
    PositionCopy copy;
    // Copies are compared byte by byte, so bytes that belong to no field need a fixed value too.
    std::memset(&copy, 0, sizeof copy);
    save_position(copy.state);
    // Slot 0 is outside the piece list, and captures_only steers move generation and is no part of
    // the position. Zeroing them keeps them from counting as a difference.
    copy.state.piece_square_[0] = copy.state.slot_promoted_[0] = 0;
    copy.state.captures_only_ = 0;
    // Kept beside the saved state, so that a make_move without its unmake_move is noticed.
    copy.ply_ = ply;
    return copy;
}

bool PositionCopy::operator==(const PositionCopy& other) const {
    return std::memcmp(this, &other, sizeof *this) == 0;
}

// Gives the names of the differing fields, separated by blanks, for the failure message. It is
// empty when none of the compared fields differ.
std::string PositionCopy::differences(const PositionCopy& other) const {
    std::string names;
    auto compare = [&](const char* name, const void* a, const void* b, size_t size) {
        if (std::memcmp(a, b, size) != 0) names += std::string(names.empty() ? "" : " ") + name;
    };
// The field's name is turned into the text to print, so the report uses the names of the saved
// state's members.
#define COMPARE(field) compare(#field, &state.field, &other.state.field, sizeof state.field)
    COMPARE(board_); COMPARE(piece_square_); COMPARE(square_slot_); COMPARE(slot_promoted_);
    COMPARE(moved_count_); COMPARE(holdings_); COMPARE(assumed_in_hand_); COMPARE(hand_value_);
    COMPARE(piece_value_); COMPARE(piece_count_); COMPARE(white_king_); COMPARE(black_king_); COMPARE(side_);
    COMPARE(ep_); COMPARE(fifty_); COMPARE(white_castled_); COMPARE(black_castled_); COMPARE(material_);
    COMPARE(captures_only_); COMPARE(giveaway_); COMPARE(book_ply_); COMPARE(holdings_assumed_);
    COMPARE(variant_); COMPARE(hash_); COMPARE(hold_hash_);
#undef COMPARE
    compare("ply", &ply_, &other.ply_, sizeof ply_);
    return names;
}

// Does not return. The abort signal is what makes libFuzzer treat the input as a finding and write
// it out; the message goes to standard error, which quiet_output leaves alone.
void fail(const char* what) {
    std::fprintf(stderr, "tarvo fuzz: %s\n", what);
    std::abort();
}

}  // namespace tarvo::fuzz
