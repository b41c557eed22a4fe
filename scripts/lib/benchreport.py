#!/usr/bin/env python3
"""Turns the JSON results of the benchmark binaries into one table.

    benchreport.py RESULTS_DIR OUTPUT_MD CHART_DIR

Reads RESULTS_DIR/<binary>.json (Google Benchmark, aggregates only) and the
rounds RESULTS_DIR/<binary>.round<N>.json of the binaries whose repetitions
alternate (one repetition of every benchmark per round; the figure is the
median over the rounds) and the sporadic-work figures in
RESULTS_DIR/sporadic/<system>.json, prints the tables, writes them to
OUTPUT_MD with the machine and the date, and writes
one gnuplot data file and script per subsystem into CHART_DIR, which
scripts/bench renders into PNG files. Only the standard library is used.
"""
import datetime
import json
import os
import platform
import re
import statistics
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
    COMPARISONS.append(("pool", "orvan_parallel_bench", work + ", a lambda per job",
                        f"BM_PoolCallable/{args}/real_time", [
                            ("oneTBB task_group", f"BM_TbbTaskGroup/{args}/real_time"),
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
for args, work in POOL_BATCHES[:2]:
    COMPARISONS.append(("pool", "orvan_parallel_bench", f"{work}, ThreadCount 0, a lambda per job",
                        f"BM_PoolSerialCallable/{args}/real_time", [
                            ("oneTBB task_group in a one-thread task_arena",
                             f"BM_TbbTaskGroupSerial/{args}/real_time"),
                        ]))
# The shapes that hosts write, each beside oneTBB doing the same work.
POOL_SHAPES = [
    ("BM_PoolForkJoin", "BM_TbbForkJoin", "recursive fork-join, a Parallel of two per level"),
    ("BM_ForEachForkJoin", "BM_TbbForkJoin", "recursive fork-join, forEach over two per level"),
    ("BM_PoolFrameLoop", "BM_TbbFrameLoop", "frame loop, 2 000 rounds of 16 jobs of ~3 µs"),
    ("BM_PoolSharedCounter", "BM_TbbSharedCounter",
     "20 000 jobs of ~1 µs bumping one shared counter"),
]
LOOP_SHAPES = [
    ("BM_ForEachMemoryBound", "BM_TbbMemoryBound", "forEach, square roots of 4 Mi doubles"),
    ("BM_ForEachNested", "BM_TbbNested", "forEach of 1 000 rows × 1 000 columns of ~0.05 µs"),
]
for ours, peer, work in POOL_SHAPES:
    COMPARISONS.append(("pool", "orvan_parallel_bench", work, f"{ours}/real_time",
                        [("oneTBB", f"{peer}/real_time")]))
for ours, peer, work in LOOP_SHAPES:
    COMPARISONS.append(("parallel loop", "orvan_parallel_bench", work, f"{ours}/real_time",
                        [("oneTBB parallel_for", f"{peer}/real_time")]))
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
    ("log", "orvan_log_bench", "session-log line + a sink that discards it",
     "BM_SessionLogWithSink", [
         ("spdlog file sink, flush every line", "BM_SpdlogFileFlush"),
         ("session-log line, no sink", "BM_SessionLog"),
     ]),
    ("log", "orvan_log_bench", "filtered-out call, one sink installed", "BM_FilteredOutWithSink", [
        ("spdlog below its level", "BM_SpdlogFilteredOut"),
        ("filtered-out call, no sink", "BM_FilteredOut"),
    ]),
    ("log", "orvan_log_bench", "JSON-lines sink line, 80 bytes", "BM_JsonLinesSink", [
        ("spdlog file sink, flush every line", "BM_SpdlogFileFlush"),
    ]),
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
     "BM_ClearOwned/10000000/-1/iterations:10/real_time", [
         ("ThreadCount 0 (serial)", "BM_ClearOwned/10000000/0/iterations:10/real_time"),
         ("plain threads, same walk", "BM_PlainWalk/10000000/-1/iterations:10/real_time"),
     ]),
    ("database", "orvan_database_bench", "clear 10 M heap entities, all processors",
     "BM_ClearDeleting/10000000/-1/iterations:10/real_time", [
         ("ThreadCount 0 (serial)", "BM_ClearDeleting/10000000/0/iterations:10/real_time"),
         ("plain threads, same frees", "BM_PlainDelete/10000000/-1/iterations:10/real_time"),
     ]),
]

# The bars that the figures are held against. Each: (what, binary, ours,
# reference, kind, limit), where kind is "ratio" (our time over the
# reference's at most `limit`), "speed-up" (the reference's time over ours at
# least `limit`, a factor of the processor count when `limit` is negative),
# "relative speed-up" (ours and the reference are pairs (parallel, serial):
# our speed-up over our serial time at least the reference's over its own,
# judged only on `limit` processors or more), "ns" (our time at most `limit`
# nanoseconds; no reference) or "ns/item" (our time per processed item, from
# the benchmark's items per second, at most `limit` nanoseconds; no
# reference). A ratio of a binary run in alternated rounds is the median of
# the ratios of the rounds, each taken from the two figures of one round, with
# the spread of the rounds' ratios beside it.
def pool_bar(args, work, limit):
    return (f"pool, {work}: Orvan / oneTBB task_group", "orvan_parallel_bench",
            f"BM_Pool/{args}/real_time", f"BM_TbbTaskGroup/{args}/real_time", "ratio", limit)


def pool_callable_bar(args, work, limit):
    return (f"pool, {work}, a lambda per job: Orvan / oneTBB task_group", "orvan_parallel_bench",
            f"BM_PoolCallable/{args}/real_time", f"BM_TbbTaskGroup/{args}/real_time", "ratio",
            limit)


def pool_serial_bar(args, work, limit):
    return (f"pool, {work} with ThreadCount 0, a lambda per job: Orvan / oneTBB task_group in a "
            "one-thread task_arena", "orvan_parallel_bench",
            f"BM_PoolSerialCallable/{args}/real_time", f"BM_TbbTaskGroupSerial/{args}/real_time",
            "ratio", limit)


def shape_bar(ours, peer, work, peer_name, limit):
    return (f"{work}: Orvan / {peer_name}", "orvan_parallel_bench", f"{ours}/real_time",
            f"{peer}/real_time", "ratio", limit)


def clear_bar(entities, ours, plain, limit):
    return (f"database, clear of 10 M {entities}, all processors: Orvan / plain threads",
            "orvan_database_bench", f"{ours}/10000000/-1/iterations:10/real_time",
            f"{plain}/10000000/-1/iterations:10/real_time", "ratio", limit)


# The binaries whose figures move with the processors that the hypervisor
# takes away: their bars are marked unreliable past this share of stolen time.
STEAL_SENSITIVE = {"orvan_parallel_bench"}
STEAL_LIMIT = 0.05

BARS = [
    shape_bar(ours, peer, work, "oneTBB", 1.3) for ours, peer, work in POOL_SHAPES[:3]
] + [
    pool_bar("us:0/jobs:100000", "100 000 empty jobs", 1.1),
    pool_bar("us:0/jobs:1000000", "1 000 000 empty jobs", 1.1),
    pool_bar("us:1/jobs:20000", "20 000 jobs of ~1 µs", 1.1),
    pool_bar("us:50/jobs:2000", "2 000 jobs of ~50 µs", 1.1),
    pool_callable_bar("us:0/jobs:100000", "100 000 empty jobs", 1.1),
    pool_callable_bar("us:0/jobs:1000000", "1 000 000 empty jobs", 1.1),
    pool_callable_bar("us:1/jobs:20000", "20 000 jobs of ~1 µs", 1.1),
    pool_callable_bar("us:50/jobs:2000", "2 000 jobs of ~50 µs", 1.1),
    shape_bar(*POOL_SHAPES[3], "oneTBB", 1.1),
    ("pool, 20 000 jobs of ~1 µs, a lambda per job: speed-up over ThreadCount 0 / oneTBB's "
     "speed-up over one thread", "orvan_parallel_bench",
     ("BM_PoolCallable/us:1/jobs:20000/real_time", "BM_PoolSerialCallable/us:1/jobs:20000/real_time"),
     ("BM_TbbTaskGroup/us:1/jobs:20000/real_time", "BM_TbbTaskGroupSerial/us:1/jobs:20000/real_time"),
     "relative speed-up", 8),
    pool_serial_bar("us:0/jobs:100000", "100 000 empty jobs", 1.1),
    pool_serial_bar("us:0/jobs:1000000", "1 000 000 empty jobs", 1.1),
] + [
    (f"parallel loop, {work}: forEach / oneTBB parallel_for", "orvan_parallel_bench",
     f"BM_ForEach/{args}/real_time", f"BM_TbbParallelFor/{args}/real_time", "ratio", 1.1)
    for args, work in LOOP_SIZES
] + [
    shape_bar(ours, peer, f"parallel loop, {work}", "oneTBB parallel_for", 1.1)
    for ours, peer, work in LOOP_SHAPES
] + [
    ("log, session-log line: Orvan / spdlog", "orvan_log_bench", "BM_SessionLog",
     "BM_SpdlogFileFlush", "ratio", 1.0),
    ("log, session-log line: Orvan / fprintf + fflush", "orvan_log_bench", "BM_SessionLog",
     "BM_PlainFprintfFlush", "ratio", 1.05),
    ("log, filtered-out call: Orvan / spdlog below its level", "orvan_log_bench",
     "BM_FilteredOut", "BM_SpdlogFilteredOut", "ratio", 0.5),
    ("log, filtered-out call with one sink installed: Orvan / spdlog below its level",
     "orvan_log_bench", "BM_FilteredOutWithSink", "BM_SpdlogFilteredOut", "ratio", 0.5),
    ("log, filtered-out call: one sink installed / none", "orvan_log_bench",
     "BM_FilteredOutWithSink", "BM_FilteredOut", "ratio", 1.1),
    ("XML writer: Orvan / tinyxml2", "orvan_xmlwriter_bench", "BM_XmlWriterDocument",
     "BM_Tinyxml2Printer", "ratio", 1.0),
    ("wide XML: Orvan / expat", "orvan_widexml_bench", "BM_LoadAndParse", "BM_ExpatParseFile",
     "ratio", 1.0),
    ("wide XML: Orvan / tinyxml2", "orvan_widexml_bench", "BM_LoadAndParse",
     "BM_Tinyxml2LoadFile", "ratio", 1.3),
    ("wide XML: Orvan / pugixml", "orvan_widexml_bench", "BM_LoadAndParse", "BM_PugixmlLoadFile",
     "ratio", 2.0),
    ("getLine: Orvan / fgets loop", "orvan_text_bench", "BM_GetLine", "BM_Fgets", "ratio", 1.0),
    ("serializer, 1 MiB string written: Orvan / memcpy", "orvan_serializer_bench",
     "BM_WriteLargeString", "BM_Memcpy/1048580", "ratio", 2.0),
    clear_bar("owned entities", "BM_ClearOwned", "BM_PlainWalk", 1.1),
    clear_bar("heap entities", "BM_ClearDeleting", "BM_PlainDelete", 1.1),
]


# The sporadic-work program: 50 single-job Parallels 10 ms apart on 8 workers,
# then one idle second; the process's CPU time in each phase (median of the
# repetitions). The files are RESULTS_DIR/sporadic/<key>.json.
SPORADIC_SYSTEMS = [("linux", "Linux"), ("wine", "Windows under Wine")]

# (what, system key, figure, limit in seconds of CPU)
SPORADIC_BARS = [
    ("sporadic work under Wine, 50 jobs 10 ms apart: CPU time", "wine", "jobs_cpu_seconds", 0.02),
    ("sporadic work under Wine, the idle second after: CPU time", "wine", "idle_cpu_seconds", 0.01),
]


def load_sporadic(results):
    """system key -> the figures of its JSON file, for the files that exist."""
    sporadic = {}
    for key, _ in SPORADIC_SYSTEMS:
        path = os.path.join(results, "sporadic", f"{key}.json")
        try:
            with open(path) as stream:
                sporadic[key] = json.load(stream)
        except (OSError, ValueError):
            pass
    return sporadic


def sporadic_bar_line(sporadic, bar):
    what, key, figure, limit = bar
    if figure not in sporadic.get(key, {}):
        return f"- {what}: no figure"
    seconds = sporadic[key][figure]
    verdict = "met" if seconds <= limit else "not met"
    return f"- {what}: {seconds:.4f} s (bar ≤ {limit} s): {verdict}"


def sporadic_table(sporadic):
    if not sporadic:
        return ""
    lines = ["| System | CPU during the jobs | CPU during the idle second | Rounds (jobs; idle) |",
             "|---|---|---|---|"]
    for key, label in SPORADIC_SYSTEMS:
        if key not in sporadic:
            continue
        data = sporadic[key]
        rounds = "; ".join(", ".join(f"{value:.3f}" for value in data.get(runs, []))
                           for runs in ("jobs_cpu_runs", "idle_cpu_runs"))
        lines.append(f"| {label} | {data['jobs_cpu_seconds']:.4f} s | "
                     f"{data['idle_cpu_seconds']:.4f} s | {rounds} |")
    return "\n".join(lines)


def spread(values):
    """The spread of a list of ratios, as "lowest–highest"."""
    return f"{min(values):.2f}–{max(values):.2f}"


def round_ratios(samples, binary, ours, reference):
    """The ratio of ours over the reference in each alternated round."""
    rounds = samples.get(binary, {})
    return [a / b for a, b in zip(rounds.get(ours, []), rounds.get(reference, []))]


def steal_note(steal, binary):
    """", unreliable: N % of the CPU time stolen" when the binary's run lost
    more than the limit to the hypervisor, and the binary's figures move with
    it; empty otherwise."""
    share = steal.get(binary, {}).get("whole")
    if binary in STEAL_SENSITIVE and share is not None and share > STEAL_LIMIT:
        return f"; unreliable: {100 * share:.1f} % of the CPU time was stolen during the run"
    return ""


def bar_line(figures, samples, steal, processors, bar):
    what, binary, ours, reference, kind, limit = bar
    table = figures.get(binary, {})
    names = [name for group in (ours, reference) if group
             for name in (group if isinstance(group, tuple) else (group,))]
    if any(name not in table for name in names):
        return f"- {what}: no figure"
    note = steal_note(steal, binary)
    if kind == "relative speed-up":
        ratios = [round_ratios(samples, binary, pair[1], pair[0]) for pair in (ours, reference)]
        if all(ratios):
            mine, theirs = (statistics.median(r) for r in ratios)
        else:
            mine = table[ours[1]][0] / table[ours[0]][0]
            theirs = table[reference[1]][0] / table[reference[0]][0]
        if processors < limit:
            return (f"- {what}: {mine:.2f} against {theirs:.2f}: not applicable (judged on "
                    f"{limit} processors or more, this machine has {processors})")
        verdict = "met" if mine >= theirs else "not met"
        return f"- {what}: {mine:.2f} against {theirs:.2f} (bar: at least oneTBB's): {verdict}{note}"
    mine = table[ours][0]
    if kind == "ns":
        verdict = "met" if mine <= limit else "not met"
        return f"- {what}: {mine:.2f} ns (bar ≤ {limit} ns): {verdict}"
    if kind == "ns/item":
        items = table[ours][1]
        if not items:
            return f"- {what}: no figure (no items counted)"
        per_item = 1e9 / items
        verdict = "met" if per_item <= limit else "not met"
        return f"- {what}: {per_item:.0f} ns (bar ≤ {limit:.0f} ns): {verdict}"
    theirs = table[reference][0]
    if kind == "ratio":
        ratios = round_ratios(samples, binary, ours, reference)
        if ratios:
            ratio = statistics.median(ratios)
            how = f", median of {len(ratios)} alternated rounds, spread {spread(ratios)}"
        else:
            ratio = mine / theirs
            how = ""
        verdict = "met" if ratio <= limit else "not met"
        return f"- {what} = {ratio:.2f}× (bar ≤ {limit}×{how}): {verdict}{note}"
    wanted = -limit * processors if limit < 0 else limit
    speedup = theirs / mine
    verdict = "met" if speedup >= wanted else "not met"
    return f"- {what} = {speedup:.1f} (bar ≥ {wanted:.1f}): {verdict}"


def load_steal(results):
    """binary -> {"whole": share, "rounds": [shares]}: the share of the CPU time
    that the hypervisor took during each binary's run, from the files that
    scripts/bench writes beside the results (RESULTS_DIR/<binary>.steal, one
    line per run or alternated round: "<label> <share> <stolen> <total>")."""
    steal = {}
    for name in sorted(os.listdir(results)):
        if not name.endswith(".steal"):
            continue
        with open(os.path.join(results, name)) as stream:
            runs = [line.split() for line in stream if line.strip()]
        stolen = sum(float(run[2]) for run in runs)
        total = sum(float(run[3]) for run in runs)
        steal[name[:-len(".steal")]] = {"rounds": [float(run[1]) for run in runs],
                                        "whole": stolen / total if total else 0.0}
    return steal


def steal_table(steal):
    if not steal:
        return ""
    lines = ["| Binary | CPU time stolen | Per run |", "|---|---|---|"]
    for binary in sorted(steal):
        entry = steal[binary]
        per_run = ", ".join(f"{100 * share:.1f} %" for share in entry["rounds"])
        lines.append(f"| {binary} | {100 * entry['whole']:.1f} % | {per_run} |")
    return "\n".join(lines)


UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


ROUND_FILE = re.compile(r"^(?P<binary>.+)\.round(?P<round>\d+)\.json$")


def load(results):
    """Per binary: run name -> (median real time in ns, items/s, bytes/s); the
    real times of each round, in round order, for the binaries run in
    alternated rounds; and the repetitions behind each binary's medians."""
    figures, samples, repetitions = {}, {}, {}
    rounds = {}  # binary -> run name -> [(round, ns, items/s, bytes/s)]
    for name in sorted(os.listdir(results)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(results, name)) as stream:
            data = json.load(stream)
        match = ROUND_FILE.match(name)
        binary = match.group("binary") if match else name[:-5]
        table = figures.setdefault(binary, {})
        for run in data.get("benchmarks", []):
            if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
                continue
            if run.get("error_occurred"):
                continue
            key = run.get("run_name", run["name"])
            figure = (run["real_time"] * UNIT_NS[run.get("time_unit", "ns")],
                      run.get("items_per_second"), run.get("bytes_per_second"))
            if match:
                rounds.setdefault(binary, {}).setdefault(key, []).append(
                    (int(match.group("round")),) + figure)
            else:
                table[key] = figure
                repetitions[binary] = max(repetitions.get(binary, 0), run.get("repetitions", 1))
    for binary, runs in rounds.items():
        for key, entries in runs.items():
            entries.sort()
            figures[binary][key] = tuple(
                statistics.median(values) if all(values) else None
                for values in zip(*(entry[1:] for entry in entries)))
            samples.setdefault(binary, {})[key] = [entry[1] for entry in entries]
            repetitions[binary] = max(repetitions.get(binary, 0), len(entries))
    return figures, samples, repetitions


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
    figures, samples, repetitions = load(results)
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
    steal = load_steal(results)
    bar_lines = [bar_line(figures, samples, steal, processors, bar) for bar in BARS]
    counts = sorted({count for binary, count in repetitions.items() if binary not in samples})
    alternated = sorted(samples)
    how = []
    if counts:
        how.append("Repetitions: " + " or ".join(str(count) for count in counts) +
                   " per benchmark, run one after the other")
    for binary in alternated:
        how.append(f"Repetitions of {binary}: {repetitions[binary]}, alternated: the binary "
                   "runs once per repetition, each run one repetition of every benchmark in "
                   "the same order, so that ours and the peers' (oneTBB's among them) take "
                   "turns; a figure is the median over the runs and a bar's ratio the median "
                   "of the runs' ratios")
    sporadic = load_sporadic(results)
    sporadic_text = sporadic_table(sporadic)
    bar_lines += [sporadic_bar_line(sporadic, bar) for bar in SPORADIC_BARS]
    if not sporadic:
        missing.append("sporadic work (results/sporadic/*.json)")

    others = []
    named = {c[3] for c in COMPARISONS} | {p[1] for c in COMPARISONS for p in c[4]}
    for bar in BARS:
        for group in (bar[2], bar[3]):
            if isinstance(group, tuple):
                named.update(group)
    for binary in sorted(figures):
        for name, figure in figures[binary].items():
            if name not in named:
                others.append(f"| {binary} | {name} | {show_figure(figure, False)} |")

    cpus, compiler, system = machine()
    date = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    table_text = "\n".join(lines)
    print(table_text)
    if sporadic_text:
        print(sporadic_text)
    print("\n".join(bar_lines))
    print("\n".join(how))
    for entry in missing:
        print(f"missing: {entry}", file=sys.stderr)

    with open(output, "w") as stream:
        stream.write("# Benchmarks\n\n")
        stream.write("Written by `scripts/bench` from one run of every benchmark binary: each figure "
                     "is the median real time of the repetitions, ours and the peers' measured in "
                     "the same binary, on the same input, in the same run (the pool's in the same "
                     "alternated runs, as the list below says). The ratio is our time "
                     "over the peer's: below 1 we are faster. Pool figures also give the time per "
                     "job; the row against ThreadCount 0 gives the speed-up over running every "
                     "job on the waiting thread.\n\n")
        stream.write(f"- Date: {date}\n- Processors: {cpus}\n- Compiler: {compiler}\n"
                     f"- System: {system}\n")
        stream.write("".join(f"- {line}\n" for line in how) + "\n")
        stream.write(table_text + "\n\n")
        steal_text = steal_table(steal)
        if steal_text:
            stream.write("## Time stolen by the hypervisor\n\nThe share of the machine's CPU "
                         "time that the hypervisor gave to other guests while each binary ran "
                         "(the steal column of /proc/stat). The job pool's and the loop's figures "
                         f"of a run with more than {100 * STEAL_LIMIT:.0f} % stolen are marked "
                         "unreliable: a spinning thread whose processor is taken away stalls "
                         "every thread that waits for it.\n\n" + steal_text + "\n\n")
        if sporadic_text:
            stream.write("## Sporadic work\n\nThe process's CPU time while 50 `Parallel`s of one "
                         "job each come 10 ms apart on a pool of 8 workers (the jobs' time ends "
                         "10 ms after the last one starts), then during one idle second: the "
                         "median of the rounds, and each round. Under Wine, `GetProcessTimes` "
                         "counts in steps of 10 ms.\n\n" + sporadic_text + "\n\n")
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
