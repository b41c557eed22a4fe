#!/usr/bin/env python3
"""Turns the JSON results of the benchmark binaries into one table.

    benchreport.py RESULTS_DIR OUTPUT_MD CHART_DIR

Reads RESULTS_DIR/<binary>.json (Google Benchmark, aggregates only), prints
the table, writes it to OUTPUT_MD with the machine and the date, and writes
one gnuplot data file and script per subsystem into CHART_DIR, which
scripts/bench renders into PNG files. Only the standard library is used.
"""
import datetime
import json
import os
import platform
import subprocess
import sys

POOL_BATCHES = [
    ("us:0/jobs:100000", "100 000 empty jobs"),
    ("us:0/jobs:1000000", "1 000 000 empty jobs"),
    ("us:1/jobs:20000", "20 000 jobs of ~1 µs"),
    ("us:50/jobs:2000", "2 000 jobs of ~50 µs"),
]

# (subsystem, binary, work, our benchmark, [(peer label, peer benchmark)])
COMPARISONS = []
for args, work in POOL_BATCHES:
    COMPARISONS.append(("pool", "orvan_parallel_bench", work, f"BM_Pool/{args}/real_time", [
        ("oneTBB task_group", f"BM_TbbTaskGroup/{args}/real_time"),
        ("Boost.Asio thread_pool", f"BM_AsioThreadPool/{args}/real_time"),
        ("mutex + condvar queue", f"BM_Reference/{args}/real_time"),
        ("ThreadCount 0 (serial)", f"BM_PoolSerial/{args}/real_time"),
    ]))
LOOP_SIZES = [
    ("ns:0/items:1000000", "1 000 000 empty items"),
    ("ns:100/items:1000000", "1 000 000 items of ~0.1 µs"),
    ("ns:1000/items:1000000", "1 000 000 items of ~1 µs"),
]
for args, work in LOOP_SIZES:
    COMPARISONS.append(("parallel loop", "orvan_parallel_bench", f"forEach, {work}",
                        f"BM_ForEach/{args}/real_time",
                        [("oneTBB parallel_for", f"BM_TbbParallelFor/{args}/real_time")]))
COMPARISONS += [
    ("log", "orvan_log_bench", "session-log line, 80 bytes", "BM_SessionLog", [
        ("spdlog file sink, flush every line", "BM_SpdlogFileFlush"),
        ("fprintf + fflush", "BM_PlainFprintfFlush"),
        ("snprintf + one write", "BM_PlainWrite"),
    ]),
    ("log", "orvan_log_bench", "filtered-out call", "BM_FilteredOut", [
        ("spdlog below its level", "BM_SpdlogFilteredOut"),
    ]),
    ("log", "orvan_log_bench", "console-only line (null console)", "BM_ConsoleOnly", []),
    ("xmlwriter", "orvan_xmlwriter_bench", "XML writer, 50 MB to a file", "BM_XmlWriterDocument", [
        ("tinyxml2 XMLPrinter to a file", "BM_Tinyxml2Printer"),
        ("pugixml build + save_file", "BM_PugixmlSaveFile"),
        ("one fwrite of the bytes", "BM_FwriteSameBytes"),
    ]),
    ("widexml", "orvan_widexml_bench", "wide XML load + parse, 50 MB", "BM_LoadAndParse", [
        ("pugixml load_file", "BM_PugixmlLoadFile"),
        ("tinyxml2 LoadFile", "BM_Tinyxml2LoadFile"),
        ("expat, counting handlers", "BM_ExpatParseFile"),
        ("memchr over the bytes", "BM_MemchrScan"),
    ]),
    ("widexml", "orvan_widexml_bench", "wide XML load alone", "BM_Load", []),
    ("widexml", "orvan_widexml_bench", "wide XML parse alone", "BM_Parse", []),
    ("widexml", "orvan_widexml_bench", "wide XML document destroyed", "BM_Destroy", []),
    ("widexml", "orvan_widexml_bench", "wide XML model alone: build + destroy",
     "BM_ModelBuildAndDestroy", []),
    ("text", "orvan_text_bench", "getLine, 100 MB file", "BM_GetLine", [
        ("std::getline", "BM_StdGetline"),
        ("fgets loop", "BM_Fgets"),
        ("read + memchr", "BM_ReadMemchr"),
    ]),
    ("text", "orvan_text_bench", "escapeXml, 1 MB", "BM_EscapeXml", [("plain loop", "BM_EscapeLoop")]),
    ("text", "orvan_text_bench", "split, 1 MB", "BM_Split", [("plain loop", "BM_SplitLoop")]),
    ("text", "orvan_text_bench", "toInt, 1 MB of numbers", "BM_ToInt", [("plain loop", "BM_ToIntLoop")]),
    ("text", "orvan_text_bench", "bytesToHex, 1 MB", "BM_BytesToHex",
     [("plain loop", "BM_BytesToHexLoop")]),
]

