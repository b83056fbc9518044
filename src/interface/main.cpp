// The engine's entry point.
#include "interface/main_loop.h"

int main(int argc, char** argv) {
    tarvo::read_arguments(argc, argv);
    tarvo::run_engine();
}
