#pragma once

#include <QString>

#include <string_view>

namespace vantrel::ui {

/// The one place where core UTF-8 text becomes a QString.
inline QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace vantrel::ui
