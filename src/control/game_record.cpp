// The game record and the set-up of a new game from a FEN text.
#include "control/game_record.h"

#include <cstring>

#include "board/game_end.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "board/setup.h"
#include "book/book.h"

namespace tarvo {

bool game_record_full() { return game_ply >= MAX_GAME_MOVES; }

void record_game_move(const Move* list, int i) {
    if (game_record_full()) return;  // callers refuse the move first
    char text[MOVE_TEXT_SIZE];
    format_move_coord(list[i], text);
    game_hashes[game_ply] = hash;
    game_moves[game_ply] = list[i];
    ply = 0;
    make_move(list, i);
    ply = 0;  // between game moves the loop stands at ply 0
    game_undo[game_ply] = undo_stack[0];
    ++game_ply;
    rebuild_piece_list();
    if (book_ply < 40) {
        const size_t used = std::strlen(book_game_text);
        if (used + std::strlen(text) < sizeof book_game_text) std::strcat(book_game_text, text);
    }
    ++book_ply;
}

void take_back_game_move() {
    if (game_ply == 0) return;
    PositionState before;
    save_position(before);
    const int ply_before = ply;
    --game_ply;
    UndoRecord record = game_undo[game_ply];
    // The piece list has been rebuilt since the move was made, so the slot the
    // record names for the restored victim may now belong to another piece;
    // the rebuilt list has no holes, and its first free slot serves instead.
    if (record.captured_slot) record.captured_slot = piece_count + 1;
    undo_stack[0] = record;
    ply = 1;
    unmake_move(game_moves, game_ply);
    rebuild_piece_list();
    // A holdings text since the move may have emptied the hand that a
    // crazyhouse capture filled: the captured piece cannot go back to the
    // board from there, and the move stays.
    for (const auto& hand : holdings)
        for (int count : hand)
            if (count < 0) {
                restore_position(before);
                ply = ply_before;
                ++game_ply;
                return;
            }
    // The result of the game was that of the position after the move: the
    // game goes on from the one before it, unless that one is decided too.
    game_result = board_game_result();
}

void clear_game_record() {
    game_ply = 0;
    game_hashes[0] = hash;
}

namespace {

const char* set_up_from_text(const char* fen, bool operations_follow) {
    if (const char* problem = fen_text_problem(fen, operations_follow)) return problem;
    PositionState before;
    save_position(before);
    // The move counts of the previous game say nothing about the new position.
    std::memset(moved_count, 0, sizeof moved_count);
    load_fen(fen);
    if (const char* problem = position_problem()) {
        restore_position(before);
        return problem;
    }
    // Moves of the previous position can no longer be taken back, and its
    // result, if it had one, is not that of the new position.
    clear_game_record();
    game_result = RESULT_NONE;
    // The start position set up from its text (as interfaces of the variants
    // send it) is a new game, and the book knows it; an EPD test searches.
    if (!operations_follow && is_start_position()) {
        book_ply = 0;
        book_game_text[0] = '\0';
    }
    return nullptr;
}

}  // namespace

const char* set_up_position(const char* fen) { return set_up_from_text(fen, false); }

const char* set_up_epd_position(const char* line) { return set_up_from_text(line, true); }

}  // namespace tarvo
