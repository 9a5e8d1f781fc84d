#include "catalogue/tables.hpp"

namespace vantrel::catalogue {

const ContractType* find_contract_type(std::string_view name) noexcept {
    for (const ContractType& type : CONTRACT_TYPES)
        if (type.name == name)
            return &type;
    return nullptr;
}

} // namespace vantrel::catalogue
