#include "package.hpp"

#include "intake/extract.hpp"
#include "xml_input.hpp"

#include <pugixml.hpp>
#include <zip.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel::intake::detail {

namespace {

constexpr std::string_view CFB_SIGNATURE = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view ZIP_LOCAL_HEADER = "PK\x03\x04";
constexpr std::string_view REL_OFFICE_DOCUMENT =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr std::string_view REL_OFFICE_DOCUMENT_STRICT =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";

[[noreturn]] void fail(IntakeErrorKind kind, const std::string& message) {
    throw IntakeError(kind, message);
}

/// A reader's words for what libzip reports; libzip's own (English) text for the rare rest.
std::string zip_error_text(int code) {
    switch (code) {
    case ZIP_ER_CRC:
        return "CRC が一致しません";
    case ZIP_ER_NOZIP:
        return "ZIP アーカイブの目録が見つかりません";
    case ZIP_ER_INCONS:
        return "ZIP アーカイブの構造に矛盾があります";
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return "データが途中で切れています";
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return "圧縮データが壊れています";
    case ZIP_ER_COMPNOTSUPP:
        return "対応していない圧縮方式です";
    case ZIP_ER_MULTIDISK:
        return "分割された ZIP アーカイブには対応していません";
    default:
        break;
    }
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

/// Tells an OLE compound file (old binary Word, or an encrypted OOXML document) from a zip.
[[noreturn]] void refuse_compound_file(std::string_view bytes) {
    // An encrypted OOXML package lives in a stream whose directory entry is named
    // "EncryptedPackage" in UTF-16LE.
    static constexpr std::string_view ENCRYPTED_PACKAGE_UTF16 =
        std::string_view("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    if (bytes.find(ENCRYPTED_PACKAGE_UTF16) != std::string_view::npos) {
        fail(IntakeErrorKind::PasswordProtected,
             "パスワードで保護された文書のため読み込めません。Word でパスワードを解除して"
             "保存し直してから開いてください。");
    }
    fail(IntakeErrorKind::NotDocx,
         ".docx ファイルではありません（古い Word 形式 .doc などの OLE 複合ファイルです）。"
         "Word で .docx 形式に保存し直してから開いてください。");
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* file) const noexcept { zip_fclose(file); }
};

Archive open_archive(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        throw std::bad_alloc();
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        const std::string detail = zip_error_text(code);
        zip_error_fini(&error);
        if (code == ZIP_ER_NOZIP && !bytes.starts_with(ZIP_LOCAL_HEADER)) {
            fail(IntakeErrorKind::NotDocx,
                 ".docx ファイルではありません（ZIP 形式の Word 文書として読めません）。");
        }
        if (code == ZIP_ER_MEMORY) {
            throw std::bad_alloc();
        }
        // A zip that starts like one but has no readable directory was cut short or damaged.
        fail(IntakeErrorKind::DamagedArchive,
             "ファイルが壊れています（ZIP アーカイブが途中で切れているか破損しています: " + detail +
                 "）。");
    }
    zip_error_fini(&error);
    return Archive(archive);
}

/// Streams one entry, never trusting the sizes its headers declare.
PartBuffer read_entry(zip_t* archive, zip_uint64_t index, std::size_t max_bytes,
                      std::string_view part_name) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) {
        fail(IntakeErrorKind::DamagedArchive,
             "ファイルが壊れています（" + std::string(part_name) + " の情報を読めません）。");
    }
    const std::size_t compressed =
        (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? static_cast<std::size_t>(stat.comp_size) : 0;

    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(archive));
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
            fail(IntakeErrorKind::PasswordProtected,
                 "パスワードで保護された文書のため読み込めません（" + std::string(part_name) +
                     " が暗号化されています）。");
        }
        fail(IntakeErrorKind::DamagedArchive, "ファイルが壊れています（" + std::string(part_name) +
                                                  " を開けません: " + zip_error_text(code) +
                                                  "）。");
    }

    // Never sized from the headers: the buffer grows with what actually inflates.
    constexpr std::size_t CHUNK = std::size_t{256} << 10;
    PartBuffer data;
    for (;;) {
        char* into = data.spare(CHUNK);
        const zip_int64_t got = zip_fread(file.get(), into, CHUNK);
        if (got < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(file.get()));
            const std::string reason = zip_error_text(code);
            fail(IntakeErrorKind::DamagedArchive, "ファイルが壊れています（" +
                                                      std::string(part_name) +
                                                      " を展開できません: " + reason + "）。");
        }
        if (got == 0) {
            break;
        }
        data.commit(static_cast<std::size_t>(got));
        const std::size_t total = data.size();
        if (total > max_bytes) {
            fail(IntakeErrorKind::TooLarge, "文書が大きすぎます（" + std::string(part_name) +
                                                " が展開後 " + std::to_string(max_bytes >> 20) +
                                                " MiB を超えます）。");
        }
        if (total > RATIO_GRACE_BYTES && total > MAX_INFLATE_RATIO * compressed) {
            fail(IntakeErrorKind::TooLarge,
                 "文書の圧縮率が異常なため読み込みません（" + std::string(part_name) +
                     " が圧縮サイズの 100 倍を超えて展開されます。ZIP 爆弾の疑いがあります）。");
        }
    }
    return data;
}

