#!/usr/bin/env python3
"""Checks that the guides quote their examples exactly.

Every fenced code block in docs/*.md whose first line names an example file,
as in "// docs/examples/x.cpp", must be that file's whole text (the naming
line left out). "// docs/examples/x.cpp [name]" quotes only the region of the
file between the lines "// [name]" and "// [/name]", the marker lines left
out. Fails, naming each block that differs, when a guide and its example
have drifted apart; fails as well when no block names an example at all.

    doc_examples.py SOURCE_DIR
"""
import difflib
import pathlib
import re
import sys

NAMING = re.compile(r"^// (docs/examples/[\w./-]+)(?: \[([\w-]+)\])?$")


def blocks(text):
    """(line number, lines) of every fenced code block of a Markdown text."""
    lines = text.split("\n")
    inside, start, body = False, 0, []
    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            if inside:
                yield start, body
                inside = False
            else:
                inside, start, body = True, number, []
        elif inside:
            body.append(line)


def region(lines, name):
    """The lines between the markers of region `name`, or None without them."""
    opening, closing = "// [%s]" % name, "// [/%s]" % name
    stripped = [line.strip() for line in lines]
    if stripped.count(opening) != 1 or stripped.count(closing) != 1:
        return None
    first, last = stripped.index(opening), stripped.index(closing)
    return lines[first + 1:last] if first < last else None


def main(root):
    root = pathlib.Path(root)
    failures, checked = [], 0
    for guide in sorted((root / "docs").glob("*.md")):
        for start, body in blocks(guide.read_text(encoding="utf-8")):
            match = NAMING.match(body[0]) if body else None
            if not match:
                continue
            checked += 1
            where = "%s:%d" % (guide.relative_to(root), start)
            example = root / match.group(1)
            if not example.is_file():
                failures.append("%s names %s, which does not exist" % (where, match.group(1)))
                continue
            expected = example.read_text(encoding="utf-8").rstrip("\n").split("\n")
            if match.group(2):
                expected = region(expected, match.group(2))
                if expected is None:
                    failures.append("%s: %s has no single region [%s]"
                                    % (where, match.group(1), match.group(2)))
                    continue
            quoted = body[1:]
            if quoted != expected:
                diff = "\n".join(difflib.unified_diff(
                    expected, quoted, match.group(1), where, lineterm="", n=1))
                failures.append("%s differs from %s:\n%s" % (where, match.group(1), diff))
    if checked == 0:
        failures.append("no code block in docs/*.md names an example file")
    for failure in failures:
        print(failure)
    print("%d quoted examples checked, %d differ" % (checked, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
