// The game phase of the position, chosen once per decision.
#pragma once

namespace tarvo {

// Sets game_phase from the pieces that are not pawns (kings included): 12 or
// more is the opening while a king stands on its start square and not both
// sides have castled, else the middlegame; 7 to 11 the middlegame; fewer the
// endgame.
void classify_phase();

}  // namespace tarvo
