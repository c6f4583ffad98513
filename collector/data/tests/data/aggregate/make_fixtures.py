#!/usr/bin/env python3
"""Writes the per-PC result files and the package list that aggregation_test.cpp
aggregates, the way an outside writer would (no C++ code involved): the text in code
page 949, lines ending CR LF, byte i XORed with key[i % 16], then the byte order
reversed. Run it in this folder to regenerate the files; the test expects them as
they are.

a.kvd  brand PC: OS, Word+Excel+PowerPoint (edition Home and Student), Notepad++,
       a system font (kind 9), an App Paths program (kind 2)
b.kvd  assembled PC: OS with ETC "os", Word..Outlook (Home and Business), Notepad++
       under another letter case and installed twice, two fonts (kinds 9 and 8),
       the App Paths program again, a hidden program (kind 99), a manual row (kind 3)
c.kvd  brand PC: another OS, Word alone (the edition named "0"), Chrome twice, font
d.kvd  brand PC: OS, Excel+PowerPoint (no edition: stay ordinary programs)
short.kvd    a user row of 7 cells, a program row of 21 cells beside a good one
nouser.kvd   loads, but its #USERINFO section has no row (cannot be merged)
other.kvd    a check list, not a per-PC file
corrupt.kvd  bytes that are no data file
empty.kvd    no bytes
windowpcklist.dat  package 2001 with three editions"""
import os

KEY = b"Bramblewo3_Tkvy!"
HERE = os.path.dirname(os.path.abspath(__file__))


def section(tag, rows):
    out = tag + "_START\r\n"
    for r in rows:
        out += "\t".join(r) + "\r\n"
    return out + tag + "_END\r\n"


def encipher(text):
    data = text.encode("cp949")
    x = bytes(b ^ KEY[i % len(KEY)] for i, b in enumerate(data))
    return x[::-1]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def row(gubun, db_id, company, product, version, original, exe, disp_company, disp_product, price, path,
        created, serial, sw_type, grp, etc, installed):
    return [gubun, db_id, company, product, version, original, exe, disp_company, disp_product, price, path,
            created, serial, sw_type, grp[0], grp[1], grp[2], etc, installed, "-", "-", "-"]


MS = "Microsoft Corporation"
OFFICE_DIR = "C:\\Program Files\\Microsoft Office\\root\\Office16"
OFFICE = ("1", "오피스", "1")
OS_GRP = ("9", "운영체제", "1")
NONE = ("-", "-", "-")


def win10(etc, serial):
    return row("1", "1801", MS, "Microsoft® Windows® Operating System", "10.0.19045", "-", "-", MS,
               "Windows 10 Pro", "289000", "C:\\Windows", "2024-01-02", serial, "0", OS_GRP, etc, "2024-01-02")


def office(db_id, exe, original, disp, date):
    return row("1", db_id, MS, "Microsoft Office 2019", "16.0", original, exe, MS, disp, "179000", OFFICE_DIR,
               date, "-", "0", OFFICE, "-", date)


def word(date): return office("1001", "WINWORD.EXE", "WinWord.exe", "Microsoft Word 2019", date)
def excel(date): return office("1002", "EXCEL.EXE", "Excel.exe", "Microsoft Excel 2019", date)
def powerpoint(date): return office("1003", "POWERPNT.EXE", "POWERPNT.EXE", "Microsoft PowerPoint 2019", date)
def outlook(date): return office("1004", "OUTLOOK.EXE", "Outlook.exe", "Microsoft Outlook 2019", date)


def notepad(disp_product, path, gubun="1"):
    return row(gubun, "1304", "Notepad++ Team", "Notepad++", "8.6", "notepad++.exe", "notepad++.exe",
               "Notepad++ Team", disp_product, "0", path, "2024-03-05", "-", "2", ("4", "개발도구", "4"), "-",
               "2024-03-05")


def malgun():
    return row("9", "5001", MS, "Malgun Gothic", "6.30", "malgun.ttf", "malgun.ttf", MS, "맑은 고딕", "0",
               "C:\\Windows\\Fonts", "2019-12-07", "-", "3", ("0", "-", "0"), "-", "2019-12-07")


def gulim():
    return row("8", "5002", MS, "Gulim", "5.01", "gulim.ttc", "gulim.ttc", MS, "굴림", "0",
               "C:\\Windows\\Fonts", "2019-12-07", "-", "3", ("0", "-", "0"), "-", "2019-12-07")


