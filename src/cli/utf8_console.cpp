#include "cli/utf8_console.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <shellapi.h> // after windows.h, which it needs

#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <streambuf>
#endif

namespace vantrel::cli {

#ifdef _WIN32

namespace {

std::string utf8_from_wide(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
    out.pop_back(); // the terminating null
    return out;
}

// Collects UTF-8 bytes and writes them to a console as UTF-16, which the console shows as
// characters under any code page. A character split across two writes waits for its tail.
class ConsoleBuf : public std::streambuf {
public:
    explicit ConsoleBuf(HANDLE console) : console_(console) {
        setp(buf_.data(), buf_.data() + buf_.size());
    }
    ~ConsoleBuf() override { ConsoleBuf::sync(); }

protected:
    int_type overflow(int_type ch) override {
        if (sync() != 0) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    int sync() override {
        const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
        const std::size_t whole = complete_prefix(pending);
        if (whole > 0 && !write(whole)) {
            return -1;
        }
        // Keep the unfinished character at the front for the next write.
        const std::size_t rest = pending - whole;
        for (std::size_t i = 0; i < rest; ++i) {
            buf_[i] = buf_[whole + i];
        }
        setp(buf_.data(), buf_.data() + buf_.size());
        pbump(static_cast<int>(rest));
        return 0;
    }

private:
    // The length of the longest prefix of the buffer that ends on a character boundary.
    std::size_t complete_prefix(std::size_t n) const {
        std::size_t start = n;
        while (start > 0 && n - start < 4) {
            const auto byte = static_cast<unsigned char>(buf_[start - 1]);
            --start;
            if ((byte & 0xC0U) != 0x80U) { // a lead byte or ASCII
                const std::size_t need = byte < 0x80U    ? 1
                                         : byte >= 0xF0U ? 4
                                         : byte >= 0xE0U ? 3
                                                         : 2;
                return n - start >= need ? n : start;
            }
        }
        return n; // no lead byte nearby: invalid text, written as it is
    }

    bool write(std::size_t n) {
        const int size = static_cast<int>(n);
        const int wide_size = MultiByteToWideChar(CP_UTF8, 0, buf_.data(), size, nullptr, 0);
        if (wide_size <= 0) {
            return false;
        }
        std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, buf_.data(), size, wide.data(), wide_size);
        DWORD written = 0;
        return WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written,
                             nullptr) != 0;
    }

    HANDLE console_;
    std::array<char, 4096> buf_{};
};

// Routes one stream through a ConsoleBuf when its handle is a console.
class StreamRoute {
public:
    StreamRoute(std::ostream& stream, DWORD handle_id) : stream_(stream) {
        const HANDLE handle = GetStdHandle(handle_id);
        DWORD mode = 0;
        if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
            GetConsoleMode(handle, &mode) == 0) {
            // A pipe or a file: the UTF-8 bytes go out unchanged, line ends included (the CRT's
            // text mode would turn the CSV's CRLF into CR CR LF).
            _setmode(handle_id == STD_OUTPUT_HANDLE ? _fileno(stdout) : _fileno(stderr), _O_BINARY);
            return;
        }
        stream_.flush();
        buf_ = std::make_unique<ConsoleBuf>(handle);
        old_ = stream_.rdbuf(buf_.get());
    }
    ~StreamRoute() {
        if (buf_) {
            stream_.flush();
            stream_.rdbuf(old_);
        }
    }
    StreamRoute(const StreamRoute&) = delete;
    StreamRoute& operator=(const StreamRoute&) = delete;

private:
    std::ostream& stream_;
    std::unique_ptr<ConsoleBuf> buf_;
    std::streambuf* old_ = nullptr;
};

} // namespace

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr || count != argc) {
        if (wide != nullptr) {
            LocalFree(wide);
        }
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        args.push_back(utf8_from_wide(wide[i]));
    }
    LocalFree(wide);
    return args;
}

struct Utf8Console::Impl {
    StreamRoute out{std::cout, STD_OUTPUT_HANDLE};
    StreamRoute err{std::cerr, STD_ERROR_HANDLE};
};

Utf8Console::Utf8Console() : impl_(std::make_unique<Impl>()) {}
Utf8Console::~Utf8Console() = default;

#else

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

struct Utf8Console::Impl {};
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

#endif

} // namespace vantrel::cli
