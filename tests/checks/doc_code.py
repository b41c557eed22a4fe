#!/usr/bin/env python3
"""Checks that the documentation says what a host relies on, and compiles.

Headers: every public header (include/**/*.h, and cmake/Version.h.in, from
which <orvan/Version.h> is made) opens with a comment that has a paragraph
starting with "Threads:", which says what may be called from which threads.

Code: every C++ block (```cpp) of README.md and docs/*.md compiles against
the headers, with the warnings that the library's own examples are built with
turned into errors, in C++17:

- a block whose first line names an example file ("// docs/examples/x.cpp",
  with or without a region) stands for that file, which is compiled whole
  (doc_examples.py checks that the block quotes it exactly);
- a block with an #include line is a whole source file, compiled as written;
- any other block is a fragment of statements, compiled as the body of a
  function after FRAGMENT_PRELUDE below: <orvan/Orvan.h>,
  <orvan/properties/PropertyDeclaration.h>, the standard headers the guides
  use and `using namespace Orvan::Core;`.

Prints each failure, then one summary line; exits non-zero on any failure,
and when no header or no block was found.

    doc_code.py SOURCE_DIR --compiler CXX --include DIR [--include DIR...]
"""
import argparse
import concurrent.futures
import os
import pathlib
import re
import subprocess
import sys

NAMING = re.compile(r"^// (docs/examples/[\w./-]+)(?: \[[\w-]+\])?$")
WARNINGS = ["-Wall", "-Wextra", "-Wpedantic", "-Wshadow", "-Wconversion", "-Wsign-conversion",
            "-Werror"]
FRAGMENT_PRELUDE = """#include <orvan/Orvan.h>
#include <orvan/properties/PropertyDeclaration.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Orvan::Core;

void orvanDocumentationFragment() {
"""


def opening_comment(text):
    """The paragraphs of the comment lines that open a file, markers removed."""
    paragraphs, current = [], []
    for line in text.split("\n"):
        if not line.startswith("//"):
            break
        words = line.lstrip("/").strip()
        if words:
            current.append(words)
        elif current:
            paragraphs.append(" ".join(current))
            current = []
    if current:
        paragraphs.append(" ".join(current))
    return paragraphs


def check_headers(root):
    """(number of headers, failures) of the "Threads:" rule."""
    headers = sorted((root / "include").rglob("*.h"))
    version = root / "cmake" / "Version.h.in"
    if version.is_file():
        headers.append(version)
    failures = []
    for header in headers:
        paragraphs = opening_comment(header.read_text(encoding="utf-8"))
        if not any(p.startswith("Threads:") for p in paragraphs):
            failures.append('%s: no paragraph of its opening comment starts with "Threads:"'
                            % header.relative_to(root))
    return len(headers), failures


def cpp_blocks(text):
    """(line number, lines) of every ```cpp block of a Markdown text."""
    inside, start, body = False, 0, []
    for number, line in enumerate(text.split("\n"), 1):
        if inside and line.startswith("```"):
            yield start, body
            inside = False
        elif inside:
            body.append(line)
        elif line.strip() in ("```cpp", "```c++"):
            inside, start, body = True, number, []


def sources(root):
    """(where, source text) of what the blocks ask to compile, each once."""
    guides = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    seen = set()
    for guide in guides:
        if not guide.is_file():
            continue
        for start, body in cpp_blocks(guide.read_text(encoding="utf-8")):
            where = "%s:%d" % (guide.relative_to(root), start)
            match = NAMING.match(body[0]) if body else None
            if match:
                example = root / match.group(1)
                if match.group(1) in seen:
                    continue
                seen.add(match.group(1))
                if not example.is_file():
                    yield where, None
                    continue
                yield "%s (%s)" % (where, match.group(1)), example.read_text(encoding="utf-8")
            elif any(line.lstrip().startswith("#include") for line in body):
                yield where, "\n".join(body) + "\n"
            else:
                yield where + " (a fragment)", FRAGMENT_PRELUDE + "\n".join(body) + "\n}\n"


def compile_source(compiler, includes, source):
    """The compiler's diagnostics, or None when the source compiles clean."""
    command = [compiler, "-std=c++17", "-fsyntax-only", "-x", "c++", "-"] + WARNINGS
    for folder in includes:
        command += ["-I", folder]
    result = subprocess.run(command, input=source, capture_output=True, text=True)
    if result.returncode == 0 and not result.stderr.strip():
        return None
    return (result.stderr or "the compiler failed without a message").strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("root")
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--include", action="append", default=[])
    options = parser.parse_args()
    root = pathlib.Path(options.root)

    header_count, header_failures = check_headers(root)
    blocks = list(sources(root))

    def diagnose(block):
        if block[1] is None:
            return "it names an example file that does not exist"
        return compile_source(options.compiler, options.include, block[1])

    jobs = max(1, int(os.environ.get("ORVAN_CHECK_JOBS", "2")))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(diagnose, blocks))
    block_failures = ["%s does not compile:\n  %s" % (where, "\n  ".join(text.split("\n")[:12]))
                      for (where, _), text in zip(blocks, results) if text]

    failures = header_failures + block_failures
    if header_count == 0:
        failures.append("no header found under %s/include" % root)
    if not blocks:
        failures.append("no C++ block in README.md or docs/*.md")
    for failure in failures:
        print(failure)
    print("%d headers checked, %d without a Threads paragraph; %d code blocks compiled, %d failed"
          % (header_count, len(header_failures), len(blocks), len(block_failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
