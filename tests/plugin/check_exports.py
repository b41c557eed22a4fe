#!/usr/bin/env python3
"""Checks that a plugin exports its entry points and none of the library's
symbols.

The plugin's exported symbols are read with nm (an ELF shared object: its
dynamic symbol table) or with objdump (a DLL: its export table); the
library's own symbols likewise from the static archive or the shared library
that the plugin linked. Fails when an entry point is missing or when the
plugin exports a symbol that the library brought into it: another copy of the
library in the process, or the host, would then bind to the plugin's copy, or
the other way round. Symbols that the plugin's own objects define (standard
library templates that its code instantiates, which keep default visibility)
are the plugin's: a version script keeps those in.

    check_exports.py NM OBJDUMP PLUGIN LIBRARY ENTRY... [-- OBJECT...]
"""
import subprocess
import sys


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def nm_symbols(nm, path, dynamic):
    """The names that `path` defines with global or weak binding."""
    options = ["--defined-only", "--extern-only"] + (["--dynamic"] if dynamic else [])
    names = set()
    for line in run(nm, *options, path).splitlines():
        fields = line.split()
        # "address type name"; archives add "member:" headers and blank lines.
        if len(fields) == 3:
            names.add(fields[2])
    return names


def dll_exports(objdump, path):
    """The names in a DLL's export table (the name pointer table of objdump -p)."""
    names, inside = set(), False
    for line in run(objdump, "-p", path).splitlines():
        if line.startswith("[Ordinal/Name Pointer] Table"):
            inside = True
        elif inside and not line.strip():
            break
        elif inside:
            names.add(line.split("]", 1)[1].strip())
    return names


def exports(nm, objdump, path):
    if path.lower().endswith(".dll"):
        return dll_exports(objdump, path)
    return nm_symbols(nm, path, dynamic=True)


def library_symbols(nm, objdump, path):
    if path.endswith(".a"):
        return nm_symbols(nm, path, dynamic=False)
    return exports(nm, objdump, path)


def main():
    arguments = sys.argv[1:]
    objects = []
    if "--" in arguments:
        objects = arguments[arguments.index("--") + 1:]
        arguments = arguments[:arguments.index("--")]
    nm, objdump, plugin, library, *entries = arguments
    exported = exports(nm, objdump, plugin)
    defined = library_symbols(nm, objdump, library)
    for path in objects:
        defined -= nm_symbols(nm, path, dynamic=False)
    missing = sorted(set(entries) - exported)
    leaked = sorted(exported & defined)
    for name in missing:
        print(f"entry point not exported: {name}")
    for name in leaked[:40]:
        print(f"library symbol exported by the plugin: {name}")
    print(f"{len(exported)} exported, {len(defined)} defined by the library, "
          f"{len(missing)} entry points missing, {len(leaked)} library symbols exported")
    if not defined:
        print("no symbol read from the library")
        return 1
    return 1 if missing or leaked else 0


if __name__ == "__main__":
    sys.exit(main())
