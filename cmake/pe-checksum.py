# Sets the checksum field of a PE file's optional header to the file's checksum, as the linker, strip and a
# signer compute it: the 16-bit words of the file (the field itself taken as zero) added with their carries
# folded, plus the file's length. Run after the file's last change (the padding to 8 bytes).
import struct
import sys

path = sys.argv[1]
data = bytearray(open(path, "rb").read())
field = struct.unpack_from("<I", data, 0x3C)[0] + 4 + 20 + 64
data[field:field + 4] = bytes(4)
words = data + (b"\0" if len(data) % 2 else b"")
total = 0
for (word,) in struct.iter_unpack("<H", words):
    total += word
    total = (total & 0xFFFF) + (total >> 16)
total = ((total & 0xFFFF) + (total >> 16) + len(data)) & 0xFFFFFFFF
struct.pack_into("<I", data, field, total)
open(path, "wb").write(data)
