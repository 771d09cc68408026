# Copies a project archive, changing one entry on the way, as another tool would:
#   edit_project.py SRC DST rename NAME NEW_NAME   the entry moves to another name
#   edit_project.py SRC DST corrupt NAME           one byte of the entry's stored data flips
import struct
import sys
import zipfile

src, dst, action, name = sys.argv[1:5]
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_STORED) as zout:
    for info in zin.infolist():
        data = zin.read(info.filename)
        target = sys.argv[5] if action == "rename" and info.filename == name else info.filename
        zout.writestr(target, data, compress_type=info.compress_type)

if action == "corrupt":
    with zipfile.ZipFile(dst) as z:
        offset = z.getinfo(name).header_offset
    with open(dst, "r+b") as f:
        f.seek(offset + 26)
        name_len, extra_len = struct.unpack("<HH", f.read(4))
        at = offset + 30 + name_len + extra_len + 10
        f.seek(at)
        byte = f.read(1)[0]
        f.seek(at)
        f.write(bytes([byte ^ 0xFF]))
