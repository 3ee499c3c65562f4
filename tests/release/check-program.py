#!/usr/bin/env python3
"""Facts of a built program that the release relies on, read from the PE file itself. Usage:
check-program.py <exe> <debug file> <version> <text>...   Prints one line per fault and exits 1 if any:
- a 32-bit (i386) executable with no time stamp in its PE header;
- its .gnu_debuglink names the debug file and holds the CRC-32 of that file's bytes;
- the debug file's PE header carries no time stamp either;
- the version resource's fixed file and product versions and its "FileVersion" / "ProductVersion" strings are
  the given version;
- each further text appears in the program as UTF-16 (the settings built into it)."""
import struct
import sys
import zlib

exe_path, debug_path, version = sys.argv[1], sys.argv[2], sys.argv[3]
texts = sys.argv[4:]
faults = []


def pe_header(data, what):
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        faults.append(f"{what}: no PE signature")
        return None
    machine, sections, stamp = struct.unpack_from("<HHI", data, offset + 4)
    optional_size = struct.unpack_from("<H", data, offset + 20)[0]
    return offset, machine, sections, stamp, offset + 24 + optional_size


def section(data, header, name):
    """The bytes of the named section; long names stand in the COFF string table as "/<offset>"."""
    offset, _, sections, _, table = header
    symbols, count = struct.unpack_from("<II", data, offset + 12)
    strings = symbols + 18 * count
    for i in range(sections):
        entry = table + 40 * i
        raw = data[entry:entry + 8].rstrip(b"\0")
        if raw.startswith(b"/") and symbols:
            at = strings + int(raw[1:])
            raw = data[at:data.index(b"\0", at)]
        if raw == name:
            size, _, raw_size, raw_offset = struct.unpack_from("<IIII", data, entry + 8)
            return data[raw_offset:raw_offset + min(size, raw_size)]
    return None


exe = open(exe_path, "rb").read()
debug = open(debug_path, "rb").read()
header = pe_header(exe, "program")
if header:
    _, machine, _, stamp, _ = header
    if machine != 0x14C:
        faults.append(f"program: machine 0x{machine:x}, not i386 (0x14c)")
    if stamp != 0:
        faults.append(f"program: PE header time stamp {stamp}, not 0")
    link = section(exe, header, b".gnu_debuglink")
    if link is None:
        faults.append("program: no .gnu_debuglink section")
    else:
        name = link[:link.index(b"\0")]
        crc_at = (len(name) + 1 + 3) // 4 * 4
        crc = struct.unpack_from("<I", link, crc_at)[0]
        if name != b"QZInstaller.exe.debug":
            faults.append(f"program: debug link names {name!r}, not QZInstaller.exe.debug")
        if crc != zlib.crc32(debug):
            faults.append(f"program: debug link CRC 0x{crc:08x}, the debug file's is 0x{zlib.crc32(debug):08x}")
debug_header = pe_header(debug, "debug file")
if debug_header and debug_header[3] != 0:
    faults.append(f"debug file: PE header time stamp {debug_header[3]}, not 0")

# VS_FIXEDFILEINFO: signature 0xFEEF04BD, structure version, then file version (MS, LS), product version (MS, LS).
parts = [int(p) for p in version.split(".")] + [0] * 4
wanted = ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])
at = exe.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    faults.append("program: no version resource")
else:
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", exe, at + 8)
    if (file_ms, file_ls) != wanted or (product_ms, product_ls) != wanted:
        faults.append(f"program: version resource {file_ms >> 16}.{file_ms & 0xFFFF}.{file_ls >> 16}."
                      f"{file_ls & 0xFFFF}, product {product_ms >> 16}.{product_ms & 0xFFFF}."
                      f"{product_ls >> 16}.{product_ls & 0xFFFF}, not {version}")
for key in ("FileVersion", "ProductVersion"):
    key_at = exe.find(key.encode("utf-16-le") + b"\0\0")
    if key_at < 0:
        faults.append(f"program: no {key} string in the version resource")
        continue
    value_at = key_at + 2 * len(key) + 2
    value_at += (4 - value_at % 4) % 4  # values are aligned to 32 bits
    end = value_at
    while exe[end:end + 2] != b"\0\0":
        end += 2
    value = exe[value_at:end].decode("utf-16-le")
    if value != version:
        faults.append(f"program: {key} is \"{value}\", not {version}")
for text in texts:
    if text.encode("utf-16-le") not in exe:
        faults.append(f"program: \"{text}\" is not built into it")

for fault in faults:
    print("FAULT: " + fault)
sys.exit(1 if faults else 0)
