#!/usr/bin/python3
"""bidctl as a user runs it: a sample project, prices entered line by line, the calculation, and
the refusals with their exit status."""
import json
import os
import resource
import signal
import subprocess
import sys
import tempfile

BIDCTL = sys.argv[1]


def run(*args):
    p = subprocess.run([BIDCTL, *args], capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def lines(d):
    code, out, err = run("dump", d)
    assert code == 0, err
    return [json.loads(l) for l in out.splitlines()]


def main():
    with tempfile.TemporaryDirectory() as d:
        assert run("sample", d, "--lines", "40", "--seed", "4")[0] == 0
        assert run("sample", d)[0] == 1, "an existing project must not be overwritten"
        assert run("check", d)[0] == 0

        items = [l for l in lines(d) if l["F_PART"] == "U1" and l["F_QQTY"] != 0 and l["F_3SW"] == " "
                 and l["F_LVL"] >= l["F_NLVL"]]
        first, second = items[0], items[1]

        code, out, err = run("price", d, "--part", "1", "--seq", str(first["F_SEQ"]), "--price", "1000")
        assert code == 0, err
        line = json.loads(out)
        assert line["F_PRIC"] == 1000 and line["F_MA0"] == 1000
        assert line["F_COST"] == int(first["F_QQTY"] * 1000), line

        code, out, err = run("price", d, "--seq", str(second["F_SEQ"]), "--split", "100", "200", "300")
        assert code == 0, err
        line = json.loads(out)
        q = second["F_QQTY"]
        assert line["F_PRIC"] == 600 and line["F_MA"] == int(q * 100) and line["F_EQ"] == int(q * 300), line

        heading = next(l for l in lines(d) if l["F_PART"] == "U1" and l["F_LVL"] < l["F_NLVL"])
        code, _, err = run("price", d, "--seq", str(heading["F_SEQ"]), "--price", "5")
        assert code == 1 and "단가를 입력할 수 없는" in err, err

        code, _, err = run("price", d, "--seq", str(first["F_SEQ"]), "--price", "99999999999999")
        assert code == 1 and "금액이 1조원을 초과했습니다." in err, err

        code, out, err = run("calc", d)
        assert code == 0, err
        total = int(first["F_QQTY"] * 1000) + int(q * 100 + q * 200 + q * 300)
        fixed = sum(int(l["F_QQTY"] * l["F_PRIC"]) for l in lines(d)
                    if l["F_PART"] == "U1" and l["F_3SW"] == "*" and l["F_LVL"] >= l["F_NLVL"])
        assert out.strip() == "전체금액계산 완료 ( 총입찰금액: {:,} )".format(total + fixed), (out, total, fixed)
        code, out, _ = run("info", d)
        assert "CMN_IPMT={}".format(total + fixed) in out.splitlines(), out

        # A negative bid amount: the cover is refused before anything is printed, in UTF-8.
        if "report" in run("--help")[1]:
            price = -int(5e10 / first["F_QQTY"])
            assert run("price", d, "--seq", str(first["F_SEQ"]), "--price", str(price))[0] == 0
            assert run("calc", d)[0] == 0
            p = subprocess.run([BIDCTL, "report", d, "--kind", "4", "--out", d + "/cover.pdf"], capture_output=True)
            err = p.stderr.decode("utf-8")
            assert p.returncode == 1 and "0보다 작아 입찰 표지에 쓸 수 없습니다" in err, err

        # More lines than F_SEQ numbers in one sub-work: refused, nothing written.
        code, _, err = run("sample", d + "/over", "--type", "1", "--lines", "1000001")
        assert code == 1 and "999,999줄까지" in err, err
        assert not os.path.exists(d + "/over")

        assert run("price", d, "--seq", "1")[0] == 2
        assert run("calc")[0] == 2
        assert run("calc", d + "/none")[0] == 1
    verify()
    hostile_paths()
    print("2 passed, 0 failed")


def set_quantity(d, rec, quantity):
    """Writes F_QQTY of record `rec` straight into BID.DBF, as another program would."""
    path = d + "/BID.DBF"
    data = bytearray(open(path, "rb").read())
    header = int.from_bytes(data[8:10], "little")
    length = int.from_bytes(data[10:12], "little")
    offset, at = 1, 32
    while data[at] != 0x0D:
        name = bytes(data[at:at + 11]).split(b"\0")[0].decode()
        width = data[at + 16]
        if name == "F_QQTY":
            start = header + (rec - 1) * length + offset
            text = data[start:start + width].decode()
            decimals = len(text.split(".")[1]) if "." in text else 0
            data[start:start + width] = "{:>{w}.{p}f}".format(quantity, w=width, p=decimals).encode()
            open(path, "wb").write(bytes(data))
            return
        offset += width
        at += 32
    raise AssertionError("no F_QQTY")


def verify():
    """verify finds nothing on a priced, calculated project; names the stale amounts after one price;
    names a quantity changed behind the program's back."""
    with tempfile.TemporaryDirectory() as d:
        assert run("sample", d, "--lines", "40", "--seed", "5")[0] == 0
        assert run("check", d)[0] == 0  # keeps the original
        for l in lines(d):
            item = l["F_QQTY"] != 0 and l["F_3SW"] == " " and (l["F_LVL"] == "0" or l["F_LVL"] >= l["F_NLVL"])
            if l["F_PART"].startswith("U") and item:
                code, _, err = run("price", d, "--part", l["F_PART"][1], "--seq", str(l["F_SEQ"]), "--price", "1000")
                assert code == 0, err
        for part in ("1", "2", "3"):
            assert run("calc", d, "--part", part)[0] == 0
        code, out, err = run("verify", d)
        assert code == 0, out + err
        code, out, _ = run("verify", d, "--json")
        assert code == 0 and json.loads(out)["count"] == 0, out

        item = next(l for l in lines(d) if l["F_PART"] == "U2" and l["F_QQTY"] != 0 and l["F_3SW"] == " "
                    and l["F_LVL"] != "0" and l["F_LVL"] >= l["F_NLVL"])
        assert run("price", d, "--part", "2", "--seq", str(item["F_SEQ"]), "--price", "2000")[0] == 0
        code, out, _ = run("verify", d, "--json")
        assert code == 1, out
        found = {(f["kind"], f["part"]) for f in json.loads(out)["findings"]}
        assert ("stale-heading", "U2") in found and ("stale-subwork", "T2") in found, found
        assert ("stale-bid-amount", "") in found, found
        code, out, _ = run("verify", d)
        assert code == 1 and "[입찰금액 불일치]" in out and "제출 전 검사:" in out, out

        for part in ("2",):
            assert run("calc", d, "--part", part)[0] == 0
        assert run("verify", d)[0] == 0
        set_quantity(d, item["rec"], item["F_QQTY"] + 1)
        code, out, _ = run("verify", d, "--json")
        assert code == 1, out
        changed = [f for f in json.loads(out)["findings"] if f["kind"] == "line-changed"]
        assert len(changed) == 1 and changed[0]["part"] == "U2" and changed[0]["seq"] == item["F_SEQ"], out
        assert changed[0]["figures"][0]["name"] == "수량 원본 → 현재", changed
        assert run("verify")[0] == 2 and run("verify", d, "--bad")[0] == 2



def read(path):
    with open(path, "rb") as f:
        return f.read()


def limited_run(limit, *args):
    """bidctl with files limited to `limit` bytes; SIGXFSZ ignored, so a write past it fails EFBIG."""
    def limit_files():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    p = subprocess.run([BIDCTL, *args], capture_output=True, text=True, preexec_fn=limit_files)
    return p.returncode, p.stdout, p.stderr


def hostile_paths():
    """Paths that must never reach another project's files or report a failed write as success."""
    with tempfile.TemporaryDirectory() as root:
        proj = os.path.join(root, "proj")
        other = proj + " "  # a trailing blank names another directory
        for d in (proj, other):
            assert run("sample", d, "--lines", "30", "--seed", "7")[0] == 0
        before = read(os.path.join(proj, "BID.DBF"))
        assert run("check", other)[0] == 0
        assert read(os.path.join(proj, "BID.DBF")) == before, "check on 'proj ' changed proj"

        # The report must never overwrite one of the project's own files.
        for name in ("BID.DBF", "bid.mem"):
            target = os.path.join(proj, name)
            if not os.path.exists(target):
                target = os.path.join(proj, name.upper())
            kept = read(target)
            code, _, err = run("report", proj, "--kind", "1", "--out", os.path.join(proj, name))
            assert code == 1 and "공사 자료 파일" in err, (code, err)
            assert read(target) == kept

        # A PDF that cannot be written whole is a failure, and leaves no file behind that looks whole.
        code, out, err = run("report", proj, "--kind", "1", "--out", "/dev/full")
        assert code == 1 and err, (code, out, err)
        pdf = os.path.join(root, "r.pdf")
        code, out, err = limited_run(12 * 1024, "report", proj, "--kind", "2", "--out", pdf)
        assert code == 1 and "r.pdf" in err, (code, out, err)
        assert not os.path.exists(pdf)
        assert not [n for n in os.listdir(root) if n.startswith(".")], os.listdir(root)
        code, out, err = run("report", proj, "--kind", "2", "--out", pdf)
        assert code == 0, err
        assert read(pdf).rstrip().endswith(b"%%EOF")


if __name__ == "__main__":
    main()