COMPARISONS += [
    ("serializer", "orvan_serializer_bench", "write a 1 MiB string", "BM_WriteLargeString",
     [("memcpy of the same bytes", "BM_Memcpy/1048580")]),
    ("serializer", "orvan_serializer_bench", "read a 1 MiB string", "BM_ReadLargeString",
     [("memcpy of the same bytes", "BM_Memcpy/1048580")]),
    ("database", "orvan_database_bench", "clear 10 M owned entities, all processors",
     "BM_ClearOwned/10000000/-1/real_time", [
         ("ThreadCount 0 (serial)", "BM_ClearOwned/10000000/0/real_time"),
         ("plain threads, same walk", "BM_PlainWalk/10000000/-1/real_time"),
     ]),
    ("database", "orvan_database_bench", "clear 10 M heap entities, all processors",
     "BM_ClearDeleting/10000000/-1/real_time", [
         ("ThreadCount 0 (serial)", "BM_ClearDeleting/10000000/0/real_time"),
         ("plain threads, same frees", "BM_PlainDelete/10000000/-1/real_time"),
     ]),
]

# The bars that the figures are held against. Each: (what, binary, ours,
# reference, kind, limit), where kind is "ratio" (our time over the
# reference's at most `limit`), "speed-up" (the reference's time over ours at
# least `limit`, a factor of the processor count when `limit` is negative) or
# "ns" (our time at most `limit` nanoseconds; no reference).
def pool_bar(args, work, limit):
    return (f"pool, {work}: Orvan / oneTBB task_group", "orvan_parallel_bench",
            f"BM_Pool/{args}/real_time", f"BM_TbbTaskGroup/{args}/real_time", "ratio", limit)


BARS = [
    pool_bar("us:0/jobs:100000", "100 000 empty jobs", 1.5),
    pool_bar("us:0/jobs:1000000", "1 000 000 empty jobs", 1.5),
    pool_bar("us:1/jobs:20000", "20 000 jobs of ~1 µs", 1.5),
    ("pool, 2 000 jobs of ~50 µs: speed-up over ThreadCount 0", "orvan_parallel_bench",
     "BM_Pool/us:50/jobs:2000/real_time", "BM_PoolSerial/us:50/jobs:2000/real_time",
     "speed-up", -0.9),
] + [
    (f"parallel loop, {work}: forEach / oneTBB parallel_for", "orvan_parallel_bench",
     f"BM_ForEach/{args}/real_time", f"BM_TbbParallelFor/{args}/real_time", "ratio", 1.2)
    for args, work in LOOP_SIZES
] + [
    ("log, session-log line: Orvan / spdlog", "orvan_log_bench", "BM_SessionLog",
     "BM_SpdlogFileFlush", "ratio", 1.0),
    ("log, session-log line: Orvan / fprintf + fflush", "orvan_log_bench", "BM_SessionLog",
     "BM_PlainFprintfFlush", "ratio", 1.05),
    ("log, filtered-out call", "orvan_log_bench", "BM_FilteredOut", None, "ns", 3.0),
    ("XML writer: Orvan / tinyxml2", "orvan_xmlwriter_bench", "BM_XmlWriterDocument",
     "BM_Tinyxml2Printer", "ratio", 1.0),
    ("wide XML: Orvan / expat", "orvan_widexml_bench", "BM_LoadAndParse", "BM_ExpatParseFile",
     "ratio", 1.0),
    ("wide XML: Orvan / tinyxml2", "orvan_widexml_bench", "BM_LoadAndParse",
     "BM_Tinyxml2LoadFile", "ratio", 1.0),
    ("wide XML: Orvan / pugixml", "orvan_widexml_bench", "BM_LoadAndParse", "BM_PugixmlLoadFile",
     "ratio", 2.0),
    ("getLine: Orvan / fgets loop", "orvan_text_bench", "BM_GetLine", "BM_Fgets", "ratio", 1.0),
    ("serializer, 1 MiB string written: Orvan / memcpy", "orvan_serializer_bench",
     "BM_WriteLargeString", "BM_Memcpy/1048580", "ratio", 2.0),
    ("database, clear of 10 M owned entities: speed-up over ThreadCount 0",
     "orvan_database_bench", "BM_ClearOwned/10000000/-1/real_time",
     "BM_ClearOwned/10000000/0/real_time", "speed-up", -0.7),
    ("database, clear of 10 M heap entities: speed-up over ThreadCount 0",
     "orvan_database_bench", "BM_ClearDeleting/10000000/-1/real_time",
     "BM_ClearDeleting/10000000/0/real_time", "speed-up", -0.7),
]


