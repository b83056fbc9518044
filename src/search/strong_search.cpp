// The strong style's search.
#include "search/strong_search.h"

#include "search/root_search.h"

namespace tarvo {

Move strong_root_search(int alpha, int beta, int depth) { return root_search(alpha, beta, depth); }

}  // namespace tarvo
