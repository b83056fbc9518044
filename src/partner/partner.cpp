// Bughouse partner communication.
#include "partner/partner.h"

#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_gen.h"
#include "board/position.h"
#include "board/setup.h"
#include "core/decision_state.h"
#include "core/interface_state.h"
#include "core/output.h"
#include "eval/evaluate.h"

namespace tarvo {

int has_partner = 0;
char partner_name[PARTNER_NAME_SIZE];
int must_sit = 0;
int moves_until_sit = 1;
int told_trade_freely = 1;
int partner_dead = 0;
int partner_must_sit = 0;
int mate_threat[THREAT_KINDS];
int repeat_threats = 0;

namespace {

bool starts_with(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }
bool contains(const char* text, const char* word) { return std::strstr(text, word) != nullptr; }
bool contains_letter(const char* text, char c) { return std::strchr(text, c) != nullptr; }

// White codes of the kinds, in the monitor's order, and their letters.
constexpr int THREAT_PIECES[THREAT_KINDS] = {WHITE_PAWN, WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN};
constexpr char THREAT_LETTERS[THREAT_KINDS + 1] = "pnbrq";

// The hand value of the white piece code for the side (the black code is one
// higher); raising makes the piece worth more to its owner.
void set_raised(int white_code, int side, int bonus) {
    const int code = side == WHITE ? white_code : white_code + 1;
    hand_piece_value[code] = HAND_PIECE_VALUE_DEFAULT[code] + (side == WHITE ? bonus : -bonus);
}

void raise_by(int white_code, int side, int bonus) {
    const int code = side == WHITE ? white_code : white_code + 1;
    hand_piece_value[code] += side == WHITE ? bonus : -bonus;
}

// Trade advice: the whole set in hand is worth more to the engine when
// trading is good, to its opponent when trading is bad.
void trade_advice(bool favourable) {
    const int own = computer_side;
    const int other = own == WHITE ? BLACK : WHITE;
    if (favourable) {
        raise_by(WHITE_PAWN, own, 25);
        raise_by(WHITE_KNIGHT, own, 50);
        raise_by(WHITE_BISHOP, own, 50);
        raise_by(WHITE_ROOK, own, 50);
        raise_by(WHITE_QUEEN, own, 100);
        out("tellics ptell Ok, trading is GOOD\n");
    } else {
        raise_by(WHITE_PAWN, other, 20);
        raise_by(WHITE_KNIGHT, other, 50);
        raise_by(WHITE_BISHOP, other, 50);
        raise_by(WHITE_ROOK, other, 50);
        raise_by(WHITE_QUEEN, other, 100);
        out("tellics ptell Ok, trading is BAD\n");
    }
}

// "+" and "-" messages: piece values in hand by the partner's advice.
void advice(const char* text, bool favourable) {
    const int own = computer_side;
    const int other = own == WHITE ? BLACK : WHITE;
    const int side = favourable ? own : other;
    int bonus;
    const char* description;

    const bool trade = contains(text, "trade") || std::strpbrk(text, "nbprqdh") == nullptr;
    if (trade) {
        trade_advice(favourable);
        bonus = 0;
        description = "is...uh...what did you say?\n";
    } else if (contains(text, favourable ? "+++" : "---")) {
        bonus = 50000;
        description = favourable ? "mates" : "mates you (ptell me 'x' when it no longer mates you)";
    } else if (contains(text, favourable ? "++" : "--")) {
        bonus = 1000;
        description = favourable ? "is VERY good (ptell me 'x' to play normal again)"
                                 : "is VERY bad (ptell me 'x' when it is no longer bad)";
    } else {
        bonus = 150;
        description = favourable ? "is good (ptell me 'x' to play normal again)"
                                 : "is bad (ptell me 'x' when it is no longer bad)";
    }

    // Each rule starts from the defaults, so a later one overwrites an
    // earlier one for a shared entry.
    struct Rule {
        char letter;
        int pieces[3];
        const char* name;
    };
    static constexpr Rule RULES[] = {
        {'n', {WHITE_KNIGHT, 0, 0}, "Knight"},
        {'b', {WHITE_BISHOP, WHITE_QUEEN, 0}, "Bishop"},
        {'r', {WHITE_ROOK, WHITE_QUEEN, 0}, "Rook"},
        {'q', {WHITE_QUEEN, 0, 0}, "Queen"},
        {'p', {WHITE_PAWN, WHITE_QUEEN, WHITE_BISHOP}, "Pawn"},
        {'d', {WHITE_PAWN, WHITE_BISHOP, WHITE_QUEEN}, "Diagonal"},
        {'h', {WHITE_ROOK, WHITE_QUEEN, 0}, "Heavy"},
    };
    for (const Rule& rule : RULES) {
        if (!contains_letter(text, rule.letter)) continue;
        for (int piece : rule.pieces)
            if (piece) set_raised(piece, side, bonus);
        out("tellics ptell Ok, %s %s\n", rule.name, description);
    }
}

// Whether the side to move mates by dropping piece: the other side is then
// in check and has no legal reply. Only the drop counts, so that a kind is
// not blamed for a mate that another piece already gives. (A bughouse player
// without a move but not in check can wait for pieces, so that is no
// threat.) Uses plies 1 and 2 of the undo stack.
bool drop_mates(int piece) {
    Move moves[MAX_MOVES];
    Move replies[MAX_MOVES];
    const int saved_ply = ply;
    ply = 1;
    generate_moves(moves);
    const int n = move_count;
    const int checked = in_check();
    bool found = false;
    for (int i = 0; i < n && !found; ++i) {
        if (moves[i].from != 0 || moves[i].promoted != piece) continue;
        make_move(moves, i);
        if (move_was_legal(moves, i, checked) && in_check()) {
            generate_moves(replies);
            const int m = move_count;
            const int reply_checked = 1;
            bool reply = false;
            for (int j = 0; j < m && !reply; ++j) {
                make_move(replies, j);
                reply = move_was_legal(replies, j, reply_checked) != 0;
                unmake_move(replies, j);
            }
            found = !reply;
        }
        unmake_move(moves, i);
    }
    ply = saved_ply;
    return found;
}

}  // namespace

void greet_partner() {
    out("tellics ptell Hello! I am Tarvo and hope you enjoy playing with me.\n");
    out("tellics ptell For help on some commands that I understand, ptell me 'help'\n");
}

void partner_assigned(const char* text) {
    char name[PARTNER_NAME_SIZE];
    // A blank and a name begin a partnership; anything else (also a blank
    // with no name after it) ends it.
    if (text[0] == ' ' && std::sscanf(text, "%255s", name) == 1) {
        if (has_partner) return;
        std::snprintf(partner_name, sizeof partner_name, "%s", name);
        has_partner = 1;
        greet_partner();
        out("tellics set f5 bughouse\n");
        out("tellics unseek\n");
        return;
    }
    partner_name[0] = '\0';
    has_partner = 0;
    out("tellics set f5 1=1\n");
}

void partner_command(const char* text) {
    if (starts_with(text, "help")) {
        out("tellics ptell Commands that I understand are : sit, go, fast, slow, abort, flag, "
            "+/++/+++/-/--/---{p,n,b,r,q,d,h,trades}, x, dead, formula, help.\n");
        return;
    }
    if (variant != VARIANT_BUGHOUSE) {
        if (!starts_with(text, "sorry")) out("tellics ptell Sorry, but I'm not playing a bughouse game.\n");
        return;
    }
    // Orders are taken from the partner the interface has named, from no one
    // else.
    if (!has_partner) return;

    // The engine's own notices, as a second Tarvo gets them, ask for
    // nothing; answered, "Flagging..." and the formula notice would come
    // back again for ever.
    static constexpr const char* OWN_NOTICES[] = {
        "greetings", "flagging...", "requesting abort...", "setting formula,", "commands that i understand are",
        "for help on some commands",
    };
    for (const char* notice : OWN_NOTICES)
        if (starts_with(text, notice)) return;

    if (starts_with(text, "sit")) {
        out("tellics ptell Ok, I sit next move. Tell me when to go.\n");
        must_sit = 1;
        moves_until_sit = 0;
    } else if (starts_with(text, "go") || starts_with(text, "move")) {
        out("tellics ptell Ok, I'm moving.\n");
        must_sit = 0;
        moves_until_sit = 4;
    } else if (starts_with(text, "fast") || starts_with(text, "time")) {
        out("tellics ptell Ok, I'm going FAST!\n");
        go_fast = 1;
        must_sit = 0;
    } else if (starts_with(text, "slow")) {
        out("tellics ptell Ok, moving normally.\n");
        go_fast = 0;
        must_sit = 0;
    } else if (starts_with(text, "abort")) {
        out("tellics ptell Requesting abort...\n");
        out("tellics abort\n");
    } else if (starts_with(text, "flag")) {
        out("tellics ptell Flagging...\n");
        out("tellics flag\n");
    } else if (starts_with(text, "+")) {
        advice(text, true);
    } else if (starts_with(text, "-")) {
        advice(text, false);
    } else if ((starts_with(text, "x") || starts_with(text, "=") || contains(text, "mate me anymore") ||
                (contains(text, "never") && contains(text, "mind"))) &&
               !contains(text, "ptell me")) {
        out("tellics ptell Ok, reverting to STANDARD piece values!\n");
        reset_hand_piece_values();
        must_sit = 0;
        partner_dead = 0;
        partner_must_sit = 0;
    } else if (starts_with(text, "you can trade freely")) {
        // The partner's "---trades" no longer holds, and a partner who may
        // trade is neither mated nor sitting; whether the engine itself sits
        // is its own affair.
        out("tellics ptell Ok, reverting to STANDARD piece values!\n");
        reset_hand_piece_values();
        partner_dead = 0;
        partner_must_sit = 0;
    } else if (starts_with(text, "i'll have to sit...(dead)") || starts_with(text, "dead") ||
               starts_with(text, "i am forcedly mated")) {
        partner_dead = 1;
        must_sit = 0;
        go_fast = 1;
    } else if (starts_with(text, "i'll have to sit...(piece)") ||
               starts_with(text, "i'll have to sit...(lose piece")) {
        partner_must_sit = 1;
        must_sit = 0;
        go_fast = 1;
    } else if (starts_with(text, "mate in ")) {
        // The partner is mating: every piece its opponent gets might save
        // him, so trading is bad.
        trade_advice(false);
    } else if (starts_with(text, "sorry") || starts_with(text, "ok")) {
        // acknowledgements need no answer
    } else if (starts_with(text, "hi") || starts_with(text, "hello")) {
        out("tellics ptell Greetings.\n");
    } else if (contains(text, "formula")) {
        out("tellics ptell Setting formula, if you are still interrupted, complain to my operator.\n");
        out("tellics set f5 bughouse\n");
    } else {
        out("tellics ptell Sorry, but I don't understand that command.\n");
    }
}

void check_mate_threats(int reset) {
    if (reset) {
        std::memset(mate_threat, 0, sizeof mate_threat);
        repeat_threats = 0;
        return;
    }
    // The opponent is to move; its hand is side index 0 for white. The
    // pieces the search assumes in its hand are set aside: the warning is
    // about the pieces it really lacks.
    const int opponent = side_to_move;
    const int hand = opponent == WHITE ? 0 : 1;
    int set_aside[16] = {};
    for (int piece = WHITE_PAWN; piece <= BLACK_BISHOP; ++piece) {
        if (!assumed_in_hand[hand][piece] || holdings[hand][piece] == 0) continue;
        set_aside[piece] = 1;
        hold_hash ^= hash_keys[piece][holdings[hand][piece]];
        --holdings[hand][piece];
    }
    int result[THREAT_KINDS];
    for (int k = 0; k < THREAT_KINDS; ++k) {
        const int piece = opponent == WHITE ? THREAT_PIECES[k] : THREAT_PIECES[k] + 1;
        result[k] = 0;
        if (holdings[hand][piece] != 0) continue;
        holdings[hand][piece] = 1;
        hold_hash ^= hash_keys[piece][1];
        if (drop_mates(piece)) result[k] = 3;
        hold_hash ^= hash_keys[piece][1];
        holdings[hand][piece] = 0;
    }
    for (int piece = WHITE_PAWN; piece <= BLACK_BISHOP; ++piece) {
        if (!set_aside[piece]) continue;
        ++holdings[hand][piece];
        hold_hash ^= hash_keys[piece][holdings[hand][piece]];
    }
    // A kind is released after three checks in a row without a mate (its
    // entry falls from 1 to 0): the partner may pass it again, and a partner
    // who sat because of it may move. The partner takes a release as leave
    // to forget all its advice, so the releases come first and every kind
    // that still mates is announced again after them.
    bool repeat = repeat_threats != 0;
    repeat_threats = 0;
    int old[THREAT_KINDS];
    for (int k = 0; k < THREAT_KINDS; ++k) {
        old[k] = mate_threat[k];
        if (result[k] == 3 || old[k] == 0) continue;
        --mate_threat[k];
        if (old[k] != 1) continue;
        out("tellics ptell %c doesn't mate me anymore\n", THREAT_LETTERS[k]);
        repeat = true;
        if (partner_must_sit) {
            out("tellics ptell x\n");
            out("tellics ptell go\n");
            partner_must_sit = 0;
            go_fast = 0;
        }
    }
    for (int k = 0; k < THREAT_KINDS; ++k) {
        if (result[k] != 3) continue;
        if (old[k] != 3 || repeat) out("tellics ptell ---%c\n", THREAT_LETTERS[k]);
        mate_threat[k] = 3;
    }
}

}  // namespace tarvo
