// Floor 3 (partner/): may include core/, board/, eval/ and suicide_tables/.
// Bughouse partner communication: the partner's commands, the greeting, the
// piece-value advice and the mate-threat monitor that tells the partner which
// pieces must not be passed. Everything said to the server is a line that
// begins "tellics "; "tellics ptell " reaches the partner.
#pragma once

namespace tarvo {

constexpr int PARTNER_NAME_SIZE = 256;
constexpr int THREAT_KINDS = 5;  // pawn, knight, bishop, rook, queen

extern int has_partner;
extern char partner_name[PARTNER_NAME_SIZE];
extern int must_sit;           // the engine must not move
extern int moves_until_sit;    // moves still played when a decision itself sits
extern int told_trade_freely;  // the partner has been told trades are fine
extern int partner_dead;       // the partner is mated and cannot be helped
extern int partner_must_sit;   // the partner sits: losing a piece would mate the engine
// Per kind: 3 right after the kind was found to mate the engine, one less at
// every later check without a mate.
extern int mate_threat[THREAT_KINDS];
// 1: the partner has been told something after which it drops all its
// piece-value advice ("You can trade freely."), so the next check announces
// again every kind that still mates.
extern int repeat_threats;

// The interface's partner command: text is what follows the word, a blank and
// the partner's name when a partnership begins, empty when it ends.
void partner_assigned(const char* text);
// The two greeting lines.
void greet_partner();
// One message of the partner (lower case, the text after "ptell ").
void partner_command(const char* text);
// The mate-threat monitor, run right after the engine's own bughouse move
// with the opponent to move; reset = 1 at a new game clears the threats.
void check_mate_threats(int reset);

}  // namespace tarvo