def bar_line(figures, processors, bar):
    what, binary, ours, reference, kind, limit = bar
    table = figures.get(binary, {})
    if ours not in table or (reference and reference not in table):
        return f"- {what}: no figure"
    mine = table[ours][0]
    if kind == "ns":
        verdict = "met" if mine <= limit else "not met"
        return f"- {what}: {mine:.2f} ns (bar ≤ {limit} ns): {verdict}"
    theirs = table[reference][0]
    if kind == "ratio":
        ratio = mine / theirs
        verdict = "met" if ratio <= limit else "not met"
        return f"- {what} = {ratio:.2f}× (bar ≤ {limit}×): {verdict}"
    wanted = -limit * processors if limit < 0 else limit
    speedup = theirs / mine
    verdict = "met" if speedup >= wanted else "not met"
    return f"- {what} = {speedup:.1f} (bar ≥ {wanted:.1f}): {verdict}"


UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(results):
    """run name -> (median real time in ns, items/s, bytes/s) per binary."""
    figures = {}
    for name in sorted(os.listdir(results)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(results, name)) as stream:
            data = json.load(stream)
        binary = name[:-5]
        table = figures.setdefault(binary, {})
        for run in data.get("benchmarks", []):
            if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
                continue
            if run.get("error_occurred"):
                continue
            key = run.get("run_name", run["name"])
            table[key] = (run["real_time"] * UNIT_NS[run.get("time_unit", "ns")],
                          run.get("items_per_second"), run.get("bytes_per_second"))
    return figures


def chart_name(subsystem):
    """The file name of a subsystem's chart: its key, blanks as hyphens."""
    return subsystem.replace(" ", "-")


def show_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def show_figure(figure, per_item):
    ns, items, bytes_ = figure
    text = show_time(ns)
    if bytes_:
        text += f" ({bytes_ / 1e6:.0f} MB/s)"
    elif per_item and items:
        text += f" ({show_time(1e9 / items)}/job)"
    return text


def machine():
    model = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as stream:
            for line in stream:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    compiler = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout
    compiler = compiler.splitlines()[0] if compiler else "unknown"
    return f"{os.cpu_count()} × {model}", compiler, platform.platform()


