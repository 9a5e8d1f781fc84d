#pragma once

// Every check id of the three contract types, in catalogue order.
#include "catalogue/tables.hpp"

#include <string_view>
#include <vector>

namespace vantrel::catalogue {

inline std::vector<std::string_view> all_check_ids() {
    std::vector<std::string_view> ids;
    for (const ContractType& type : CONTRACT_TYPES)
        for (const Category& category : type.checks)
            for (const CheckItem& item : category.items)
                ids.push_back(item.id);
    return ids;
}

} // namespace vantrel::catalogue
