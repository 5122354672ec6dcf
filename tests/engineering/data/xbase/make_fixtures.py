#!/usr/bin/python3
"""Makes the small xBase files of the xBase connection tests, beside this script.

The tables and their memo files are written by python3-dbf (Debian), which
also reads them back. That package writes no index files, so the index files
are written here from the public descriptions of the formats (FoxPro's
compact index and compound index, dBase IV's multiple index, Clipper's NTX),
with empty key trees: the connection reads only the headers. The compound
FoxPro index, the dBase IV multiple index and the Clipper index are read back
by Debian's Perl XBase::Index (libdbd-xbase-perl), an independent reader.

    foxpro/PEOPLE.DBF .FPT .CDX  a FoxPro table with a compound index of five tags:
                                 unique, candidate, descending, FOR, UPPER()+UPPER(), STR()
    foxpro/SINGLE.DBF .IDX       a single compact index, unique and descending
    foxpro/WIDE.DBF .CDX         a compound index whose tag directory has two levels
    dbase/PARTS.DBF .DBT .MDX    a dBase table with a production index of three tags
    clipper/NOTES.DBF .DBT .NTX  a Clipper table with memos, a 300-byte character
                                 field and a unique, descending index

Run: python3 make_fixtures.py  (needs python3-dbf; libdbd-xbase-perl for the check)
"""

import os
import shutil
import struct
import subprocess

import dbf

HERE = os.path.dirname(os.path.abspath(__file__))


def table(path, kind, fields, rows):
    table = dbf.Table(path, fields, dbf_type=kind)
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    table.close()
    reread = dbf.Table(path, dbf_type=kind)
    reread.open(dbf.READ_ONLY)
    assert len(reread) == len(rows), path
    fields = reread.field_names
    reread.close()
    return fields


# ---- FoxPro compact index --------------------------------------------------------------------

REC_BITS, DUP_BITS, TRAIL_BITS, ENTRY_BYTES = 16, 4, 4, 3


def compact_leaf(keys, key_length, attributes=3, left=-1, right=-1):
    """A leaf of a compact B-tree (a root leaf by default) holding (key bytes, record number) pairs."""
    entries = bytearray()
    packed = bytearray()
    previous = b""
    for key, record in keys:
        key = key.ljust(key_length, b" ")
        dup = 0
        while dup < len(previous) and dup < key_length and key[dup] == previous[dup]:
            dup += 1
        trail = len(key) - len(key.rstrip(b" "))
        trail = min(trail, key_length - dup)
        fresh = key[dup:key_length - trail]
        value = record | (dup << REC_BITS) | (trail << (REC_BITS + DUP_BITS))
        entries += value.to_bytes(ENTRY_BYTES, "little")
        packed = fresh + packed
        previous = key
    free = 512 - 24 - len(entries) - len(packed)
    head = struct.pack("<HHiiHIBBBBBB", attributes, len(keys), left, right, free, (1 << REC_BITS) - 1,
                       (1 << DUP_BITS) - 1, (1 << TRAIL_BITS) - 1, REC_BITS, DUP_BITS, TRAIL_BITS, ENTRY_BYTES)
    node = head + entries
    return node + b"\0" * (512 - len(node) - len(packed)) + packed


def compact_header(root, key_length, options, descending, key, condition=""):
    pool = key.encode() + b"\0" + (condition.encode() + b"\0" if condition else b"")
    header = struct.pack("<IiIHBB", root, -1, 0, key_length, options, 1)
    header = header.ljust(502, b"\0")
    header += struct.pack("<HHHHH", 1 if descending else 0, len(pool),
                          len(condition) + 1 if condition else 0, 0, len(key) + 1)
    return header + pool.ljust(512, b"\0")


def write_cdx(path, tags):
    """tags: (name, key length, options, descending, key, condition), written in name order."""
    tags = sorted(tags)
    data = bytearray(compact_header(1024, 10, 0xE0, False, ""))
    directory = [(tag[0].encode(), 1536 + i * 1536) for i, tag in enumerate(tags)]
    data += compact_leaf(directory, 10)
    for i, (name, length, options, descending, key, condition) in enumerate(tags):
        offset = 1536 + i * 1536
        data += compact_header(offset + 1024, length, 0x60 | options, descending, key, condition)
        data += compact_leaf([], length)
    open(path, "wb").write(data)


