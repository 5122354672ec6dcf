"""Parses generated statements with sqlglot, an SQL parser independent of ours.

Reads JSON from stdin: {"dialect": "mysql", "user_types": ["\"D_AMOUNT\""],
"statements": [{"object": ..., "text": ...}]}
and prints one line per statement that does not parse, naming the object and
the parser's message; exits with 1 when there is any, 2 when sqlglot is missing.

sqlglot hands statements it has no grammar for (triggers, procedures,
comments, sequences and the like) back as an opaque command, or fails on
them. Both are accepted only for the statement kinds of OPAQUE_KINDS; every
other statement must come back as the expression it is. The sqlglot of Debian
12 (10.6) also lacks a few clauses inside statements it knows: GAPS takes
them out before parsing, so the rest of the statement is still checked. It
cannot read a type it does not know either: the user-defined types (domains)
named in the request stand as INT while it parses.
"""
import json
import re
import sys

try:
    import sqlglot
    from sqlglot import exp
    from sqlglot.errors import ErrorLevel
except ImportError:
    print("sqlglot is not installed (Debian package python3-sqlglot)")
    sys.exit(2)

OPAQUE_KINDS = re.compile(
    r"^\s*(CREATE\s+(OR\s+REPLACE\s+)?(TRIGGER|PROCEDURE|FUNCTION|SEQUENCE|DOMAIN|GENERATOR)|"
    r"DROP\s+(TRIGGER|PROCEDURE|SEQUENCE|DOMAIN|GENERATOR)|COMMENT\s+ON|EXEC\b|RENAME\b|"
    r"ALTER\s+TABLE\s+\S+\s+(DROP\s+(CONSTRAINT|FOREIGN\s+KEY|PRIMARY\s+KEY|INDEX)|MODIFY|ALTER)\b|"
    r"DROP\s+INDEX\s+\S+\s+ON\b)",
    re.IGNORECASE)

# (dialects or None for all, pattern, replacement)
GAPS = [
    # The sort order of an index column.
    (None, re.compile(r"^(\s*CREATE\s.*?INDEX\s.*)$", re.IGNORECASE | re.DOTALL),
     lambda m: re.sub(r"\s+(ASC|DESC)(?=\s*[,)])", "", m.group(1), flags=re.IGNORECASE)),
    # SQL-92 bit strings, which the generic dialect does not know.
    ((None,), re.compile(r"\bBIT(\s+VARYING)?\s*\((\d+)\)", re.IGNORECASE), r"VARBINARY(\2)"),
    # Oracle's bitmap indexes.
    (("oracle",), re.compile(r"^(\s*CREATE\s+)BITMAP\s+(INDEX\b)", re.IGNORECASE), r"\1\2"),
    # SQL Server's identity columns.
    (("tsql",), re.compile(r"\s+IDENTITY(\s*\(\s*-?\d+\s*,\s*-?\d+\s*\))?", re.IGNORECASE), ""),
    # SQL Server's clustered keys and indexes, the options of an index after
    # its columns, and the filegroups of a table, its long values and its key.
    (("tsql",), re.compile(r"\s+(NON)?CLUSTERED\b", re.IGNORECASE), ""),
    (("tsql",), re.compile(r"\)\s*WITH\s*\((?:[^()]|\([^()]*\))*\)", re.IGNORECASE), ")"),
    (("tsql",), re.compile(r"\s+TEXTIMAGE_ON\s+\[[^\]]*\]", re.IGNORECASE), ""),
    (("tsql",), re.compile(r"\)\s*ON\s+\[[^\]]*\]", re.IGNORECASE), ")"),
]


def close_gaps(text, dialect, user_types):
    for name in user_types:
        text = re.sub(r"(?<=\s)" + re.escape(name) + r"(?=[\s,)])", "INT", text)
    for dialects, pattern, replacement in GAPS:
        if dialects is None or dialect in dialects:
            text = pattern.sub(replacement, text)
    return text


def opaque(node):
    return isinstance(node, exp.Command)


def main():
    request = json.load(sys.stdin)
    dialect = request["dialect"] or None
    user_types = request.get("user_types", [])
    failures = []
    for statement in request["statements"]:
        text = statement["text"]
        # A script line holding only "/" ends an Oracle block; it is no SQL.
        text = re.sub(r"(?m)^\s*/\s*$", "", text)
        if OPAQUE_KINDS.match(text):
            continue
        try:
            trees = [t for t in sqlglot.parse(close_gaps(text, dialect, user_types), read=dialect, error_level=ErrorLevel.RAISE)
                     if t is not None]
        except Exception as error:  # sqlglot raises several error classes
            failures.append("%s: %s\n%s" % (statement["object"], str(error).splitlines()[0], text))
            continue
        if not trees:
            failures.append("%s: no statement\n%s" % (statement["object"], text))
        elif any(opaque(t) for t in trees):
            failures.append("%s: not understood as SQL\n%s" % (statement["object"], text))
    for failure in failures:
        print(failure)
        print()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
