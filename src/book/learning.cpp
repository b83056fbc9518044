// Learning: the learn files are not open yet, so nothing is recorded or loaded.
#include "book/learning.h"

namespace tarvo {

void learn_position(int, int, int) {}
void load_learned() {}

}  // namespace tarvo