def write_two_level_cdx(path, tags):
    """A compound index whose tag directory is an interior root over two leaves (FoxPro splits a
    directory that outgrows one node so): tags as for write_cdx, at least two."""
    tags = sorted(tags)
    half = len(tags) // 2
    first = 2560  # after the header, the root and the two leaves
    offsets = [first + i * 1536 for i in range(len(tags))]
    data = bytearray(compact_header(1024, 10, 0xE0, False, ""))
    # The interior root: per child its last key, that key's record and the child's offset.
    leaves = [(1536, tags[:half], offsets[:half]), (2048, tags[half:], offsets[half:])]
    root = struct.pack("<HHii", 1, 2, -1, -1)
    for at, part, part_offsets in leaves:
        root += part[-1][0].encode().ljust(10, b" ") + struct.pack(">II", part_offsets[-1], at)
    data += root.ljust(512, b"\0")
    data += compact_leaf([(t[0].encode(), o) for t, o in zip(tags[:half], offsets[:half])], 10, 2, -1, 2048)
    data += compact_leaf([(t[0].encode(), o) for t, o in zip(tags[half:], offsets[half:])], 10, 2, 1536, -1)
    for offset, (name, length, options, descending, key, condition) in zip(offsets, tags):
        assert len(data) == offset
        data += compact_header(offset + 1024, length, 0x60 | options, descending, key, condition)
        data += compact_leaf([], length)
    open(path, "wb").write(data)


def write_idx(path, key_length, options, descending, key):
    data = compact_header(1024, key_length, 0x20 | options, descending, key) + compact_leaf([], key_length)
    open(path, "wb").write(data)


# ---- dBase IV multiple index -----------------------------------------------------------------

