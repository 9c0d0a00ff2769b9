#!/usr/bin/python3
"""A table written by our engine must read the same in independent xBase readers.

Makes a sample project with bidctl, then compares every record that `bidctl dump` prints with what
Debian's dbfread and dbf packages read from the same BID.DBF, Korean text included."""
import json
import subprocess
import sys
import tempfile

import dbf
import dbfread


def main():
    bidctl = sys.argv[1]
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([bidctl, "sample", d, "--lines", "150", "--seed", "3"], check=True, stdout=subprocess.DEVNULL)
        dumped = {}
        for line in subprocess.run([bidctl, "dump", d], check=True, capture_output=True, text=True).stdout.splitlines():
            rec = json.loads(line)
            dumped[rec.pop("rec")] = rec
        path = d + "/BID.DBF"

        read = list(dbfread.DBF(path, encoding="cp949", char_decode_errors="strict"))
        assert len(read) == len(dumped), (len(read), len(dumped))
        table = dbf.Table(path)
        table.open()
        assert "949" in str(table.codepage), table.codepage
        assert len(table) == len(dumped)

        korean = 0
        for number, rec in dumped.items():
            r1 = read[number - 1]
            r2 = table[number - 1]
            for name, value in rec.items():
                if isinstance(value, str):
                    # dbfread cuts trailing blanks; dbf keeps them
                    assert r1[name] == value.rstrip(), (number, name, r1[name], value)
                    assert getattr(r2, name.lower()).rstrip() == value.rstrip(), (number, name)
                    korean += any(ord(c) > 0x3000 for c in value)
                else:
                    assert abs((r1[name] or 0) - value) < 1e-9, (number, name, r1[name], value)
                    assert abs((getattr(r2, name.lower()) or 0) - value) < 1e-9, (number, name)
        table.close()
        assert korean > 100, korean
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
