// Saving a screening as a report: names, formats, and that nothing is ever written over the
// contract. The window's button goes through the same functions.
#include "support/docx_builder.hpp"
#include "ui/common/startup.hpp"
#include "ui/common/text.hpp"
#include "ui/report/report_saver.hpp"
#include "ui/worker/review_worker.hpp"

#include "catalogue/tables.hpp"
#include "engine/placeholders.hpp"
#include "engine/review.hpp"
#include "intake/extract.hpp"

#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace vantrel;
using ui::qs;
using ui::ReportFormat;

using vantrel::intake::testing::paragraph;

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QString name_of(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.filename().u16string());
}

// 2026-12-17 12:00 UTC: the same calendar day in every time zone from -11 to +11.
const auto NOON = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + std::chrono::hours{12};

} // namespace

class ReportSaverTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ui::install_font_substitutions();
        QVERIFY(dir_.isValid());
        // A contract whose name and text need care: kanji, a space, an emoji, markup, an ampersand.
        path_ = std::filesystem::path(dir_.path().toStdU16String()) /
                std::filesystem::path(u8"業務委託 契約📄.docx");
        const std::string body =
            paragraph("業務委託契約書") +
            paragraph("第1条（目的）甲は乙に &lt;script&gt;alert(1)&lt;/script&gt; &amp; "
                      "システム開発業務を委託する。") +
            paragraph("第2条（報酬）甲は乙に報酬を支払う。支払期日は月末締め翌月末払いとする。") +
            paragraph("代表者 ＿＿＿＿");
        std::ofstream(path_, std::ios::binary) << vantrel::intake::testing::make_docx(body);

        contract_.path = path_;
        contract_.bytes = intake::read_package_file(path_);
        contract_.text = intake::extract_contract_text(contract_.bytes);
        contract_.blanks = engine::find_placeholders(contract_.text.blocks);
        results_ = engine::run_review(catalogue::CONTRACT_TYPES[0], contract_.text.blocks);
        report_ = ui::make_report(contract_, catalogue::CONTRACT_TYPES[0], results_, NOON);
    }

    void defaultNameBesideTheContract() {
        const struct {
            ReportFormat format;
            const char16_t* name;
        } cases[] = {
            {ReportFormat::Html, u"業務委託 契約📄_チェック結果_20261217.html"},
            {ReportFormat::Pdf, u"業務委託 契約📄_チェック結果_20261217.pdf"},
            {ReportFormat::Word, u"業務委託 契約📄_チェック結果_20261217.docx"},
        };
        for (const auto& c : cases) {
            const std::filesystem::path p = ui::default_report_path(path_, c.format, NOON);
            QCOMPARE(name_of(p), QString::fromUtf16(c.name));
            QCOMPARE(p.parent_path(), path_.parent_path());
        }
    }

    void formatFromFilterElseExtension() {
        const struct {
            const char* path;
            const char* filter;
            const char* saved;
            ReportFormat format;
        } cases[] = {
            {"/r/a.html", "HTML (*.html)", "a.html", ReportFormat::Html},
            {"/r/a", "PDF (*.pdf)", "a.pdf", ReportFormat::Pdf},
            {"/r/a.pdf", "コメント付き Word (*.docx)", "a.pdf.docx", ReportFormat::Word},
            {"/r/a.DOCX", "", "a.DOCX", ReportFormat::Word},
            {"/r/a.txt", "", "a.txt.html", ReportFormat::Html},
        };
        for (const auto& c : cases) {
            const ui::SaveTarget t = ui::resolve_save_target(qs(c.path), qs(c.filter));
            QCOMPARE(name_of(t.path), qs(c.saved));
            QCOMPARE(t.format, c.format);
        }
    }

    void eachFormatWritten() {
        const auto target = [&](const char* name) {
            return std::filesystem::path(dir_.path().toStdU16String()) / name;
        };
        ui::write_report(target("r.html"), ReportFormat::Html, contract_, report_);
        const std::string html = read_all(target("r.html"));
        QVERIFY(html.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp;") != std::string::npos);
        QVERIFY(html.find("<script") == std::string::npos);
        QVERIFY(html.find(report_.file.sha256) != std::string::npos);

        ui::write_report(target("r.pdf"), ReportFormat::Pdf, contract_, report_);
        const std::string pdf = read_all(target("r.pdf"));
        QVERIFY(pdf.starts_with("%PDF-"));
        // Embedded font programs, so the Japanese reads the same without the fonts installed.
        QVERIFY(pdf.find("/FontFile") != std::string::npos);

        ui::write_report(target("r.docx"), ReportFormat::Word, contract_, report_);
        const std::string copy = read_all(target("r.docx"));
        QVERIFY(intake::extract_structured_contract_from_docx_bytes(copy) == contract_.text.blocks);
        QVERIFY(copy.find("word/comments.xml") != std::string::npos);
    }

    void neverOverTheContract() {
        const std::string before = read_all(path_);
        for (ReportFormat format : {ReportFormat::Html, ReportFormat::Pdf, ReportFormat::Word}) {
            bool refused = false;
            try {
                ui::write_report(path_, format, contract_, report_);
            } catch (const std::exception& error) {
                refused = true;
                QVERIFY2(!QString::fromUtf8(error.what()).isEmpty(), error.what());
            }
            QVERIFY(refused);
            QCOMPARE(read_all(path_), before);
        }
    }

private:
    QTemporaryDir dir_;
    std::filesystem::path path_;
    ui::LoadedContract contract_;
    engine::CheckResultMap results_;
    report::Report report_;
};

QTEST_MAIN(ReportSaverTest)
#include "report_saver_test.moc"