def foo():
    return row("2", "0", "Foo Soft", "Foo Viewer", "1.2", "fooview.exe", "fooview.exe", "Foo Soft", "Foo Viewer",
               "0", "D:\\Tools\\Foo", "2024-05-06", "-", "-", NONE, "-", "2024-05-06")


def chrome(path):
    return row("1", "1601", "Google LLC", "Google Chrome", "120.0", "chrome.exe", "chrome.exe", "Google LLC",
               "Google Chrome", "0", path, "2024-06-07", "-", "2", ("7", "인터넷", "1"), "-", "2024-06-07")


def user(group, pc, name, kinds, ip):
    return [group, pc, name, "-", "Windows 10(Professional)", kinds, ip, "Intel(R) Core(TM) i5-8500"]


def kvd(user_row, rows):
    return encipher(section("#HEADER", [["5.2.0.11", "20250301_090507", "2"]]) + section("#USERINFO", [user_row])
                    + section("#SWLIST", rows))


write("a.kvd", kvd(user("총무팀", "PC-A", "김철수", "0", "10.0.0.1"), [
    win10("OS", "AAAA-1"), word("2024-02-01"), excel("2024-02-01"), powerpoint("2024-02-01"),
    notepad("Notepad++", "C:\\Program Files\\Notepad++"), malgun(), foo()]))

b = [win10("os", "BBBB-2"), word("2024-02-11"), excel("2024-02-11"), powerpoint("2024-02-11"), outlook("2024-02-11"),
     notepad("NOTEPAD++", "C:\\Program Files\\Notepad++"), notepad("Notepad++", "D:\\PortableApps\\Notepad++"),
     malgun(), gulim(), foo(),
     row("99", "0", "Bar Corp", "Bar Tool", "3.1", "bar.exe", "bar.exe", "Bar Corp", "Bar Tool", "0",
         "C:\\Bar", "2024-07-08", "-", "-", NONE, "-", "2024-07-08"),
     notepad("Notepad++", "C:\\Program Files\\Notepad++", gubun="3")]
write("b.kvd", kvd(user("개발팀", "PC-B", "이영희", "1", "10.0.0.2"), b))

c = [row("1", "1803", MS, "Microsoft® Windows® Operating System", "10.0.22631", "-", "-", MS, "Windows 11 Pro",
         "289000", "C:\\Windows", "2024-08-09", "CCCC-3", "0", OS_GRP, "OS", "2024-08-09"),
     word("2024-02-21"), chrome("C:\\Program Files\\Google\\Chrome\\Application"),
     chrome("C:\\Users\\kim\\AppData\\Local\\Google\\Chrome\\Application"), gulim()]
write("c.kvd", kvd(user("총무팀", "PC-C", "박민수", "0", "10.0.0.3"), c))

write("d.kvd", kvd(user("영업팀", "PC-D", "최지우", "0", "10.0.0.4"),
                   [win10("OS", "DDDD-4"), excel("2024-03-01"), powerpoint("2024-03-01")]))

short_user = user("영업팀", "PC-S", "정하늘", "1", "10.0.0.5")[:7]
write("short.kvd", encipher(section("#HEADER", [["5.2.0.11", "20250301_090507", "2"]])
                            + section("#USERINFO", [short_user])
                            + section("#SWLIST", [chrome("C:\\Chrome"), foo()[:21]])))
write("nouser.kvd", encipher(section("#HEADER", [["5.2.0.11", "20250301_090507", "2"]])
                             + section("#USERINFO", []) + section("#SWLIST", [foo()])))
write("other.kvd", encipher(section("#HEADER", [["20250314093000"]])
                            + section("#CHECKLIST", [["1304", "Notepad++ Team", "Notepad++", "8.6"] + ["-"] * 13])))
write("corrupt.kvd", bytes((i * 37 + 11) % 256 for i in range(300)))
write("empty.kvd", b"")

write("windowpcklist.dat", encipher(
    section("#HEADER", [["20250314093000"]])
    + section("#PACKAGE", [["2001", MS, "Microsoft Office 2019", "상용", "1", "오피스", "0", "1001;1002;1003;1004"]])
    + section("#SUB", [["2001", "Home and Student", "189000", "1001;1002;1003;"],
                       ["2001", "Home and Business", "319000", "1001;1002;1003;1004;"],
                       ["2001", "0", "150000", "1001;"]])))
