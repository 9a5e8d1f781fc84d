#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vantrel::intake {

/// The path named by UTF-8 text. Unlike path(std::string), which reads the bytes in the
/// system's narrow encoding (the ANSI code page on Windows, where MinGW even widens byte by
/// byte), this keeps every character, so a Japanese or emoji file name opens on any system.
inline std::filesystem::path path_from_utf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

/// The path as UTF-8 text, the inverse of path_from_utf8.
inline std::string utf8_from_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace vantrel::intake
