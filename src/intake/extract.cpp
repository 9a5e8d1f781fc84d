#include "intake/extract.hpp"

namespace vantrel::intake {

BlockSequence extract_structured_contract_from_docx(const std::filesystem::path& file_path) {
    (void)file_path;
    throw IntakeError(IntakeErrorKind::NotDocx, "まだ読み込めません");
}

BlockSequence extract_structured_contract_from_docx_bytes(std::string_view package_bytes) {
    (void)package_bytes;
    throw IntakeError(IntakeErrorKind::NotDocx, "まだ読み込めません");
}

} // namespace vantrel::intake
