// Colour-mirrored twins of test positions (the board turned over, the colours
// exchanged), for the symmetry tests of the evaluations.
#pragma once

#include <string>

namespace tarvo::test {

inline std::string swapped_case(std::string s) {
    for (char& c : s)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
}

// The FEN's first field with the ranks in reverse order and the colours exchanged.
inline std::string mirrored_placement(const std::string& placement) {
    std::string out, rank;
    for (size_t i = 0; i <= placement.size(); ++i) {
        if (i == placement.size() || placement[i] == '/') {
            out = out.empty() ? rank : rank + "/" + out;
            rank.clear();
            continue;
        }
        rank += placement[i];
    }
    return swapped_case(out);
}

// The whole FEN mirrored: the other side to move, the castling rights
// exchanged, no en-passant square, the counters reset.
inline std::string mirrored_fen(const std::string& fen) {
    const size_t space = fen.find(' ');
    const std::string rest = space == std::string::npos ? "w -" : fen.substr(space + 1);
    const size_t castling_end = rest.find(' ', 2);
    const std::string castling = rest.size() > 2 ? rest.substr(2, castling_end == std::string::npos ? std::string::npos : castling_end - 2) : "-";
    return mirrored_placement(fen.substr(0, space)) + (rest[0] == 'w' ? " b " : " w ") + swapped_case(castling) + " - 0 1";
}

}  // namespace tarvo::test
