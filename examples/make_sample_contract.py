#!/usr/bin/python3
"""Writes examples/sample_contract.docx, a short fictitious outsourcing agreement.

The contract is complete in most places but deliberately leaves some clauses out or weak
(no force-majeure, anti-social-forces or employment-relationship clause, no liability cap),
so that a screening shows Yes, Review and No cards and raises alerts. Run it again after
editing the text; it uses only the standard library.
"""
import sys
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape

PARAGRAPHS = [
    "業務委託契約書",
    "株式会社サンプル商事（以下「甲」という。）と合同会社テスト開発（以下「乙」という。）は、"
    "甲が乙に委託する業務に関し、以下のとおり業務委託契約（以下「本契約」という。）を締結する。",
    "第１条（目的）　本契約は、甲の社内業務システムの開発に関し、甲が乙に業務を委託し、"
    "乙がこれを受託するための条件を定めることを目的とする。",
    "第２条（委託業務）　甲は乙に対し、別紙に定める業務（以下「本業務」という。）を委託し、"
    "乙はこれを受託する。本業務の業務内容の詳細は別紙のとおりとする。",
    "第３条（業務の遂行）　乙は、善管注意義務をもって、専門家として通常求められる水準で本業務を遂行する。",
    "第４条（再委託）　乙は、甲の事前の書面による承諾を得た場合に限り、本業務の一部を第三者に再委託する"
    "ことができる。この場合、乙は再委託先の行為について甲に対し連帯して責任を負う。",
    "第５条（報告）　乙は、甲に対し、毎月末日までに本業務の進捗状況を書面により報告する。",
    "第６条（委託料）　甲は乙に対し、本業務の対価として、月額金５０万円（消費税別途）を支払う。",
    "第７条（支払方法）　甲は、前条の委託料を、毎月末日締め翌月末日までに乙の指定する銀行口座に振込により"
    "支払う。振込手数料は甲の負担とする。",
    "第８条（費用）　本業務の遂行に必要な交通費その他の経費は、乙の負担とする。"
    "ただし、甲が事前に承認した実費はこの限りでない。",
    "第９条（納品及び検収）　乙は、別紙に定める納期までに成果物を納品する。甲は、納品を受けた日から"
    "１０日以内に検査を行い、合格又は不合格を乙に通知する。",
    "第１０条（知的財産権）　成果物に関する著作権（著作権法第２７条及び第２８条に定める権利を含む。）は、"
    "委託料の支払完了時に乙から甲に移転する。",
    "第１１条（秘密保持）　甲及び乙は、本契約に関して相手方から開示された秘密情報を、相手方の事前の"
    "書面による承諾なく第三者に開示又は漏洩してはならない。",
    "第１２条（個人情報）　乙は、本業務に関して取り扱う個人情報を、個人情報保護法その他の法令に従い"
    "適切に取り扱う。",
    "第１３条（損害賠償）　甲又は乙は、本契約に違反して相手方に損害を与えたときは、その損害を賠償する"
    "責任を負う。",
    "第１４条（契約期間）　本契約の有効期間は、２０２７年４月１日から２０２８年３月３１日までとする。"
    "期間満了の１か月前までにいずれからも申出がないときは、同一条件で１年間自動更新する。",
    "第１５条（解除）　甲又は乙は、相手方が本契約に違反し、相当の期間を定めて催告したにもかかわらず"
    "是正されないときは、本契約を解除することができる。",
    "第１６条（契約終了時の措置）　本契約が終了したときは、乙は、甲から提供を受けた資料及びデータを"
    "甲に返還し、又は廃棄する。",
    "第１７条（権利義務の譲渡禁止）　甲及び乙は、相手方の書面による承諾なく、本契約上の地位及び"
    "権利義務を第三者に譲渡してはならない。",
    "第１８条（準拠法及び管轄）　本契約は日本法に準拠し、本契約に関する紛争については、"
    "東京地方裁判所を第一審の専属的合意管轄裁判所とする。",
    "本契約締結の証として本書２通を作成し、甲乙記名押印の上、各１通を保有する。",
    "２０２７年３月１５日",
]

# 別紙: the work items, as a table with a heading row merged across both columns.
TABLE = [
    [("別紙　業務内容", 2)],
    [("項目", 1), ("内容", 1)],
    [("業務内容", 1), ("社内業務システムの要件定義、設計、開発及びテスト", 1)],
    [("成果物", 1), ("設計書、ソースコード、テスト報告書", 1)],
    [("納期", 1), ("２０２７年９月３０日", 1)],
]

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"


def paragraph(text: str) -> str:
    return f'<w:p><w:r><w:t xml:space="preserve">{escape(text)}</w:t></w:r></w:p>'


def table(rows) -> str:
    out = ['<w:tbl><w:tblGrid><w:gridCol w:w="2400"/><w:gridCol w:w="6600"/></w:tblGrid>']
    for row in rows:
        out.append("<w:tr>")
        for text, span in row:
            props = f'<w:tcPr><w:gridSpan w:val="{span}"/></w:tcPr>' if span > 1 else ""
            out.append(f"<w:tc>{props}{paragraph(text)}</w:tc>")
        out.append("</w:tr>")
    out.append("</w:tbl>")
    return "".join(out)


def document_xml() -> str:
    body = "".join(paragraph(p) for p in PARAGRAPHS) + table(TABLE) + "<w:p/>"
    return (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        f'<w:document xmlns:w="{W}"><w:body>{body}'
        '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>'
    )


CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    "</Types>"
)

RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" '
    'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
    'Target="word/document.xml"/>'
    "</Relationships>"
)


def write_package(out: Path, main_part: str) -> None:
    """Writes a minimal .docx around `main_part` (word/document.xml)."""
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        # Fixed timestamps keep the file byte-identical across runs.
        for name, data in (("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", RELS),
                           ("word/document.xml", main_part)):
            info = zipfile.ZipInfo(name, date_time=(2027, 3, 15, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data.encode("utf-8"))
    print(out)


def main() -> None:
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("sample_contract.docx")
    write_package(out, document_xml())


if __name__ == "__main__":
    main()
