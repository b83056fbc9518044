// The search of the data folders, and the choice of the learn files' folder.
#include "core/data_files.h"

#include <cstdlib>
#include <cstring>

#include "core/output.h"
#include "core/platform.h"

namespace tarvo {

char data_folder[DATA_PATH_SIZE];
char installed_data_folder[DATA_PATH_SIZE];
char learn_folder[DATA_PATH_SIZE];

bool set_folder(char* folder, const char* name) {
    const size_t length = std::strlen(name);
    if (length >= DATA_PATH_SIZE) return false;
    std::memcpy(folder, name, length + 1);
    return true;
}

void data_folder_from_environment() {
    if (data_folder[0]) return;  // --datadir comes first
    const char* name = std::getenv("TARVO_DATA");
    if (!name || !name[0]) return;
    if (!set_folder(data_folder, name))
        out("TARVO_DATA is longer than %zu characters and is not used.\n", DATA_PATH_SIZE - 1);
}

bool join_path(char* path, const char* folder, const char* name) {
    const size_t folder_length = std::strlen(folder), name_length = std::strlen(name);
    // A folder given with its final slash gets no second one.
    const size_t slash = folder_length > 0 && folder[folder_length - 1] != '/' ? 1 : 0;
    if (folder_length + slash + name_length >= DATA_PATH_SIZE) return false;
    std::memcpy(path, folder, folder_length);
    if (slash) path[folder_length] = '/';
    std::memcpy(path + folder_length + slash, name, name_length + 1);
    return true;
}

std::FILE* open_data_file(const char* name, const char* mode, char* path, DataPlace* place) {
    const char* const folders[3] = {"", data_folder, installed_data_folder};
    for (int i = 0; i < 3; ++i) {
        // A folder that is not set is not searched (the working folder is "").
        if (i > 0 && !folders[i][0]) continue;
        if (!join_path(path, folders[i], name)) continue;
        if (std::FILE* file = std::fopen(path, mode)) {
            if (place) *place = static_cast<DataPlace>(i);
            return file;
        }
    }
    join_path(path, "", name);
    if (place) *place = PLACE_NONE;
    return nullptr;
}

bool choose_learn_folder(bool books_here) {
    learn_folder[0] = '\0';
    if (books_here) return true;
    // The XDG base-directory rules: a relative XDG_DATA_HOME is ignored.
    char base[DATA_PATH_SIZE];
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    bool fits;
    if (xdg && xdg[0] == '/')
        fits = join_path(base, xdg, "tarvo");
    else if (home && home[0])
        fits = join_path(base, home, ".local/share/tarvo");
    else {
        out("No folder for the learn files (neither XDG_DATA_HOME nor HOME is set); nothing is learnt.\n");
        return false;
    }
    if (!fits) {
        out("The folder for the learn files would be longer than %zu characters; nothing is learnt.\n",
            DATA_PATH_SIZE - 1);
        return false;
    }
    // Each missing folder on the way is made, as mkdir -p does.
    for (char* p = base + 1;; ++p) {
        if (*p != '/' && *p != '\0') continue;
        const char kept = *p;
        *p = '\0';
        const bool made = make_directory(base);
        *p = kept;
        if (!made) {
            out("The folder %s for the learn files could not be made (%s); nothing is learnt.\n", base,
                last_error_text());
            return false;
        }
        if (kept == '\0') break;
    }
    set_folder(learn_folder, base);
    return true;
}

}  // namespace tarvo
