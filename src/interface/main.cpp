// The engine's entry point.
#include "interface/main_loop.h"

int main() { tarvo::run_engine(); }
