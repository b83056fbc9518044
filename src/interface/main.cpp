// The engine's entry point.
#include "core/data_files.h"
#include "interface/main_loop.h"

int main(int argc, char** argv) {
    // The folder "cmake --install" puts the books in (share/tarvo under the
    // install prefix).
#ifdef TARVO_INSTALLED_DATA
    tarvo::set_folder(tarvo::installed_data_folder, TARVO_INSTALLED_DATA);
#endif
    const int status = tarvo::read_arguments(argc, argv);
    if (status >= 0) return status;
    tarvo::run_engine();
}