std::optional<zip_uint64_t> locate(zip_t* archive, const std::string& name) {
    // Part names compare case-insensitively.
    const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) {
        return std::nullopt;
    }
    return static_cast<zip_uint64_t>(index);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

/// Resolves a relationship target of the package root to a zip entry name.
std::string resolve_root_target(std::string_view target) {
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size() && hex_value(target[i + 1]) >= 0 &&
            hex_value(target[i + 2]) >= 0) {
            decoded += static_cast<char>(hex_value(target[i + 1]) * 16 + hex_value(target[i + 2]));
            i += 2;
            continue;
        }
        decoded += target[i] == '\\' ? '/' : target[i];
    }
    return normalize_part_path(decoded);
}

} // namespace

std::string normalize_part_path(std::string_view path) {
    std::vector<std::string_view> segments;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") {
            continue;
        }
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
            continue;
        }
        segments.push_back(segment);
    }
    std::string name;
    for (const std::string_view segment : segments) {
        if (!name.empty()) {
            name += '/';
        }
        name += segment;
    }
    return name;
}

namespace {

std::string_view local_name(const char* qualified) {
    const std::string_view name = qualified;
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

/// Finds the target of the officeDocument relationship in the package's root relationships.
std::string main_part_name(zip_t* archive) {
    const std::optional<zip_uint64_t> rels_index = locate(archive, "_rels/.rels");
    if (!rels_index) {
        fail(IntakeErrorKind::NoMainPart,
             "Word 文書の本文が見つかりません（パッケージの関係定義 _rels/.rels がありません）。");
    }
    PartBuffer rels = read_entry(archive, *rels_index, MAX_RELS_BYTES, "_rels/.rels");
    pugi::xml_document doc;
    parse_package_xml(rels, doc, "_rels/.rels");
    for (const pugi::xml_node rel : doc.document_element().children()) {
        if (rel.type() != pugi::node_element || local_name(rel.name()) != "Relationship") {
            continue;
        }
        const std::string_view type = rel.attribute("Type").as_string();
        if (type != REL_OFFICE_DOCUMENT && type != REL_OFFICE_DOCUMENT_STRICT) {
            continue;
        }
        if (std::string_view(rel.attribute("TargetMode").as_string()) == "External") {
            continue;
        }
        return resolve_root_target(rel.attribute("Target").as_string());
    }
    fail(IntakeErrorKind::NoMainPart,
         "Word 文書の本文が見つかりません（パッケージに本文パートへの関係がありません）。");
}

} // namespace

PartBuffer read_main_document_part(std::string_view package_bytes) {
    if (package_bytes.empty()) {
        fail(IntakeErrorKind::NotDocx, ".docx ファイルではありません（ファイルが空です）。");
    }
    if (package_bytes.starts_with(CFB_SIGNATURE)) {
        refuse_compound_file(package_bytes);
    }
    const Archive archive = open_archive(package_bytes);
    const std::string name = main_part_name(archive.get());
    const std::optional<zip_uint64_t> index =
        name.empty() ? std::nullopt : locate(archive.get(), name);
    if (!index) {
        fail(IntakeErrorKind::NoMainPart, "Word 文書の本文が見つかりません（本文パート " + name +
                                              " がパッケージにありません）。");
    }
    return read_entry(archive.get(), *index, MAX_MAIN_PART_BYTES, name);
}

std::string main_document_part_name(std::string_view package_bytes) {
    if (package_bytes.empty()) {
        fail(IntakeErrorKind::NotDocx, ".docx ファイルではありません（ファイルが空です）。");
    }
    if (package_bytes.starts_with(CFB_SIGNATURE)) {
        refuse_compound_file(package_bytes);
    }
    const Archive archive = open_archive(package_bytes);
    return main_part_name(archive.get());
}

} // namespace vantrel::intake::detail
