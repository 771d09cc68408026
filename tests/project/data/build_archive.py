"""Writes a ZIP archive the way other tools do, to check that our readers take it.

usage: build_archive.py OUT METHOD SOURCE_DIR NAME...
METHOD: stored, deflate, bzip2, lzma (Python's zipfile), zstd or xz (entries compressed by the
zstd and xz programs, headers written here), deflate64 (7-Zip).
"""
import os
import struct
import subprocess
import sys
import zipfile
import zlib

out, method, source, names = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]


def by_zipfile(kind):
    with zipfile.ZipFile(out, "w", compression=kind) as z:
        for name in names:
            z.write(os.path.join(source, name), name)


def by_hand(method_id, compress):
    local, central = bytearray(), bytearray()
    for name in names:
        data = open(os.path.join(source, name), "rb").read()
        packed = compress(data)
        crc = zlib.crc32(data) & 0xFFFFFFFF
        header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, 0, method_id, 0, 0x21, crc, len(packed), len(data),
                             len(name), 0)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x033F, 63, 0, method_id, 0, 0x21, crc,
                               len(packed), len(data), len(name), 0, 0, 0, 0, 0o100644 << 16, len(local))
        central += name.encode()
        local += header + name.encode() + packed
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(names), len(names), len(central), len(local), 0)
    open(out, "wb").write(bytes(local + central + end))


def tool(*command):
    return lambda data: subprocess.run(command, input=data, capture_output=True, check=True).stdout


if method == "deflate64":
    subprocess.run(["7zz", "a", "-bd", "-tzip", "-mm=Deflate64", os.path.abspath(out)] + names, cwd=source,
                   check=True, capture_output=True)
elif method == "zstd":
    by_hand(93, tool("zstd", "-q", "-c", "-19"))
elif method == "xz":
    by_hand(95, tool("xz", "-c", "-9"))
else:
    by_zipfile({"stored": zipfile.ZIP_STORED, "deflate": zipfile.ZIP_DEFLATED, "bzip2": zipfile.ZIP_BZIP2,
                "lzma": zipfile.ZIP_LZMA}[method])
