#pragma once

#include <string>
#include <vector>

namespace vantrel::intake {

/// One unit of contract text: a body paragraph ("本文") or one table row ("表").
/// `text` is NFKC-normalised, trimmed and never empty.
struct Block {
    std::string src;
    std::string text;

    friend bool operator==(const Block&, const Block&) = default;
};

/// Paragraph blocks first (document order), then table-row blocks (table by table, row by row).
/// A block's 0-based position is its block index; users see index + 1.
using BlockSequence = std::vector<Block>;

inline constexpr const char* SRC_BODY = "本文";
inline constexpr const char* SRC_TABLE = "表";

} // namespace vantrel::intake
