#!/usr/bin/env python3
"""Where the time of a build went, from the .ninja_log of its build folder.

    tools/buildtime/ninja_times.py build [--top 25]

Ninja writes one line per output; the outputs of one edge share its start, end and command
hash and are counted once. Times are per step as the scheduler saw them: with -jN they add up
to about N times the wall clock, so the share of a group is what it cost, not when it ran.
"""
import argparse
import collections
import os
import re
import sys


def read_log(path):
    edges = {}
    with open(path, encoding="utf-8") as log:
        header = log.readline()
        if not header.startswith("# ninja log v"):
            sys.exit(f"{path}: not a ninja log")
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 5:
                continue
            start, end, _mtime, output, cmdhash = fields
            key = (int(start), int(end), cmdhash)
            edges.setdefault(key, []).append(output)
    # A rebuild appends: keep only the last run of each output.
    latest = {}
    for key, outputs in edges.items():
        for output in outputs:
            if output not in latest or latest[output][0] < key[0]:
                latest[output] = key
    kept = {}
    for output, key in latest.items():
        kept.setdefault(key, []).append(output)
    return [(start, end, outputs) for (start, end, _h), outputs in kept.items()]


TARGET = re.compile(r"CMakeFiles/([^/]+)\.dir/")


def area_of(path):
    top = path.split("/", 1)[0]
    return {"tests": "tests", "bench": "benchmarks", "apps": "apps", "tools": "tools"}.get(
        top, "libraries")


def classify(output, build):
    """(kind, group, target) of one edge by its first output."""
    match = TARGET.search(output)
    target = match.group(1) if match else ""
    if output.endswith(".gch") or output.endswith(".pch"):
        return "precompiled header", area_of(output), target
    if output.endswith(".o"):
        if "_autogen/" in output:
            return "compile (moc)", area_of(output), target
        return "compile", area_of(output), target
    if output.endswith("_autogen/timestamp") or "autogen" in output:
        return "moc/autogen", area_of(output), target
    if output.endswith(".a"):
        return "archive", area_of(output), os.path.basename(output)
    full = os.path.join(build, output)
    if output.endswith(".so") or ".so." in output:
        return "link (shared)", area_of(output), os.path.basename(output)
    if "/" in output and "." not in os.path.basename(output) and os.access(full, os.X_OK):
        return "link (program)", area_of(output), os.path.basename(output)
    return "other", area_of(output), output


def fmt(ms):
    return f"{ms / 1000:8.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="build folder holding .ninja_log")
    parser.add_argument("--top", type=int, default=25, help="slowest compile units to list")
    args = parser.parse_args()
    edges = read_log(os.path.join(args.build, ".ninja_log"))
    if not edges:
        sys.exit("no steps in the log")
    wall = max(e for _s, e, _o in edges) - min(s for s, _e, _o in edges)
    total = sum(e - s for s, e, _o in edges)
    by_kind = collections.defaultdict(lambda: [0, 0])
    by_group = collections.defaultdict(lambda: [0, 0])
    by_target = collections.defaultdict(lambda: [0, 0])
    units = []
    programs = collections.Counter()
    for start, end, outputs in edges:
        kind, group, target = classify(outputs[0], args.build)
        took = end - start
        by_kind[kind][0] += took
        by_kind[kind][1] += 1
        if kind.startswith("compile") or kind == "precompiled header":
            by_group[group][0] += took
            by_group[group][1] += 1
            if group == "libraries":
                by_target[target][0] += took
                by_target[target][1] += 1
            units.append((took, outputs[0]))
        if kind == "link (program)":
            programs[group] += 1

    print(f"steps {len(edges)}, wall clock {fmt(wall).strip()} s, "
          f"sum of step times {fmt(total).strip()} s")
    print("\n| kind | steps | s | share |\n|---|---:|---:|---:|")
    for kind, (took, count) in sorted(by_kind.items(), key=lambda kv: -kv[1][0]):
        print(f"| {kind} | {count} | {fmt(took)} | {100 * took / total:5.1f}% |")
    print("\n| compiles of | units | s | share |\n|---|---:|---:|---:|")
    for group, (took, count) in sorted(by_group.items(), key=lambda kv: -kv[1][0]):
        print(f"| {group} | {count} | {fmt(took)} | {100 * took / total:5.1f}% |")
    print("\n| library | units | s |\n|---|---:|---:|")
    for target, (took, count) in sorted(by_target.items(), key=lambda kv: -kv[1][0]):
        print(f"| {target} | {count} | {fmt(took)} |")
    print(f"\n| slowest compile units | s |\n|---|---:|")
    for took, output in sorted(units, reverse=True)[: args.top]:
        print(f"| {output} | {fmt(took)} |")
    print("\nprograms linked: " + ", ".join(f"{g} {n}" for g, n in programs.most_common()))


if __name__ == "__main__":
    main()
