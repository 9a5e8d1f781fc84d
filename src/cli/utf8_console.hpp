#pragma once
// UTF-8 in and out of the command line, the same on every system.

#include <memory>
#include <string>
#include <vector>

namespace vantrel::cli {

/// The program's arguments as UTF-8, argv[0] included. On Windows they are read again from the
/// UTF-16 command line, because argv holds them in the ANSI code page, which loses every
/// character outside it (a Japanese name on an English Windows, an emoji on any). Elsewhere
/// argv is returned as it stands.
std::vector<std::string> utf8_arguments(int argc, char** argv);

/// While alive, text written to std::cout and std::cerr as UTF-8 reaches a Windows console as
/// the characters it spells, whatever the console's code page. Output to a pipe or a file, and
/// all output on other systems, passes through untouched, so it stays UTF-8.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vantrel::cli
