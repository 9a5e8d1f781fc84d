#include "report/safe_write.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace vantrel::report {

namespace fs = std::filesystem;

namespace {

std::string shown(const fs::path& p) {
    const std::u8string u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

/// A name no other writer in this process or another one picks at the same moment.
fs::path temporary_beside(const fs::path& target) {
    static std::atomic<unsigned long long> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string suffix =
        ".vantrel-" + std::to_string(stamp) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
    fs::path temp = target;
    temp += suffix;
    return temp;
}

} // namespace

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error)) {
        const bool same = fs::equivalent(a, b, error);
        if (!error) {
            return same;
        }
    }
    const fs::path left = fs::weakly_canonical(fs::absolute(a, error), error);
    const fs::path right = fs::weakly_canonical(fs::absolute(b, error), error);
    return left.lexically_normal() == right.lexically_normal();
}

void write_file_safely(const fs::path& target, std::string_view bytes,
                       std::span<const fs::path> inputs) {
    for (const fs::path& input : inputs) {
        if (same_file(target, input)) {
            throw WriteError("入力ファイルを上書きしないため、書き込みを中止しました: " +
                             shown(target));
        }
    }
    std::error_code error;
    if (fs::is_directory(target, error)) {
        throw WriteError("出力先がフォルダーです: " + shown(target));
    }
    const fs::path temp = temporary_beside(target);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw WriteError("出力ファイルを作成できません（フォルダーがないか、書き込みの権限が"
                             "ありません）: " +
                             shown(target));
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, error);
            throw WriteError("出力ファイルを書き込めません（ディスクの空き容量が足りない可能性が"
                             "あります）: " +
                             shown(target));
        }
        out.close();
        if (!out) {
            fs::remove(temp, error);
            throw WriteError("出力ファイルを書き込めません: " + shown(target));
        }
    }
    fs::rename(temp, target, error);
    if (error) {
        fs::remove(temp, error);
        throw WriteError("出力ファイルを保存できません（使用中か、書き込みの権限がありません）: " +
                         shown(target));
    }
}

} // namespace vantrel::report
