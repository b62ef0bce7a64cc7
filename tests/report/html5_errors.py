"""Parses HTML pages with html5lib, an implementation of the WHATWG HTML parsing algorithm
(what browsers do), and prints every parse error with its line and column: a stray "<" in
a table cell, an unclosed element, a bad character reference. Exit status 1 when any page
has one.

    python3 html5_errors.py PAGE...
"""
import sys

import html5lib

status = 0
for name in sys.argv[1:]:
    parser = html5lib.HTMLParser(strict=False)
    with open(name, "rb") as page:
        parser.parse(page)
    for (line, column), code, data in parser.errors:
        print(f"{name}:{line}:{column}: {code} {data or ''}")
        status = 1
sys.exit(status)
