#include "engine/type_guess.hpp"

#include "catalogue/tables.hpp"
#include "intake/text.hpp"

#include <array>
#include <string_view>

namespace vantrel::engine {

namespace {

struct TitleRule {
    std::string_view word;
    std::size_t type_index; ///< index into CONTRACT_TYPES
};

// Order matters: an NDA about an outsourcing ("業務委託に関する秘密保持契約書") is an NDA, and a
// sales agreement that mentions a consignment ("売買委託") is a sales agreement.
constexpr std::array<TitleRule, 7> TITLE_RULES = {{
    {"秘密保持", 1},
    {"売買", 2},
    {"取引基本", 2},
    {"業務委託", 0},
    {"委託", 0},
    {"請負", 0},
    {"準委任", 0},
}};

// A title is short; anything longer is the preamble or a clause.
constexpr std::size_t MAX_TITLE_CODE_POINTS = 40;
constexpr std::size_t MAX_TITLE_BLOCKS = 3;

// "第1条（目的）": the articles have begun, so the title is behind us.
bool starts_article(std::string_view text) {
    return text.starts_with("第") && text.find("条") != std::string_view::npos;
}

} // namespace

const catalogue::ContractType* guess_contract_type(std::span<const intake::Block> blocks) {
    std::size_t seen = 0;
    for (const intake::Block& block : blocks) {
        if (seen == MAX_TITLE_BLOCKS || block.src != intake::SRC_BODY ||
            starts_article(block.text) ||
            intake::code_point_count(block.text) > MAX_TITLE_CODE_POINTS)
            break;
        ++seen;
        for (const TitleRule& rule : TITLE_RULES)
            if (block.text.find(rule.word) != std::string::npos)
                return &catalogue::CONTRACT_TYPES[rule.type_index];
    }
    return nullptr;
}

} // namespace vantrel::engine
