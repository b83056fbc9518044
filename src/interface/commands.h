// The command set of the console and the xboard protocol.
#pragma once

#include "board/position.h"

namespace tarvo {

// Looks up one input line that is not a typed move (lower-cased first unless
// it contains "setboard") and carries the command out. Lines that match no
// command get "Illegal move: %s\n" at the console and nothing under xboard.
void dispatch_command(char* line);

// The playing style by its name ("classic" or "strong"); false for a name
// that is none. A change of style empties the evaluation cache and reads
// the style's book.
bool set_style(const char* name);
// The evaluation network: "on", "off", or the path of a network file to
// load (a file that cannot be used turns the networks off). nullptr when it
// was done, else the reason. Any change empties the evaluation caches.
const char* set_network(const char* choice);
// What a new game forgets of the last one: the partner's state and advice,
// the mate threats told, the proof search's announcement, the bughouse
// holdings text.
void forget_last_game();
// Puts the position under the rules of variant code (giveaway 0 or 1 for
// suicide's two forms, -1 to keep the flag): its piece values and book, the
// position seen with the new rules (settle_position_under_rules).
void set_variant(Variant code, int giveaway);
// The position seen with the rules of the variant in force, which before was
// played under: hands only where pieces can be dropped, the piece list,
// kings and hashes rebuilt, the game record emptied when the variant
// changed, the tables and the evaluation cache emptied.
void settle_position_under_rules(Variant before);

}  // namespace tarvo
