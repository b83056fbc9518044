// The search of the data folders, the folder of the learn files, and the
// paths too long to be built.
#include "core/data_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;

// A fresh tree: work/ (the working folder while the test runs), data/ and
// installed/; the environment variables the unit reads are put back after.
class DataFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        old_dir = fs::current_path();
        char dir_template[] = "/tmp/tarvo-data-XXXXXX";
        root = mkdtemp(dir_template);
        for (const char* sub : {"work", "data", "installed"}) fs::create_directories(root / sub);
        fs::current_path(root / "work");
        for (const char* name : {"XDG_DATA_HOME", "HOME", "TARVO_DATA"}) {
            const char* value = std::getenv(name);
            saved_env.push_back({name, value ? value : "", value != nullptr});
        }
        data_folder[0] = installed_data_folder[0] = learn_folder[0] = '\0';
    }
    void TearDown() override {
        for (const auto& e : saved_env) {
            if (e.set)
                setenv(e.name, e.value.c_str(), 1);
            else
                unsetenv(e.name);
        }
        data_folder[0] = installed_data_folder[0] = learn_folder[0] = '\0';
        fs::current_path(old_dir);
        fs::remove_all(root);
    }
    void put(const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    }
    // The path open_data_file finds for name, its place, and what it reads.
    static std::string find(const char* name, DataPlace* place, std::string* text) {
        char path[DATA_PATH_SIZE];
        std::FILE* file = open_data_file(name, "r", path, place);
        text->clear();
        if (file) {
            for (int c; (c = std::fgetc(file)) != EOF;) text->push_back(static_cast<char>(c));
            std::fclose(file);
        }
        return path;
    }
    struct SavedEnv {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<SavedEnv> saved_env;
    fs::path old_dir, root;
};

// Working folder, then the data folder, then the installed folder, file by
// file; a folder that is not set is not searched.
TEST_F(DataFiles, EachFileComesFromTheFirstFolderThatHasIt) {
    put("work/normal.opn", "w");
    put("data/normal.opn", "d");
    put("installed/normal.opn", "i");
    put("data/zh.opn", "d");
    put("installed/zh.opn", "i");
    put("installed/stb/2pieces.bin", "i");
    put("work/tarvo.rc", "w");
    const std::string data = (root / "data").string(), installed = (root / "installed").string() + "/";
    ASSERT_TRUE(set_folder(data_folder, data.c_str()));
    ASSERT_TRUE(set_folder(installed_data_folder, installed.c_str()));
    struct Case {
        const char* name;
        std::string path;
        DataPlace place;
        const char* text;
    } const cases[] = {
        {"normal.opn", "normal.opn", PLACE_WORKING, "w"},
        {"zh.opn", data + "/zh.opn", PLACE_DATA_FOLDER, "d"},
        {"stb/2pieces.bin", installed + "stb/2pieces.bin", PLACE_INSTALLED, "i"},
        {"tarvo.rc", "tarvo.rc", PLACE_WORKING, "w"},
        {"bug.opn", "bug.opn", PLACE_NONE, ""},
    };
    for (const Case& c : cases) {
        DataPlace place;
        std::string text;
        EXPECT_EQ(find(c.name, &place, &text), c.path) << c.name;
        EXPECT_EQ(place, c.place) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
    // Without a data folder the installed one comes next.
    data_folder[0] = '\0';
    DataPlace place;
    std::string text;
    EXPECT_EQ(find("zh.opn", &place, &text), installed + "zh.opn");
    EXPECT_EQ(place, PLACE_INSTALLED);
    installed_data_folder[0] = '\0';
    EXPECT_EQ(find("zh.opn", &place, &text), "zh.opn");
    EXPECT_EQ(place, PLACE_NONE);
}

// Paths of DATA_PATH_SIZE characters or more are refused, never cut.
TEST_F(DataFiles, PathsThatDoNotFitAreRefused) {
    char path[DATA_PATH_SIZE];
    const std::string folder(DATA_PATH_SIZE - 12, 'f');
    EXPECT_TRUE(join_path(path, folder.c_str(), "normal.opn"));  // one byte to spare
    EXPECT_EQ(std::string(path), folder + "/normal.opn");
    EXPECT_FALSE(join_path(path, folder.c_str(), "losers.opn1"));
    const std::string whole(DATA_PATH_SIZE, 'x');
    EXPECT_FALSE(set_folder(data_folder, whole.c_str()));
    EXPECT_STREQ(data_folder, "");
    EXPECT_TRUE(set_folder(data_folder, whole.substr(1).c_str()));
    // A file whose path would be too long in a folder is not looked for there.
    put("installed/normal.opn", "i");
    ASSERT_TRUE(set_folder(installed_data_folder, (root / "installed").c_str()));
    char found[DATA_PATH_SIZE];
    std::FILE* file = open_data_file("normal.opn", "r", found);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(std::string(found), (root / "installed/normal.opn").string());
}

// TARVO_DATA gives the data folder unless --datadir gave one.
TEST_F(DataFiles, TheEnvironmentGivesTheDataFolderAfterTheCommandLine) {
    setenv("TARVO_DATA", "/from/environment", 1);
    data_folder_from_environment();
    EXPECT_STREQ(data_folder, "/from/environment");
    set_folder(data_folder, "/from/command/line");
    data_folder_from_environment();
    EXPECT_STREQ(data_folder, "/from/command/line");
    data_folder[0] = '\0';
    setenv("TARVO_DATA", std::string(DATA_PATH_SIZE, 'x').c_str(), 1);
    testing::internal::CaptureStdout();
    data_folder_from_environment();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TARVO_DATA is longer than 4095 characters and is not used.\n");
    EXPECT_STREQ(data_folder, "");
}

// The learn files stay beside books of the working folder; otherwise they
// go to the user's data folder, made with the folders above it when missing.
TEST_F(DataFiles, TheLearnFolder) {
    const std::string home = (root / "home").string(), xdg = (root / "xdg/deeper").string(),
                      under_file = (root / "plain_file").string();
    fs::create_directories(home);
    put("plain_file", "");
    struct Case {
        const char* xdg;  // null: unset
        const char* home;
        bool books_here;
        bool usable;
        std::string folder;
        std::string said;
    } const cases[] = {
        {xdg.c_str(), home.c_str(), true, true, "", ""},
        {xdg.c_str(), home.c_str(), false, true, xdg + "/tarvo", ""},
        {"relative/xdg", home.c_str(), false, true, home + "/.local/share/tarvo", ""},
        {nullptr, home.c_str(), false, true, home + "/.local/share/tarvo", ""},
        {"", nullptr, false, false, "",
         "No folder for the learn files (neither XDG_DATA_HOME nor HOME is set); nothing is learnt.\n"},
        {under_file.c_str(), home.c_str(), false, false, "",
         "The folder " + under_file + "/tarvo" +
             " for the learn files could not be made (Not a directory); nothing is learnt.\n"},
    };
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (c.home)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        testing::internal::CaptureStdout();
        EXPECT_EQ(choose_learn_folder(c.books_here), c.usable) << c.folder;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said) << c.folder;
        EXPECT_EQ(std::string(learn_folder), c.folder);
        EXPECT_TRUE(c.folder.empty() || fs::is_directory(c.folder)) << c.folder;
    }
    setenv("XDG_DATA_HOME", ("/" + std::string(DATA_PATH_SIZE - 6, 'x')).c_str(), 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(choose_learn_folder(false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "The folder for the learn files would be longer than 4095 characters; nothing is learnt.\n");
}

}  // namespace
}  // namespace tarvo::test
