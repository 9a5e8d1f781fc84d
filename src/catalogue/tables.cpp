#include "catalogue/tables.hpp"

namespace vantrel::catalogue {

const ContractType* find_contract_type(std::string_view name) noexcept {
    for (const ContractType& type : CONTRACT_TYPES)
        if (type.name == name)
            return &type;
    return nullptr;
}

const ContractType* resolve_contract_type(std::string_view name_or_alias) noexcept {
    constexpr std::array<std::string_view, 3> ALIASES = {"gyomu", "nda", "baibai"};
    static_assert(ALIASES.size() == CONTRACT_TYPES.size());
    for (std::size_t i = 0; i < ALIASES.size(); ++i)
        if (name_or_alias == ALIASES[i])
            return &CONTRACT_TYPES[i];
    return find_contract_type(name_or_alias);
}

} // namespace vantrel::catalogue
