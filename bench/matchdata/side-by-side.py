#!/usr/bin/env python3
"""Runs builds of matchdata_bench in turn, ROUNDS times each, and prints the median of every
counter of the load benchmarks per build, so that before and after come from one run.

    side-by-side.py ROUNDS BENCH [BENCH...]
"""
import json
import statistics
import subprocess
import sys

FILTER = "LoadAndFillRealLog|FixedCost"


def run(bench):
    out = subprocess.run([bench, "--benchmark_filter=" + FILTER, "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        name = b["name"].split("/min_time")[0].split("/iterations")[0]
        values = {k: v for k, v in b.items() if isinstance(v, (int, float)) and k not in (
            "family_index", "per_family_instance_index", "repetitions", "repetition_index", "threads", "iterations")}
        values["cpu_ms"] = b["cpu_time"] / (1e6 if b["time_unit"] == "ns" else 1 if b["time_unit"] == "ms" else 1e3)
        results[name] = values
    return results


def main():
    rounds, benches = int(sys.argv[1]), sys.argv[2:]
    samples = {bench: {} for bench in benches}
    for _ in range(rounds):
        for bench in benches:
            for name, values in run(bench).items():
                for key, value in values.items():
                    samples[bench].setdefault(name, {}).setdefault(key, []).append(value)
    for name in sorted({n for s in samples.values() for n in s}):
        keys = sorted({k for s in samples.values() for k in s.get(name, {}) if k not in ("real_time", "cpu_time")})
        print(name)
        print("  %-28s" % "counter" + "".join("%18s" % ("build %d" % i) for i in range(len(benches))))
        for key in keys:
            cells = []
            for bench in benches:
                v = samples[bench].get(name, {}).get(key)
                cells.append("%18.3f" % statistics.median(v) if v else "%18s" % "-")
            print("  %-28s" % key + "".join(cells))
    for i, bench in enumerate(benches):
        print("build %d: %s" % (i, bench))


if __name__ == "__main__":
    main()
