"""Writes a deliberately damaged ZIP archive: craft_archive.py OUT KIND

oversized   a Deflate entry whose headers say 100 bytes while it inflates to 1 MiB
huge-claim  a Deflate entry whose headers claim 4 GB for a few bytes of data
bad-crc     a Stored entry with a wrong CRC-32
method-99   an entry with a compression method no reader knows
many        an end record that claims far more entries than the directory holds
"""
import io
import struct
import sys
import zipfile

out, kind = sys.argv[1], sys.argv[2]
buf = io.BytesIO()
method = zipfile.ZIP_STORED if kind in ("bad-crc", "method-99") else zipfile.ZIP_DEFLATED
with zipfile.ZipFile(buf, "w", compression=method) as z:
    z.writestr("entry", bytes(1 << 20) if kind == "oversized" else b"some entry data")
data = bytearray(buf.getvalue())
local, central = 0, data.find(b"PK\x01\x02")
end = data.find(b"PK\x05\x06")


def patch(offset, fmt, value):
    struct.pack_into(fmt, data, offset, value)


if kind == "oversized":
    patch(local + 22, "<I", 100)
    patch(central + 24, "<I", 100)
elif kind == "huge-claim":
    patch(local + 22, "<I", 4_000_000_000)
    patch(central + 24, "<I", 4_000_000_000)
elif kind == "bad-crc":
    patch(local + 14, "<I", 0x12345678)
    patch(central + 16, "<I", 0x12345678)
elif kind == "method-99":
    patch(local + 8, "<H", 99)
    patch(central + 10, "<H", 99)
elif kind == "many":
    patch(end + 8, "<H", 60000)
    patch(end + 10, "<H", 60000)
open(out, "wb").write(data)
