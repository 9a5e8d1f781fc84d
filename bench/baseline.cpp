#include "bench/baseline.hpp"

#include <pugixml.hpp>
#include <zip.h>

#include <stdexcept>

namespace vantrel::bench {

void inflate_main_part(std::string_view package, std::string& out) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        zip_source_free(source);
        throw std::runtime_error("not a zip");
    }
    zip_stat_t stat;
    zip_file_t* file = nullptr;
    if (zip_stat(archive, "word/document.xml", 0, &stat) != 0 ||
        (file = zip_fopen(archive, "word/document.xml", 0)) == nullptr) {
        zip_discard(archive);
        throw std::runtime_error("no word/document.xml");
    }
    out.resize(static_cast<std::size_t>(stat.size));
    const zip_int64_t got = zip_fread(file, out.data(), out.size());
    zip_fclose(file);
    zip_discard(archive);
    if (got < 0 || static_cast<std::size_t>(got) != out.size()) {
        throw std::runtime_error("inflate failed");
    }
}

std::size_t inflate_and_parse(std::string_view package) {
    std::string xml;
    inflate_main_part(package, xml);
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(xml.data(), xml.size())) {
        throw std::runtime_error("parse failed");
    }
    return xml.size();
}

} // namespace vantrel::bench
