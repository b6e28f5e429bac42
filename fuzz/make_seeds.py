#!/usr/bin/env python3
"""Writes the deep and long seeds of every fuzz target into DIR/TARGET/ (too large to commit):
nesting in the tens of thousands, lines of megabytes, keys with tens of thousands of values."""
import io
import os
import sys
import zipfile

HEADER = b"03/14/24 09:26:53 [4120](5532) [Info] "
REG = b"Windows Registry Editor Version 5.00\r\n\r\n"
LONG = 2 * 1024 * 1024


def log_files():
    many = b"".join(b"03/14/24 09:%02d:%02d [1](2) [Debug] line %d\r\n" % (i // 60 % 60, i % 60, i)
                    for i in range(60000))
    return {
        "long-header-line": HEADER + b"x" * LONG + b"\n" + HEADER + b"end\n",
        "long-plain-line": b"y" * LONG + b"\r\n" + HEADER + b"after\n",
        "long-digit-line": b"0" * LONG + b"\n03/14/24 09:26:54 [1](2) [Error] e\n",
        "long-utf8-line": "ä€😀".encode() * (LONG // 9) + b"\n",
        "many-lines": many,
    }


def zip_of(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, body in entries.items():
            archive.writestr(name, body)
    return out.getvalue()


def triage_archives():
    log = b"03/07/2025 02:05:09 PM - Hostname: PC-1\r\n03/07/2025 02:05:09 PM - Connectivity Response to Sorrel: OK\r\n"
    conflicts = b"POTENTIAL CONFLICTS\r\n" + b"  * Provider (x)\r\n" * 200000 + b"\r\n"
    return {
        # Past the 64 MB budget from a few hundred kilobytes.
        "bomb": zip_of({"SorrelSupport.log": log + b"\0" * (70 << 20)}),
        "long-line": zip_of({"SorrelSupport.log": log + b"x" * LONG + b"\r\n"}),
        "many-conflicts": zip_of({"SorrelSupport.log": log, "credprov.txt": conflicts}),
    }


def seeds():
    logs = log_files()
    yield "fuzz_log_file", logs
    # Settings bytes first: read sizes large enough to keep the replay quick.
    yield "fuzz_log_copy_rule", {name: b"\x09\x0a" + body for name, body in logs.items()}
    yield "fuzz_log_index", {name: b"\x35\x00\x03\x80\x7f\x01" + body for name, body in logs.items()}
    depth = 200000
    yield "fuzz_reg_file", {
        "deep-key": REG + b"[HKEY_LOCAL_MACHINE" + b"\\k" * depth + b"]\r\n\"V\"=dword:1\r\n",
        "wide-key": REG + b"[HKEY_LOCAL_MACHINE\\W]\r\n" +
                    b"".join(b"\"V%d\"=dword:%08x\r\n" % (i, i) for i in range(40000)),
        "long-value": REG + b"[HKEY_LOCAL_MACHINE\\L]\r\n\"M\"=hex(7):" + b"61,00," * 200000 + b"00,00\r\n",
    }
    yield "fuzz_display_form", {
        "deep-lists": b"\x00" * 50000 + b"\x03\x05hello",
        "deep-records": b"\x01" * 50000 + b"\x07",
        "mixed-deep": (b"\x00\x01" * 20000) + b"\x08\x03abc" + b"\x02" * 40000 + b"\x06\x01",
        "long-text": b"\x03\xff" + bytes(range(256)) * 4 * 1024,
    }
    yield "fuzz_registry_data", {
        "long-multi-sz": b"\x07\x00\x00\x00" + "ab€".encode("utf-16-le") * 300000 + b"\x00\x00\x00\x00",
        "long-sz": b"\x01\x00\x00\x00" + "x".encode("utf-16-le") * 500000,
        "long-binary": b"\x03\x00\x00\x00" + bytes(range(256)) * 4096,
    }
    deep_json = b"[" * 100000 + b"]" * 100000
    yield "fuzz_machine_json", {
        "deep": b'{"commands": ' + deep_json + b"}",
        "long-pattern": b'{"commands": [{"program": "powershell.exe", "command_pattern": "' + b"(a|b)*" * 50000 +
                        b'", "stdout": "${NOW+1}"}]}',
    }
    yield "fuzz_time_service", {
        "long-status": b"\x00" + b"Leap Indicator: 0(no warning)\r\n" * 30000 + b"Source: time.windows.com\r\n",
        "deep-reply": b"\x00" + b'{"StatusCode": 200, "Body": ' + deep_json + b"}",
    }
    yield "fuzz_code_page", {
        "long-932": b"\x07" + bytes(range(256)) * 4096,
        "long-utf8": b"\x0c" + "ä€😀".encode() * 100000 + b"\xff\xfe",
    }
    yield "fuzz_powershell_records", {"deep": deep_json, "deep-objects": b'{"a":' * 100000 + b"1" + b"}" * 100000}
    yield "fuzz_command_line", {"long": b"powershell.exe -Command " + b'"a b\\" c" ' * 100000}
    yield "fuzz_user_datetime", {"long": b"03/14/24 " + b" " * LONG + b"09:26:53"}
    # Pieces of up to 32 input bytes (a choice byte, a length byte, the bytes) after the names.
    piece = lambda text: b"\x02" + bytes([len(text)]) + text
    yield "fuzz_redaction", {
        "many-addresses": b"\x03" * 64 + piece(b"10.20.30.40 192.168.1.7 10.9.8.5") * 60000,
        "many-shapes": b"\x03" * 64 + (piece(b"fe80::1c2d:3e4f 3CA62F118ED4 a@b.example") +
                                        piece(b"CORP\\kwagner C:\\Users\\x\\ Host: PC")) * 30000,
        "long-word": b"\x03" * 64 + piece(b"a" * 32) * 60000,
    }
    yield "fuzz_triage_outcome", {
        "deep": deep_json,
        "long-name": b'{"computer": "' + b"x" * LONG + b'", "status": "complete", "steps": []}',
        "many-conflicts": b'{"computer": "PC", "status": "complete", "steps": [], "findings": '
                          b'{"credential_provider_conflicts": [' + b",".join([b'{"name": "=x"}'] * 1200) + b"]}}",
    }
    yield "fuzz_triage_archive", triage_archives()
    log = b"03/07/2025 02:05:09 PM - Hostname: PC-1\r\n"
    product = b"03/14/24 09:26:54 [1](2) [Error] e\r\n"
    yield "fuzz_bundle", {
        # Past the 1 MB budget from a few kilobytes; many entries; names that are not paths.
        "bomb": zip_of({"SorrelSupport.log": log, "Sorrel.Log": product + b"\0" * (8 << 20)}),
        "many-entries": zip_of({"SorrelSupport.log": log, **{"e%d.txt" % i: b"x\r\n" for i in range(3000)}}),
        "names": zip_of({"SorrelSupport.log": log, "../../up.txt": product, "\x1b[31m.log": product,
                         "C:\\x\\..\\d.txt": product}),
    }


def main():
    out = sys.argv[1]
    for target, files in seeds():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for name, body in files.items():
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as existing:
                    if existing.read() == body:
                        continue
            except FileNotFoundError:
                pass
            with open(path, "wb") as f:
                f.write(body)


if __name__ == "__main__":
    main()
