// libFuzzer target over extraction from bytes.
//
// Input starting with "PK" or anything else goes to the reader as a whole package. Input
// starting with the byte 'X' is taken as the main part's XML and wrapped into a valid package
// first, so that mutations reach the XML reader without breaking the archive's checksums.

#include "../tests/intake/docx_builder.hpp"
#include "intake/extract.hpp"
#include "intake/text.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void check_blocks(const vantrel::intake::BlockSequence& blocks) {
    bool in_table = false;
    for (const vantrel::intake::Block& block : blocks) {
        const bool table = block.src == vantrel::intake::SRC_TABLE;
        if (!table && block.src != vantrel::intake::SRC_BODY) {
            std::abort(); // unknown source label
        }
        if (in_table && !table) {
            std::abort(); // a paragraph after a table row
        }
        in_table = table;
        if (block.text.empty() || !vantrel::intake::is_valid_utf8(block.text) ||
            block.text.find('\0') != std::string::npos ||
            vantrel::intake::trim_white_space(block.text).size() != block.text.size()) {
            std::abort(); // text must be non-empty, valid UTF-8, NUL-free and trimmed
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string package;
    if (!input.empty() && input.front() == 'X') {
        package = vantrel::intake::testing::make_docx_from_part(std::string(input.substr(1)));
    } else {
        package = std::string(input);
    }
    try {
        check_blocks(vantrel::intake::extract_structured_contract_from_docx_bytes(package));
    } catch (const vantrel::intake::IntakeError& error) {
        if (std::strlen(error.what()) == 0) {
            std::abort(); // every refusal must say why
        }
    }
    return 0;
}
