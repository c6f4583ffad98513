#!/usr/bin/env python3
"""Writes two per-PC result files the way an outside writer would, without the C++
code: the text in code page 949, lines ending CR LF, XOR of byte i with key[i % 16],
then the byte order reversed. Prints each as hex for kvd_test.cpp.

canonical: #HEADER, #USERINFO, #SWLIST in that order, three program rows.
reordered: the same sections in the order #SWLIST, #HEADER, #USERINFO, with one
           extra #SWLIST row of 21 cells that a reader must drop."""
KEY = b"Bramblewo3_Tkvy!"

HEADER = ["5.2.0.11", "20250301_090507", "2"]
USERINFO = ["총무팀", "PC-07", "홍길동", "-", "Windows 10(Professional)", "0",
            "10.0.0.7<BR>203.0.113.9", "Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz"]
SWLIST = [
    ["1", "1204", "Hancom Inc.", "Hancom Office 2020", "11.0.0.1234", "Hwp.exe", "Hwp.exe",
     "한글과컴퓨터", "한컴오피스 2020", "198000", "C:\\Program Files (x86)\\Hnc\\Office 2020\\HOffice110\\Bin",
     "2025-02-11", "-", "0", "12", "오피스", "1", "-", "2024-11-30", "-", "-", "-"],
    ["2", "0", "똠방각하 Soft", "뷰어", "1.0", "viewer.exe", "viewer.exe", "-", "-", "0",
     "D:\\Tools", "2025-01-05", "-", "2", "-", "-", "-", "-", "2025-01-05", "-", "-", "-"],
    ["1", "88", "Notepad++ Team", "Notepad++", "8.6.2", "notepad++.exe", "notepad++.exe",
     "Notepad++ Team", "Notepad++", "0", "C:\\Program Files\\Notepad++", "2024-12-24", "-", "2",
     "3", "유틸리티", "4", "-", "2024-12-24", "null", "https://example.org", "GPL"],
]
SHORT_ROW = SWLIST[0][:21]


def section(tag, rows):
    out = tag + "_START\r\n"
    for r in rows:
        out += "\t".join(r) + "\r\n"
    return out + tag + "_END\r\n"


def encipher(text):
    data = text.encode("cp949")
    x = bytes(b ^ KEY[i % len(KEY)] for i, b in enumerate(data))
    return x[::-1]


canonical = section("#HEADER", [HEADER]) + section("#USERINFO", [USERINFO]) + section("#SWLIST", SWLIST)
reordered = (section("#SWLIST", SWLIST[:1] + [SHORT_ROW] + SWLIST[1:]) + section("#HEADER", [HEADER])
             + section("#USERINFO", [USERINFO]))
print("canonical", encipher(canonical).hex())
print("reordered", encipher(reordered).hex())
