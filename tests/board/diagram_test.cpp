// The board diagram in both orientations.
#include <cstdio>
#include <sstream>

#include "board/diagram.h"
#include "support/board_fixture.h"

namespace tarvo::test {
namespace {

// The stream gets one byte less than the zeroed buffer, so the text ends in a zero byte however
// much is printed. The stream is closed before the buffer is read because fclose flushes what
// stdio still holds.
std::string diagram(int orientation) {
    char buffer[4096] = {};
    std::FILE* stream = fmemopen(buffer, sizeof buffer - 1, "w");
    print_board(stream, orientation);
    std::fclose(stream);
    return buffer;
}

TEST(Diagram, WhiteAtTheBottom) {
    setup_start();
    const std::string sep = "  +----+----+----+----+----+----+----+----+\n";
    std::string expected = sep;
    expected += "8 | *R | *N | *B | *Q | *K | *B | *N | *R |\n" + sep;
    expected += "7 | *P | *P | *P | *P | *P | *P | *P | *P |\n" + sep;
    for (int r = 6; r >= 3; --r) expected += std::to_string(r) + " |    |    |    |    |    |    |    |    |\n" + sep;
    expected += "2 |  P |  P |  P |  P |  P |  P |  P |  P |\n" + sep;
    expected += "1 |  R |  N |  B |  Q |  K |  B |  N |  R |\n" + sep;
    expected += "\n     a    b    c    d    e    f    g    h\n\n";
    EXPECT_EQ(diagram(1), expected);
}

TEST(Diagram, BlackAtTheBottom) {
    setup("4k3/8/8/8/8/8/8/R3K2n w - -");
    std::vector<std::string> lines;
    std::stringstream text(diagram(0));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[1], "1 | *N |    |    |  K |    |    |    |  R |");
    EXPECT_EQ(lines[15], "8 |    |    |    | *K |    |    |    |    |");
    EXPECT_EQ(lines[18], "     h    g    f    e    d    c    b    a");
}

}  // namespace
}  // namespace tarvo::test
