// Ground floor (core/): includes nothing outside core/.
// Where the data files are: the books, the suicide tables and the
// configuration file are looked for in the working folder, then in the data
// folder (--datadir, or the environment's TARVO_DATA), then in the folder
// the installation put them in; the learn files stay in the working folder
// when the books are there, and go to the user's own data folder otherwise.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tarvo {

// Room for a path with its final zero; longer paths are refused.
constexpr size_t DATA_PATH_SIZE = 4096;

// Where open_data_file found a file.
enum DataPlace { PLACE_NONE = -1, PLACE_WORKING = 0, PLACE_DATA_FOLDER = 1, PLACE_INSTALLED = 2 };

// The folder of --datadir or TARVO_DATA, and the installed folder (which the
// executable sets; none in the tests); "" for none.
extern char data_folder[DATA_PATH_SIZE];
extern char installed_data_folder[DATA_PATH_SIZE];
// The folder the learn files are kept in ("" for the working folder).
extern char learn_folder[DATA_PATH_SIZE];

// Copies name into folder (one of the three above); false, leaving it as it
// was, when the name does not fit.
bool set_folder(char* folder, const char* name);
// At start-up, unless --datadir gave one: the data folder from TARVO_DATA.
// One line when it is too long (it is then not used).
void data_folder_from_environment();
// path = folder/name, or name alone for the working folder (""); false when
// the result would not fit DATA_PATH_SIZE.
bool join_path(char* path, const char* folder, const char* name);
// Opens name (a relative path such as "normal.opn" or "stb/2pieces.bin") in
// mode from the first folder, in the order above, where it opens. Its path
// goes into path (DATA_PATH_SIZE bytes: the bare name in the working folder,
// and also when no folder has it) and the folder's place into *place.
// Null when no folder has it.
std::FILE* open_data_file(const char* name, const char* mode, char* path, DataPlace* place = nullptr);
// At start-up: sets learn_folder to the working folder when books_here, and
// otherwise to $XDG_DATA_HOME/tarvo (by default ~/.local/share/tarvo),
// making it when it is missing. False, after one line that says why, when
// there is no such folder to be had: no learn file is kept then.
bool choose_learn_folder(bool books_here);

}  // namespace tarvo
