#!/usr/bin/env python3
"""Writes the DBF fixtures of the import tests (run in this folder)."""
import struct

def table(version, fields, records, terminator_pad=b""):
    """fields: (name, type, length, decimals); records: (flag, [raw bytes per field])."""
    descs = b""
    for name, typ, length, dec in fields:
        descs += name.encode().ljust(11, b"\0") + typ.encode() + b"\0" * 4 + bytes([length, dec]) + b"\0" * 14
    header_size = 32 + len(descs) + 1 + len(terminator_pad)
    record_size = 1 + sum(f[2] for f in fields)
    head = bytes([version, 126, 12, 31]) + struct.pack("<IHH", len(records), header_size, record_size) + b"\0" * 20
    body = b""
    for flag, values in records:
        rec = flag
        for (name, typ, length, dec), raw in zip(fields, values):
            assert len(raw) == length, (name, raw)
            rec += raw
        body += rec
    return head + descs + b"\r" + terminator_pad + body + b"\x1a"

def c(text, n, enc="latin-1"):
    return text.encode(enc).ljust(n, b" ")

def n(value, width):
    return str(value).rjust(width).encode()

# dBASE III with a .dbt memo; upper-case names on disk.
fields = [("NAME", "C", 10, 0), ("QTY", "N", 5, 0), ("BORN", "D", 8, 0), ("NOTE", "M", 10, 0), ("OK", "L", 1, 0)]
records = [
    (b" ", [c("Anna", 10), n(12, 5), b"20260115", n(1, 10), b"T"]),
    (b"*", [c("Bob", 10), n(3, 5), b" " * 8, b" " * 10, b"F"]),
    (b" ", [c("\u0418\u0432\u0430\u043d", 10, "cp1251"), n(7, 5), b"19991231", n(2, 10), b"F"]),
]
open("D3.DBF", "wb").write(table(0x83, fields, records))
memo = bytearray(b"\0" * 512)
memo[0:4] = struct.pack("<I", 4)
block1 = b"first memo\x8d\n\x1a\x1a"
block2 = b"x" * 600 + b"\x1a\x1a"
memo += block1.ljust(512, b"\0") + block2.ljust(1024, b"\0")
open("d3.DBT", "wb").write(bytes(memo))

# dBASE IV with a .dbt memo whose blocks carry their length.
fields = [("ID", "N", 3, 0), ("NOTE", "M", 10, 0)]
records = [(b" ", [n(1, 3), n(1, 10)]), (b" ", [n(2, 3), n(2, 10)])]
open("d4.dbf", "wb").write(table(0x8B, fields, records))
memo = bytearray(b"\0" * 512)
memo[20:22] = struct.pack("<H", 512)
text1 = b"dBASE IV memo"
text2 = "\u0439".encode("cp1251") * 3
memo += (b"\xff\xff\x08\x00" + struct.pack("<I", 8 + len(text1)) + text1).ljust(512, b"\0")
memo += (b"\xff\xff\x08\x00" + struct.pack("<I", 8 + len(text2)) + text2).ljust(512, b"\0")
open("d4.dbt", "wb").write(bytes(memo))

# Visual FoxPro: the 263-byte backlink after the terminator, binary I and M, a .fpt memo
# of 64-byte blocks; the last memo claims 2 GB.
fields = [("ID", "I", 4, 0), ("NAME", "C", 6, 0), ("NOTE", "M", 4, 0)]
records = [
    (b" ", [struct.pack("<i", -5), c("fox", 6), struct.pack("<I", 1)]),
    (b" ", [struct.pack("<i", 70000), c("big", 6), struct.pack("<I", 3)]),
    (b" ", [struct.pack("<i", 3), c("pic", 6), struct.pack("<I", 2)]),
    (b" ", [struct.pack("<i", 4), c("none", 6), struct.pack("<I", 0)]),
]
open("vfp.dbf", "wb").write(table(0x30, fields, records, b"\0" * 263))
fpt = bytearray(struct.pack(">I", 4) + b"\0\0" + struct.pack(">H", 64))
fpt = fpt.ljust(64, b"\0")
fpt += (struct.pack(">II", 1, 9) + b"fox memo!").ljust(64, b"\0")
fpt += (struct.pack(">II", 0, 4) + b"\x89PNG").ljust(64, b"\0")
fpt += struct.pack(">II", 1, 0x7FFFFFFF) + b"only this"
open("vfp.fpt", "wb").write(bytes(fpt))

open("empty.dbf", "wb").write(b"")
