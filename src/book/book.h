// The opening books.
#pragma once

#include "board/position.h"

namespace tarvo {

// The book move for the position, if the variant's book has one.
bool probe_book(Move* move);

}  // namespace tarvo