def main():
    results, output, charts = sys.argv[1:4]
    figures = load(results)
    lines = ["| Subsystem | Work | Orvan | Peer | Peer figure | Orvan / peer |",
             "|---|---|---|---|---|---|"]
    chart_rows = {}
    missing = []
    for subsystem, binary, work, ours, peers in COMPARISONS:
        table = figures.get(binary, {})
        if ours not in table:
            missing.append(f"{binary} {ours}")
            continue
        mine = table[ours]
        per_item = subsystem == "pool"
        rows = chart_rows.setdefault(subsystem, [])
        rows.append((f"{work}: Orvan", 1.0))
        if not peers:
            lines.append(f"| {subsystem} | {work} | {show_figure(mine, per_item)} | | | |")
        for label, name in peers:
            if name not in table:
                missing.append(f"{binary} {name}")
                continue
            theirs = table[name]
            ratio = mine[0] / theirs[0]
            cell = f"{ratio:.2f}×"
            if label.startswith("ThreadCount 0"):
                cell += f" (speed-up {theirs[0] / mine[0]:.1f})"
            lines.append(f"| {subsystem} | {work} | {show_figure(mine, per_item)} | {label} | "
                         f"{show_figure(theirs, per_item)} | {cell} |")
            rows.append((f"{work}: {label}", theirs[0] / mine[0]))

    processors = os.cpu_count() or 1
    bar_lines = [bar_line(figures, processors, bar) for bar in BARS]

    others = []
    named = {c[3] for c in COMPARISONS} | {p[1] for c in COMPARISONS for p in c[4]}
    for binary in sorted(figures):
        for name, figure in figures[binary].items():
            if name not in named:
                others.append(f"| {binary} | {name} | {show_figure(figure, False)} |")

    cpus, compiler, system = machine()
    date = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    table_text = "\n".join(lines)
    print(table_text)
    print("\n".join(bar_lines))
    for entry in missing:
        print(f"missing: {entry}", file=sys.stderr)

    with open(output, "w") as stream:
        stream.write("# Benchmarks\n\n")
        stream.write("Written by `scripts/bench` from one run of every benchmark binary: each figure "
                     "is the median real time of the repetitions, ours and the peers' measured in "
                     "the same binary, on the same input, in the same run. The ratio is our time "
                     "over the peer's: below 1 we are faster. Pool figures also give the time per "
                     "job; the row against ThreadCount 0 gives the speed-up over running every "
                     "job on the waiting thread.\n\n")
        stream.write(f"- Date: {date}\n- Processors: {cpus}\n- Compiler: {compiler}\n"
                     f"- System: {system}\n\n")
        stream.write(table_text + "\n\n")
        if bar_lines:
            stream.write("## Bars\n\n" + "\n".join(bar_lines) + "\n\n")
        if others:
            stream.write("## Other benchmarks (no peer)\n\n| Binary | Benchmark | Median |\n"
                         "|---|---|---|\n" + "\n".join(others) + "\n\n")
        stream.write("## Charts\n\nEach bar is a peer's time relative to ours (ours = 1; above 1 the "
                     "peer is slower), on a logarithmic scale.\n\n")
        for subsystem in chart_rows:
            stream.write(f"![{subsystem}](benchmarks/{chart_name(subsystem)}.png)\n\n")
        if missing:
            stream.write("## Missing figures\n\n" + "\n".join(f"- {m}" for m in missing) + "\n")

    os.makedirs(charts, exist_ok=True)
    for subsystem, rows in chart_rows.items():
        name = chart_name(subsystem)
        data = os.path.join(charts, f"{name}.dat")
        with open(data, "w") as stream:
            for label, value in rows:
                stream.write(f"\"{label}\" {value:.6g}\n")
        with open(os.path.join(charts, f"{name}.gp"), "w") as stream:
            height = 300 + 22 * len(rows)
            stream.write(
                f"set terminal pngcairo size 1000,{height} font 'sans,9'\n"
                f"set output '{name}.png'\n"
                f"set title '{subsystem}: time relative to Orvan (Orvan = 1, higher = peer slower)'\n"
                "set style fill solid 0.8\nset boxwidth 0.7\nset logscale y\nset grid ytics\n"
                "set xtics rotate by -40 left noenhanced\nset bmargin 14\nset rmargin 14\nunset key\n"
                "set yrange [*:*]\n"
                f"plot '{name}.dat' using 0:2:xtic(1) with boxes lc rgb '#3a7bd5'\n")


if __name__ == "__main__":
    main()
