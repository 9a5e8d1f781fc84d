#!/usr/bin/python3
"""Writes examples/nda_template.docx, a fictitious mutual NDA template with its blanks unfilled.

The party names, the address and the dates are left as template blanks (＿＿＿, 〔…〕, ○○,
"令和　年　月　日"), so the window lists them as unfilled, and its title suggests the NDA type
when the file is screened as another type. Uses only the standard library.
"""
import sys
from pathlib import Path

from make_sample_contract import W, paragraph, table, write_package

PARAGRAPHS = [
    "秘密保持契約書",
    "〔相手方会社名〕（以下「甲」という。）と○○株式会社（以下「乙」という。）は、"
    "両者間の取引の検討（以下「本目的」という。）に関して相互に開示する秘密情報の取扱いについて、"
    "次のとおり秘密保持契約（以下「本契約」という。）を締結する。",
    "第１条（秘密情報）　本契約において秘密情報とは、開示者が受領者に対し、書面、電磁的記録その他の方法で"
    "開示した技術上又は営業上の情報であって、秘密である旨を明示したものをいう。ただし、次の各号のいずれかに"
    "該当する情報は秘密情報に含まれない。（１）開示の時点で既に公知であった情報（２）開示後に受領者の責めによらず"
    "公知となった情報（３）正当な権限を有する第三者から秘密保持義務を負わずに取得した情報"
    "（４）受領者が独自に開発した情報",
    "第２条（秘密保持）　受領者は、開示者の事前の書面による承諾なく、秘密情報を第三者に開示又は漏洩してはならない。",
    "第３条（目的外使用の禁止）　受領者は、秘密情報を本目的以外に使用してはならない。",
    "第４条（返還）　受領者は、本契約が終了したとき又は開示者の請求があったときは、秘密情報を返還又は廃棄する。",
    "第５条（有効期間）　本契約の有効期間は、本契約締結日から＿＿年間とする。",
    "第６条（管轄）　本契約に関する紛争については、〔裁判所名〕を第一審の専属的合意管轄裁判所とする。",
    "本契約締結の証として本書２通を作成し、甲乙記名押印の上、各１通を保有する。",
    "令和　　年　　月　　日",
]

TABLE = [
    [("甲", 1), ("住所：＿＿＿＿＿＿＿＿　〔会社名〕　代表取締役　［氏名］", 1)],
    [("乙", 1), ("住所：＿＿＿＿＿＿＿＿　○○株式会社　代表取締役　●●　●●", 1)],
]


def document_xml() -> str:
    body = "".join(paragraph(p) for p in PARAGRAPHS) + table(TABLE) + "<w:p/>"
    return (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        f'<w:document xmlns:w="{W}"><w:body>{body}'
        '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>'
    )


def main() -> None:
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("nda_template.docx")
    write_package(out, document_xml())


if __name__ == "__main__":
    main()
