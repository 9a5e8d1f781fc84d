#include "ui/common/failure.hpp"

#include "intake/extract.hpp"
#include "intake/text.hpp"

#include <QString>

#include <cstdio>
#include <typeinfo>

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace vantrel::ui {
namespace {

std::string type_name_of(const std::exception& error) {
    const char* mangled = typeid(error).name();
#if defined(__GNUG__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status == 0 && demangled != nullptr) {
        std::string name(demangled);
        std::free(demangled);
        return name;
    }
#endif
    return mangled;
}

const char* kind_name(intake::IntakeErrorKind kind) {
    switch (kind) {
    case intake::IntakeErrorKind::FileUnreadable:
        return "FileUnreadable";
    case intake::IntakeErrorKind::NotDocx:
        return "NotDocx";
    case intake::IntakeErrorKind::PasswordProtected:
        return "PasswordProtected";
    case intake::IntakeErrorKind::DamagedArchive:
        return "DamagedArchive";
    case intake::IntakeErrorKind::NoMainPart:
        return "NoMainPart";
    case intake::IntakeErrorKind::TooLarge:
        return "TooLarge";
    case intake::IntakeErrorKind::MalformedXml:
        return "MalformedXml";
    }
    return "Unknown";
}

} // namespace

// Standard C++ before C++23 keeps no trace of where an exception was thrown; the entry point,
// the exception's type and its message say what failed and where it was caught.
void report_failure(const char* where, const std::exception& error) {
    std::string line = std::string("vantrel: ") + where + " failed: " + type_name_of(error);
    if (const auto* intake_error = dynamic_cast<const intake::IntakeError*>(&error))
        line += std::string(" [") + kind_name(intake_error->kind()) + "]";
    line += ": ";
    line += error.what();
    line += '\n';
    // One write per record, so that records of two threads never interleave.
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void report_unknown_failure(const char* where) {
    std::fprintf(stderr, "vantrel: %s failed: exception of unknown type\n", where);
    std::fflush(stderr);
}

std::string first_code_points(std::string_view message, std::size_t count) {
    // A third-party message may be in any encoding.
    std::string valid;
    if (intake::is_valid_utf8(message)) {
        valid.assign(message);
    } else {
        valid =
            QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())).toStdString();
    }
    return std::string(intake::slice_code_points(valid, 0, count));
}

} // namespace vantrel::ui
