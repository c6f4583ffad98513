#!/usr/bin/env python3
"""Works out the enciphered bytes of a few data-file texts without the C++ code:
encode as code page 949 ('?' for characters without a form), XOR byte i with
key[i % 16], reverse. Prints hex for the codec tests."""
KEY = b"Bramblewo3_Tkvy!"

def encode(text):
    out = bytearray()
    for ch in text:
        try:
            out += ch.encode("cp949")
        except UnicodeEncodeError:
            out += b"?"
    return bytes(out)

def encipher(data):
    x = bytes(b ^ KEY[i % len(KEY)] for i, b in enumerate(data))
    return x[::-1]

CASES = {
    "ascii": "#HEADER_START\r\n1.0\t20250301_090507\t2\r\n#HEADER_END\r\n",
    "hangul": "#USERINFO_START\r\n홍길동\t총무팀\t똠\r\n#USERINFO_END\r\n",
    "thai": "a\u0e01b",
}
for name, text in CASES.items():
    print(name, encipher(encode(text)).hex())
print("one", encipher(b"A").hex())
print("empty", encipher(b"").hex())
