# Copies a signed program and changes one byte in the middle of its code, so its
# signature no longer matches its contents.
import sys

data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 3] ^= 0xFF
open(sys.argv[2], "wb").write(data)
