// Fuzz target: the book loader on a book file from the input, in each
// variant's name, and games played from the start position out of the book
// as the decision does (up to the 40 half-moves the book is asked for):
// every move the book offers must be legal, and the loaded lines must stay
// inside the book's tables.
#include <cstdint>
#include <cstring>

#include "board/position.h"
#include "board/setup.h"
#include "book/book.h"
#include "control/game_record.h"
#include "fuzz_support.h"

using namespace tarvo;

namespace {

constexpr Variant VARIANTS[] = {VARIANT_NORMAL, VARIANT_CRAZYHOUSE, VARIANT_BUGHOUSE, VARIANT_SUICIDE,
                                VARIANT_LOSERS};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_engine_quietly(argc, argv);
    fuzz::save_engine_state();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InPrivateFolder here;
    fuzz::restore_engine_state();
    for (const Variant v : VARIANTS) {
        variant = v;
        select_piece_values(v);
        fuzz::write_file(book_file_name(), data, size);
        if (!load_book()) fuzz::fail("the book just written cannot be read");
        if (book_lines < 0 || book_lines > BOOK_MAX_LINES) fuzz::fail("a line count beyond the book");
        for (int line = 0; line < book_lines; ++line)
            if (std::strlen(book_text[line]) > BOOK_LINE_CHARS) fuzz::fail("a book line beyond its characters");

        reset_game();
        compute_hashes();
        clear_game_record();
        book_game_text[0] = '\0';
        while (book_ply < 40) {
            const Move move = probe_book();
            if (move.target == 0) break;
            if (!fuzz::is_legal_move(move)) fuzz::fail("the book offered an illegal move");
            const Move played[1] = {move};
            record_game_move(played, 0);
        }
    }
    return 0;
}
