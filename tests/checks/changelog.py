#!/usr/bin/env python3
"""Checks that the changelog tells the version of the sources.

- The version in CMakeLists.txt has its section, headed with its release
  date: "## 0.2.0 (2026-12-21)". "## Unreleased" may come before it.
- A version section lists each kind of change ("### Added", "### Changed",
  "### Fixed", ...) once.
- A version that may break the interface of the one before it (another minor
  version while the major is 0, another major version after) opens with
  "### Migrating from <major.minor of the one before>", which says what a
  host must do.

    changelog.py SOURCE_DIR
"""
import pathlib
import re
import sys

VERSION = re.compile(r"^project\(OrvanCore VERSION (\d+)\.(\d+)\.(\d+)", re.M)
SECTION = re.compile(r"^## (\S+)(?: \((\d{4}-\d\d-\d\d)\))?$")


def compatibility(version):
    """What must stay the same for the interface to stay: major and minor
    while the major is 0, the major alone after."""
    major, minor = version[0], version[1]
    return (major, minor) if major == 0 else (major,)


def sections(lines):
    """(heading line number, name, date, [(line number, subheading)]) of each
    "## " section."""
    found = []
    for number, line in enumerate(lines, 1):
        match = SECTION.match(line)
        if match:
            found.append((number, match.group(1), match.group(2), []))
        elif line.startswith("### ") and found:
            found[-1][3].append((number, line[4:].strip()))
    return found


def main():
    root = pathlib.Path(sys.argv[1])
    match = VERSION.search((root / "CMakeLists.txt").read_text())
    if not match:
        print("CMakeLists.txt: no project version")
        return 1
    version = tuple(int(part) for part in match.groups())
    text = ".".join(str(part) for part in version)
    lines = (root / "CHANGELOG.md").read_text().split("\n")
    problems = []
    found = sections(lines)
    released = [(n, name, date, subs) for n, name, date, subs in found if name != "Unreleased"]
    names = [name for _, name, _, _ in released]
    if text not in names:
        problems.append(f"CHANGELOG.md: no section \"## {text} (date)\" for the version of CMakeLists.txt")
    for index, (number, name, date, subs) in enumerate(found):
        seen = {}
        for line, heading in subs:
            if heading in seen:
                problems.append(f"CHANGELOG.md:{line}: a second \"### {heading}\" in \"## {name}\" "
                                f"(the first is at line {seen[heading]})")
            seen.setdefault(heading, line)
        if name == text and not date:
            problems.append(f"CHANGELOG.md:{number}: \"## {name}\" has no release date")
    for (number, name, _, subs), (_, older, _, _) in zip(released, released[1:]):
        try:
            newer_version = tuple(int(part) for part in name.split("."))
            older_version = tuple(int(part) for part in older.split("."))
        except ValueError:
            problems.append(f"CHANGELOG.md:{number}: \"{name}\" is not a version")
            continue
        if compatibility(newer_version) != compatibility(older_version):
            expected = "Migrating from " + ".".join(str(part) for part in older_version[:2])
            if not subs or subs[0][1] != expected:
                problems.append(f"CHANGELOG.md:{number}: \"## {name}\" does not open with \"### {expected}\"")
    for problem in problems:
        print(problem)
    print(f"{len(found)} sections checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
