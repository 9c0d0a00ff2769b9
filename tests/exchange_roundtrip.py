#!/usr/bin/python3
"""The Excel round trip through bidctl: export a priced project, clear its prices, import the
workbook back; a workbook changed by another program (openpyxl); a subcontractor's own workbook;
damaged and refused workbooks, which must leave BID.DBF as it was."""
import io
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

BIDCTL = sys.argv[1]


def run(*args):
    p = subprocess.run([BIDCTL, *args], capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def limited_run(limit, *args):
    """bidctl with files limited to `limit` bytes; SIGXFSZ ignored, so a write past it fails EFBIG."""
    def limit_files():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    p = subprocess.run([BIDCTL, *args], capture_output=True, text=True, preexec_fn=limit_files)
    return p.returncode, p.stdout, p.stderr


def ok(*args):
    code, out, err = run(*args)
    assert code == 0, (args, err)
    return out


def lines(d):
    return [json.loads(l) for l in ok("dump", d).splitlines()]


def items(d):
    return [l for l in lines(d) if l["F_PART"][0] == "U" and l["F_QQTY"] != 0 and l["F_3SW"] == " "
            and l["F_LVL"] >= l["F_NLVL"]]


def dbf(d):
    with open(os.path.join(d, "BID.DBF"), "rb") as f:
        return f.read()


def calc_all(d):
    for part in ("1", "2", "3"):
        ok("calc", d, "--part", part)


def review(d, book):
    return [json.loads(l) for l in ok("import", d, book, "--json").splitlines()]


def main():
    with tempfile.TemporaryDirectory() as t:
        d = os.path.join(t, "p")
        ok("sample", d, "--lines", "80", "--seed", "7")
        ok("check", d)
        priced = items(d)
        assert len(priced) > 20
        # Every second line by one unit price, the others by 재/노/경 with odd won and quantities.
        split_lines = set()
        for i, l in enumerate(priced):
            part = l["F_PART"][1]
            if i % 2:
                ok("price", d, "--part", part, "--seq", str(l["F_SEQ"]), "--price", str(1000 + 37 * i))
            else:
                ok("price", d, "--part", part, "--seq", str(l["F_SEQ"]), "--split", str(500 + i), str(300 + 7 * i), str(i))
                split_lines.add((l["F_PART"], l["F_SEQ"]))
        calc_all(d)
        reference = dbf(d)

        book = os.path.join(t, "statement.xlsx")
        ok("export", d, "--xlsx", book)

        # Numbers as numbers, the key column hidden, header frozen and repeated, A4 landscape.
        wb = openpyxl.load_workbook(book)
        assert wb.sheetnames[0] == "총괄집계", wb.sheetnames
        ws = wb.worksheets[1]
        assert [c.value for c in ws[6]][:7] == ["공종명", "규격", "수량", "단위", "단가", "금액", "비고"]
        assert ws.column_dimensions["N"].hidden and ws.freeze_panes == "A7" and ws.print_title_rows == "$6:$6"
        assert ws.page_setup.orientation == "landscape" and str(ws.page_setup.paperSize) == "9"
        row = next(r for r in ws.iter_rows(min_row=7) if isinstance(r[2].value, float) and r[2].value % 1)
        assert isinstance(row[4].value, (int, float)) and row[2].number_format == "#,##0.000", row
        assert row[5].number_format == "#,##0"

        # Clear every price the way it was entered, then take them back from the workbook.
        for l in priced:
            args = ["--split", "0", "0", "0"] if (l["F_PART"], l["F_SEQ"]) in split_lines else ["--price", "0"]
            ok("price", d, "--part", l["F_PART"][1], "--seq", str(l["F_SEQ"]), *args)
        calc_all(d)
        assert dbf(d) != reference
        before = dbf(d)
        out = ok("import", d, book)
        assert dbf(d) == before, "import without --apply writes nothing"
        assert "적용할 줄 {}개".format(len(priced)) in out, out
        ok("import", d, book, "--apply")
        calc_all(d)
        assert dbf(d) == reference, "the prices came back byte for byte"

        # A price changed in another program comes in.
        wb = openpyxl.load_workbook(book)
        ws = wb.worksheets[1]
        target = next(r for r in ws.iter_rows(min_row=7) if r[13].value and r[4].value and
                      (r[13].value.split(":")[0], int(r[13].value.split(":")[1])) not in split_lines)
        target[4].value = 4321
        target[7].value = 4321
        changed = os.path.join(t, "changed.xlsx")
        wb.save(changed)
        proposals = review(d, changed)
        ticked = [p for p in proposals if p["ticked"]]
        assert len(ticked) == 1 and ticked[0]["proposed"][0]["unit"] == 4321, ticked
        ok("import", d, changed, "--apply")
        part, seq = target[13].value.split(":")
        line = next(l for l in lines(d) if l["F_PART"] == part and l["F_SEQ"] == int(seq))
        assert line["F_PRIC"] == 4321 and line["F_MA0"] == 4321, line

        # A subcontractor's workbook: a merged title, other column order, extra columns, names
        # spaced differently, full-width 규격, a row for nothing in the statement.
        sub = openpyxl.Workbook()
        ws = sub.active
        ws.title = "견적서"
        ws["A1"] = "견 적 서"
        ws.merge_cells("A1:G1")
        ws["A2"] = "(주)하도급 — 2026년"
        ws.append([])
        ws.append(["번호", "품 명", "단위", "규 격", "수량", "비고", "단 가", "금액"])
        mine = items(d)[:3]
        for i, l in enumerate(mine):
            name = " ".join(l["F_DES"].strip())  # every character spaced
            size = l["F_SIZE"].strip().replace("1", "１")
            ws.append([i + 1, name, l["F_QUNIT"].strip(), size, 3, "", 777 + i, None])
        ws.append([9, "없는 자재", "EA", "특수", 1, "", 5, 5])
        subfile = os.path.join(t, "sub.xlsx")
        sub.save(subfile)
        proposals = review(d, subfile)
        matched = [p for p in proposals if p["status"] == "matched"]
        assert {(p["part"], p["seq"]) for p in matched} >= {(l["F_PART"].strip(), l["F_SEQ"]) for l in mine}, proposals
        assert all(p["proposed"][0]["unit"] in (777, 778, 779) for p in matched)
        unmatched = [p for p in proposals if p["status"] == "unmatched"]
        assert [p["name"] for p in unmatched] == ["없는 자재"], unmatched
        assert unmatched[0]["source"] == "시트 '견적서' 8행", unmatched

        # Refused workbooks: a clear message, exit status 1, BID.DBF untouched.
        before = dbf(d)
        damaged = {}
        raw = open(book, "rb").read()
        damaged["truncated.xlsx"] = (raw[: len(raw) // 2], "손상")
        buf = io.BytesIO()
        with zipfile.ZipFile(book) as src, zipfile.ZipFile(buf, "w") as dst:
            for item in src.infolist():
                data = src.read(item.filename)
                if item.filename == "xl/worksheets/sheet2.xml":
                    data = data[: len(data) // 2] + b"<c r=\"A\"><v>"
                dst.writestr(item, data)
        damaged["badxml.xlsx"] = (buf.getvalue(), "sheet2.xml")
        damaged["old.xls"] = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 600, "옛 엑셀 형식(.xls)")
        damaged["locked.xlsx"] = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 100 + "EncryptionInfo".encode("utf-16-le"), "암호로 보호된")
        damaged["text.xlsx"] = (b"just some text", "엑셀 통합 문서(.xlsx)가 아닙니다")
        wb = openpyxl.load_workbook(book)
        wb.worksheets[1]["E10"] = "만원"
        wb.save(os.path.join(t, "textprice.xlsx"))
        damaged["textprice.xlsx"] = (None, "단가 칸에 숫자가 아닌 값 '만원'")
        wb = openpyxl.load_workbook(book)
        big = next(r for r in wb.worksheets[1].iter_rows(min_row=7) if r[2].value and r[2].value > 2 and r[13].value
                   and (r[13].value.split(":")[0], int(r[13].value.split(":")[1])) not in split_lines and r[4].value)
        big[4].value = 999999999999
        big[7].value = 999999999999
        wb.save(os.path.join(t, "limit.xlsx"))
        damaged["limit.xlsx"] = (None, "금액이 1조원을 초과했습니다.")
        for name, (data, message) in damaged.items():
            path = os.path.join(t, name)
            if data is not None:
                with open(path, "wb") as f:
                    f.write(data)
            code, _, err = run("import", d, path, "--apply")
            assert code == 1 and message in err, (name, code, err)
            assert dbf(d) == before, name + " wrote to BID.DBF"
        code, _, err = run("import", d, os.path.join(t, "missing.xlsx"))
        assert code == 1 and "파일을 열 수 없습니다" in err, err

        # Sheet names follow Excel's rules; export refuses nothing for odd sub-work names.
        code, _, err = run("export", d, "--xlsx", os.path.join(t, "no", "such", "dir.xlsx"))
        assert code == 1 and err, err

        # A workbook that cannot be written whole is a failure that leaves the old workbook as it was
        # and nothing beside it: a device as the target, a disk that fills up midway.
        code, out, err = run("export", d, "--xlsx", "/dev/full")
        assert code == 1 and "/dev/full" in err, (code, out, err)
        kept = os.path.join(t, "kept", "statement.xlsx")
        os.makedirs(os.path.dirname(kept))
        shutil.copy(book, kept)
        old = open(kept, "rb").read()
        code, out, err = limited_run(4096, "export", d, "--xlsx", kept)
        assert code == 1 and "statement.xlsx" in err, (code, out, err)
        assert open(kept, "rb").read() == old
        assert os.listdir(os.path.dirname(kept)) == ["statement.xlsx"], os.listdir(os.path.dirname(kept))
    print("ok")


if __name__ == "__main__":
    main()
