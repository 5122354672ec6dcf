#!/usr/bin/python3
"""Writes a synthetic DDL script of about the given size (MB): tables with keys,
defaults, checks, foreign keys, indexes and descriptions, and a view every
hundred tables. The benchmark of the SQL script importer (SqlParserBench.cpp)
builds the same text in memory."""
import sys


def table(n):
    t = "t_%06d" % n
    parent = "t_%06d" % max(n - 1, 0)
    return (
        f"CREATE TABLE {t} (\n"
        f"  id INTEGER NOT NULL,\n"
        f"  name VARCHAR(40) DEFAULT 'x' NOT NULL,\n"
        f"  amount NUMERIC(12,2) DEFAULT 0,\n"
        f"  created TIMESTAMP,\n"
        f"  parent_id INTEGER,\n"
        f"  note VARCHAR(200),\n"
        f"  CONSTRAINT pk_{t} PRIMARY KEY (id),\n"
        f"  CONSTRAINT fk_{t} FOREIGN KEY (parent_id) REFERENCES {parent} (id) ON DELETE CASCADE,\n"
        f"  CONSTRAINT ck_{t} CHECK (amount >= 0)\n"
        f");\n"
        f"CREATE INDEX ix_{t}_name ON {t} (name);\n"
        + (f"CREATE VIEW v_{t} AS SELECT id, name FROM {t} WHERE amount > 0;\n" if n % 100 == 0 else "")
    )


def script(megabytes):
    parts, size, n = [], 0, 0
    while size < megabytes * 1024 * 1024:
        text = table(n)
        parts.append(text)
        size += len(text)
        n += 1
    return "".join(parts)


if __name__ == "__main__":
    sys.stdout.write(script(float(sys.argv[1]) if len(sys.argv) > 1 else 10))
