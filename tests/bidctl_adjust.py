#!/usr/bin/python3
"""bidctl adjust on generated, priced statements of both project types: the target is reached to
the won, the calculation afterwards changes nothing, and what must not move did not move; targets
that cannot be reached are refused with nothing written."""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

BIDCTL = sys.argv[1]


def run(*args):
    p = subprocess.run([BIDCTL, *args], capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def dump(d):
    code, out, err = run("dump", d)
    assert code == 0, err
    return {l["rec"]: l for l in map(json.loads, out.splitlines())}


def ipmt(d):
    code, out, err = run("info", d)
    assert code == 0, err
    return next(int(float(l.split("=", 1)[1])) for l in out.splitlines() if l.startswith("CMN_IPMT="))


def files_digest(d):
    h = hashlib.sha256()
    for name in ("BID.DBF", "BID.MEM"):
        with open(os.path.join(d, name), "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def parts_of(before):
    return sorted({l["F_PART"][1] for l in before.values() if l["F_PART"].startswith("U")})


def single(before):
    return any(l["F_PART"] == "U " for l in before.values())


def check_adjusted(d, before, target, scope, level0):
    after = dump(d)
    assert ipmt(d) == target, (ipmt(d), target)
    # The calculation of every sub-work in scope changes nothing.
    for p in ([] if single(before) else scope):
        code, out, err = run("calc", d, "--part", p)
        assert code == 0, err
        assert out.strip().endswith("{:,} )".format(target)), out
    if single(before):
        code, out, err = run("calc", d)
        assert code == 0 and out.strip().endswith("{:,} )".format(target)), (out, err)
    assert dump(d) == after, "the calculation after the adjustment changed lines"
    assert ipmt(d) == target
    changed = 0
    for rec, old in before.items():
        new = after[rec]
        assert new["F_QQTY"] == old["F_QQTY"] and new["F_TQTY"] == old["F_TQTY"], rec
        in_scope = old["F_PART"].startswith("U") and (single(before) or old["F_PART"][1] in scope)
        if not in_scope and old["F_PART"].startswith("U"):
            assert new == old, ("line outside the scope changed", old, new)
        if old["F_3SW"] == "*" or (old["F_LVL"] == "0" and not level0):
            assert new["F_PRIC"] == old["F_PRIC"], ("fixed or level-0 price changed", old, new)
        if new["F_PRIC"] != old["F_PRIC"] and old["F_PART"].startswith("U"):
            changed += 1
            assert old["F_PRIC"] > 0 and new["F_PRIC"] > 0 and new["F_PRIC"] == int(new["F_PRIC"])
            if old["F_LA0"] or old["F_EQ0"]:
                assert new["F_MA0"] + new["F_LA0"] + new["F_EQ0"] == new["F_PRIC"], new
            else:
                assert new["F_MA0"] == new["F_PRIC"], new
    return changed


def main():
    cases = [  # type, parts, lines, seed
        ("2", "3", "12", "1"),
        ("1", "1", "12", "2"),
        ("2", "3", "400", "3"),
        ("1", "1", "400", "4"),
        ("2", "4", "3000", "5"),
    ]
    with tempfile.TemporaryDirectory() as root:
        for kind, parts, n, seed in cases:
            base = os.path.join(root, "base-%s-%s" % (kind, n))
            code, _, err = run("sample", base, "--type", kind, "--parts", parts, "--lines", n, "--seed", seed,
                               "--priced")
            assert code == 0, err
            assert run("check", base)[0] == 0
            before = dump(base)
            present = ipmt(base)
            all_parts = parts_of(before)
            for i, rate in enumerate(["85", "93.7", "100", "106.25", "115"]):
                d = os.path.join(root, "case-%s-%s-%d" % (kind, n, i))
                shutil.copytree(base, d)
                level0 = i % 2 == 1
                scope = all_parts if kind == "1" or i < 3 else all_parts[:1]
                args = ["adjust", d, "--rate", rate, "--json"] + (["--level0"] if level0 else [])
                if scope != all_parts:
                    for p in scope:
                        args += ["--part", p]
                digest = files_digest(d)
                code, out, err = run(*args)
                assert code in (0, 1), (code, err)
                result = json.loads(out)
                assert result["present"] == present, (result, present)
                if code == 1:
                    # Only the small statements may lack the lines to land exactly.
                    assert int(n) < 100, (kind, n, rate, err)
                    assert "정확히 맞출 수 없습니다" in err and files_digest(d) == digest, err
                    continue
                assert result["reached"] and result["applied"], result
                changed = check_adjusted(d, before, result["target"], scope, level0)
                assert changed == result["plan"]["linesChanged"], (changed, result["plan"])
                if rate == "100":
                    assert changed == 0

            # Unreachable: a limit of 0 % on a target between two common ratios, a target beyond
            # one trillion won; nothing is written.
            d = os.path.join(root, "refused-%s-%s" % (kind, n))
            shutil.copytree(base, d)
            digest = files_digest(d)
            code, _, err = run("adjust", d, "--target", str(present + 1), "--limit", "0")
            assert code == 1 and "정확히 맞출 수 없습니다" in err and "가장 가까운 아래 금액" in err, err
            assert files_digest(d) == digest
            code, _, err = run("adjust", d, "--target", "1000000000000")
            assert code == 1 and "금액이 1조원을 초과했습니다." in err, err
            assert files_digest(d) == digest
            code, _, err = run("adjust", d, "--target", str(present + 7), "--dry-run")
            assert files_digest(d) == digest, "a dry run wrote"

        # Everything fixed: the unpriced sample has only the authority's fixed prices.
        d = os.path.join(root, "fixed")
        assert run("sample", d, "--lines", "200", "--seed", "9")[0] == 0
        assert run("check", d)[0] == 0
        digest = files_digest(d)
        code, out, err = run("adjust", d, "--target", "123456789")
        assert code == 1 and "조정할 수 있는 줄: 0" in out and "정확히 맞출 수 없습니다" in err, (out, err)
        assert files_digest(d) == digest

        for bad in (["adjust", d], ["adjust", d, "--target", "1.5"], ["adjust", d, "--rate", "abc"],
                    ["adjust", d, "--target", "5", "--rate", "5"], ["adjust", d, "--target", "5", "--limit", "-1"]):
            assert run(*bad)[0] == 2, bad
    print("ok")


if __name__ == "__main__":
    main()