def write_mdx(path, table_name, tags):
    """tags: (name, key type, key length, key format, unique, key): one header page and one root page each."""
    pages = 4  # the header and the tag table take the first 2048 bytes
    header = struct.pack("<B3s16sHHBBBBHHIIIB3s", 2, bytes([124, 1, 1]), table_name.encode(), 2, 1024, 1, 48, 32,
                         0, len(tags), 0, pages + 4 * len(tags), 0, 0, 0, bytes([124, 1, 1]))
    data = bytearray(header.ljust(544, b"\0"))
    tag_headers = bytearray()
    for i, (name, key_type, length, key_format, unique, key) in enumerate(tags):
        page = pages + 4 * i
        entry = struct.pack("<I11sBBBBc", page, name.encode(), 0x10, 0, 0, 0, key_type.encode())
        data += entry.ljust(32, b"\0")
        item = (length + 4 + 3) // 4 * 4 + 4
        tag = struct.pack("<IIBcHHHHH3sB", page + 2, 4, key_format, key_type.encode(), 0, length,
                          (1024 - 12) // item, 0, item, b"\0\0\0", 1 if unique else 0)
        tag += key.encode() + b"\0"
        root = struct.pack("<II", 0, 0)
        tag_headers += tag.ljust(1024, b"\0") + root.ljust(1024, b"\0")
    data = data.ljust(pages * 512, b"\0") + tag_headers
    open(path, "wb").write(data)


# ---- Clipper index ---------------------------------------------------------------------------

def write_ntx(path, key, key_length, unique, descending):
    header = struct.pack("<HHIIHHHHH", 6, 1, 1024, 0, key_length + 8, key_length, 0, 10, 5)
    header += key.encode().ljust(256, b"\0") + bytes([1 if unique else 0, 0, 1 if descending else 0, 0])
    page = struct.pack("<H", 0) + b"\0" * 1022
    open(path, "wb").write(header.ljust(1024, b"\0") + page)


def perl_tags(path, code):
    return subprocess.run(["perl", "-MXBase::Index", "-e", code, path], check=True, capture_output=True,
                          text=True).stdout


def main():
    for folder in ("foxpro", "dbase", "clipper"):
        shutil.rmtree(os.path.join(HERE, folder), ignore_errors=True)
        os.makedirs(os.path.join(HERE, folder))

    fox = os.path.join(HERE, "foxpro")
    table(os.path.join(fox, "PEOPLE.DBF"), "fp",
          "ID N(6,0); LASTNAME C(20); FIRSTNAME C(20); AMOUNT N(10,2); BORN D; NOTES M",
          [(1, "Smith", "Ann", 12.5, dbf.Date(1970, 1, 2), "first")])
    write_cdx(os.path.join(fox, "PEOPLE.CDX"), [
        ("ID", 6, 0x01, False, "ID", ""),
        ("PID", 6, 0x04, False, "ID", ""),
        ("NAMES", 40, 0x00, False, "UPPER(LASTNAME)+UPPER(FIRSTNAME)", ""),
        ("AMOUNT", 10, 0x00, True, "STR(AMOUNT,10,2)", ""),
        ("BORN", 8, 0x08, False, "BORN", ".NOT.DELETED()"),
    ])
    # FoxPro writes a table without memo fields as version 3, as dBase III does.
    table(os.path.join(fox, "SINGLE.DBF"), "db3", "CODE C(8)", [("A1",)])
    write_idx(os.path.join(fox, "SINGLE.IDX"), 8, 0x01, True, "CODE")

    table(os.path.join(fox, "WIDE.DBF"), "db3", "A C(4); B C(4); C C(4); D C(4)", [("a", "b", "c", "d")])
    write_two_level_cdx(os.path.join(fox, "WIDE.CDX"), [(n, 4, 0, False, n, "") for n in "ABCD"])

    base = os.path.join(HERE, "dbase")
    parts = os.path.join(base, "PARTS.DBF")
    table(parts, "db3", "PARTNO C(8); NAME C(20); PRICE N(9,2); INSTOCK L; ADDED D; NOTES M",
          [("P1", "Bolt", 0.25, True, dbf.Date(2020, 5, 1), "zinc")])
    # dBase marks a table that has a production index in byte 28.
    with open(parts, "r+b") as file:
        file.seek(28)
        file.write(b"\x01")
    write_mdx(os.path.join(base, "PARTS.MDX"), "PARTS", [
        ("PARTNO", "C", 8, 0x50, True, "PARTNO"),
        ("PRICE", "N", 12, 0x18, False, "PRICE"),
        ("NAMEDATE", "C", 28, 0x10, False, "NAME+DTOS(ADDED)"),
    ])

    clipper = os.path.join(HERE, "clipper")
    table(os.path.join(clipper, "NOTES.DBF"), "clp", "TITLE C(30); BODY M; LONGTEXT C(300)",
          [("Tea", "Brew for three minutes.", "x" * 300)])
    write_ntx(os.path.join(clipper, "NOTES.NTX"), "notes->TITLE", 30, True, True)

    # The independent reader sees the same tags.
    cdx = perl_tags(os.path.join(fox, "PEOPLE.CDX"), """
        my $f = shift; my $i = XBase::Index->new($f, type => "C") or die XBase::Index->errstr;
        for my $t ($i->tags) { my $s = XBase::Index->new($f, tag => $t, type => 'C') or die XBase::Index->errstr;
          printf "%s %s|%s %d %d\\n", $t, $s->{key_string}, $s->{for_string}, $s->{index_options}, $s->{sort_order} }""")
    assert cdx.split("\n")[:5] == ["AMOUNT STR(AMOUNT,10,2)| 96 1", "BORN BORN|.NOT.DELETED() 104 0",
                                   "ID ID| 97 0", "NAMES UPPER(LASTNAME)+UPPER(FIRSTNAME)| 96 0", "PID ID| 100 0"], cdx
    wide = perl_tags(os.path.join(fox, "WIDE.CDX"), """
        my $f = shift; my $i = XBase::Index->new($f, type => "C") or die XBase::Index->errstr;
        for my $t ($i->tags) { my $s = XBase::Index->new($f, tag => $t, type => 'C') or die XBase::Index->errstr;
          printf "%s %s\\n", $t, $s->{key_string} }""")
    assert wide == "A A\nB B\nC C\nD D\n", wide
    mdx = perl_tags(os.path.join(base, "PARTS.MDX"), """
        my $i = XBase::Index->new(shift) or die XBase::Index->errstr;
        for my $t ($i->tags) { my $h = $i->{tags}{$t}; printf "%s %d %d %d\\n", $t, $h->{key_format_1}, $h->{key_length}, $h->{unique} }""")
    assert mdx.split("\n")[:3] == ["NAMEDATE 16 28 0", "PARTNO 80 8 1", "PRICE 24 12 0"], mdx
    ntx = perl_tags(os.path.join(clipper, "NOTES.NTX"), """
        my $i = XBase::Index->new(shift, type => 'C') or die XBase::Index->errstr;
        printf "%s %d %d\\n", $i->{key_string}, $i->{key_length}, $i->{unique}""")
    assert ntx == "TITLE 30 1\n", ntx
    print("made and checked")


if __name__ == "__main__":
    main()
