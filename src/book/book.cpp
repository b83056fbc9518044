// Opening books: no book is loaded yet, so no position is found.
#include "book/book.h"

namespace tarvo {

bool probe_book(Move*) { return false; }

}  // namespace tarvo
