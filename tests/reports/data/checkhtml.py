#!/usr/bin/env python3
"""Checks the HTML report in a folder: every .html file parses without a
single error under html5lib's strict parser, and every href, src and usemap
leads to a file of the folder and, with a fragment, to an element of that file
whose id or name is the fragment. Prints what is wrong; exit code 1 then."""
import os
import sys
import urllib.parse

import html5lib

NS = "{http://www.w3.org/1999/xhtml}"


def main(folder):
    problems = []
    documents = {}
    for name in sorted(os.listdir(folder)):
        if not name.lower().endswith(".html"):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError as error:
            problems.append("%s: not UTF-8: %s" % (name, error))
            continue
        parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=True)
        try:
            documents[name] = parser.parse(text)
        except html5lib.html5parser.ParseError as error:
            problems.append("%s: %s" % (name, error))
    if not documents:
        problems.append("no HTML file in %s" % folder)

    anchors = {}
    for name, tree in documents.items():
        found = set()
        for element in tree.iter():
            for attribute in ("id", "name"):
                value = element.get(attribute)
                if value is not None:
                    found.add(value)
        anchors[name] = found

    for name, tree in documents.items():
        for element in tree.iter():
            tag = element.tag.replace(NS, "") if isinstance(element.tag, str) else ""
            for attribute in ("href", "src", "usemap"):
                link = element.get(attribute)
                if link is None:
                    continue
                target, _, fragment = link.partition("#")
                target = urllib.parse.unquote(target)
                fragment = urllib.parse.unquote(fragment)
                file = target or name
                if not os.path.isfile(os.path.join(folder, file)):
                    problems.append("%s: <%s %s=\"%s\">: no file %s" % (name, tag, attribute, link, file))
                    continue
                if fragment and file in anchors and fragment not in anchors[file]:
                    problems.append("%s: <%s %s=\"%s\">: no anchor \"%s\" in %s"
                                    % (name, tag, attribute, link, fragment, file))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
